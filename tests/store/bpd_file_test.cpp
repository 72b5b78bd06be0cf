// The binary PPD file beside the PPD: its name, when it is used instead of a
// parse (times at the file system's resolution, size rules, the PPD's file
// name), and that a rewrite replaces it whole or not at all.
#include "platform/files/file_store.h"
#include "store/bpd_layout.h"
#include "store/ppd_cache.h"
#include "tests/store/ppd_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using namespace psui::test::store;
namespace bpd = psui::store::bpd;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPpd =
    "*PPD-Adobe: \"4.3\"\n*NickName: \"File Test\"\n"
    "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n*Duplex DuplexNoTumble/Long: \"\"\n*CloseUI: *Duplex\n";

TEST(BpdFile, NameReplacesTheFileNameExtension) {
    const struct {
        std::u16string ppd, bpd;
    } cases[] = {
        {u"/drivers/printer.ppd", u"/drivers/printer.BPD"},
        {u"/drivers/printer", u"/drivers/printer.BPD"},
        {u"/drivers/printer.v2.ppd", u"/drivers/printer.v2.BPD"},
        {u"/drv.1/printer", u"/drv.1/printer.BPD"},  // a dot in a directory does not count
        {u"C:\\drv.1\\printer", u"C:\\drv.1\\printer.BPD"},
        {u"C:\\drivers\\printer.ppd", u"C:\\drivers\\printer.BPD"},
        {u"printer.", u"printer.BPD"},
    };
    for (const auto& c : cases) {
        WCHAR out[PSUI_MAX_PATH];
        ASSERT_TRUE(GenerateBpdFilename(out, c.ppd.c_str()));
        EXPECT_EQ(std::u16string(out), c.bpd);
    }
    // 255 characters plus ".BPD" and the terminator do not fit in 260.
    const std::u16string longest(255, u'a'), tooLong(256, u'a');
    WCHAR out[PSUI_MAX_PATH];
    EXPECT_TRUE(GenerateBpdFilename(out, longest.c_str()));
    EXPECT_FALSE(GenerateBpdFilename(out, tooLong.c_str()));
    EXPECT_EQ(out[0], 0);
}

class BpdFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ppd_ = temp_.path() / "printer.ppd";
        std::ofstream(ppd_) << kPpd;
        path_ = ppd_.u16string();
        bpd_ = temp_.path() / "printer.BPD";
    }
    ImagePtr Create() {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        return ImagePtr(PpdCreate(path_.c_str()));
    }
    psui::platform::files::FileWriteTime TimeOf(const fs::path& p) {
        psui::platform::files::FileWriteTime t;
        EXPECT_TRUE(psui::platform::files::GetFileWriteTime(p.u16string().c_str(), &t));
        return t;
    }
    void SetTime(const fs::path& p, psui::platform::files::FileWriteTime t) {
        ASSERT_TRUE(psui::platform::files::SetFileWriteTime(p.u16string().c_str(), t));
    }
    psui::store::PackedPpd Bytes() {
        std::ifstream in(bpd_, std::ios::binary);
        return psui::store::PackedPpd(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBpd(const psui::store::PackedPpd& bytes) {
        std::ofstream(bpd_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }

    psui::test::TempDir temp_;
    fs::path ppd_, bpd_;
    std::u16string path_;
};

TEST_F(BpdFileTest, CurrentFileIsUsedAndStaleOneRebuilt) {
    ASSERT_TRUE(Create());
    ASSERT_TRUE(fs::exists(bpd_));

    // Mark the stored image so we can tell whether the file was used.
    psui::store::PackedPpd bytes = Bytes();
    const DWORD nick = bpd::LoadLE<DWORD>(bytes.data() + bpd::kNickName);
    bytes[nick] = 'X';
    WriteBpd(bytes);
    const psui::platform::files::FileWriteTime ppdTime{1700000000, 123456789};
    SetTime(ppd_, ppdTime);

    SetTime(bpd_, ppdTime);  // equal times: current
    EXPECT_STREQ(Create()->pstrNickName, "Xile Test");

    SetTime(bpd_, {ppdTime.seconds, ppdTime.nanoseconds - 1});  // older by a nanosecond: stale
    EXPECT_STREQ(Create()->pstrNickName, "File Test");
    EXPECT_GE(TimeOf(bpd_), ppdTime);  // rewritten
    EXPECT_NE(Bytes(), bytes);
}

// Native records larger than the stored ones, as for many options with short
// names: the block read for the file must grow before the image is built in
// it, and the image from the file equals the parsed one.
TEST_F(BpdFileTest, AnImageLargerThanItsFileIsBuiltWhole) {
    std::string ppd = "*PPD-Adobe: \"4.3\"\n*NickName: \"Many\"\n*OpenUI *Many: PickOne\n*DefaultMany: o0\n";
    for (int k = 0; k < 3000; ++k) ppd += "*Many o" + std::to_string(k) + ": \"\"\n";
    ppd += "*CloseUI: *Many\n";
    std::ofstream(ppd_) << ppd;
    const ImagePtr parsed = Create();
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(fs::exists(bpd_));
    const auto fileSize = static_cast<std::size_t>(fs::file_size(bpd_));

    psui::store::PpdImageSource source;
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    const ImagePtr loaded(psui::store::PpdLoadImage(path_.c_str(), false, &source));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(source, psui::store::PpdImageSource::BinaryFile);
    std::size_t options = 0;
    const UIGROUP* a = parsed->pUiGroups;
    const UIGROUP* b = loaded->pUiGroups;
    for (; a && b; a = a->pNext, b = b->pNext) {
        const UIOPTION* x = a->pOptions;
        const UIOPTION* y = b->pOptions;
        for (; x && y; x = x->pNext, y = y->pNext, ++options) ASSERT_STREQ(x->pstrName, y->pstrName);
        EXPECT_EQ(x, y);  // both ended
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(options, 3000u);
    // The native options alone outweigh the file, with its bytes inside the block.
    EXPECT_GT(3000 * sizeof(UIOPTION), fileSize / 2 + 4096);
}

TEST_F(BpdFileTest, FilesThatFailTheSizeRulesOrNameAnotherPpdAreReplaced) {
    ASSERT_TRUE(Create());
    const psui::store::PackedPpd good = Bytes();
    psui::store::PackedPpd small(376, 0);
    bpd::StoreLE<DWORD>(small.data(), 376);
    psui::store::PackedPpd shortened(good.begin(), good.end() - 4);
    psui::store::PackedPpd otherName;
    {
        // A valid file for a PPD of another name, copied here.
        const fs::path other = temp_.path() / "other.ppd";
        std::ofstream(other) << kPpd;
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        ImagePtr image(PpdCreate(other.u16string().c_str()));
        std::ifstream in(temp_.path() / "other.BPD", std::ios::binary);
        otherName.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const psui::store::PackedPpd* bad : {&small, &shortened, &otherName}) {
        WriteBpd(*bad);
        EXPECT_TRUE(GetBinaryPpdData(path_.c_str()).empty() || bad == &otherName);
        ImagePtr image = Create();
        ASSERT_TRUE(image);
        EXPECT_EQ(std::u16string(image->pwstrPpdFile), path_);
        EXPECT_EQ(Bytes(), good);
    }
}

// Writes fail while the process may not grow a file past a few bytes (this
// works whatever rights the test runs with).
class FileSizeLimit {
public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        tight.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(BpdFileTest, FailedWriteKeepsTheOldFileAndTheImage) {
    ASSERT_TRUE(Create());
    const psui::store::PackedPpd before = Bytes();
    std::ofstream(ppd_) << "*PPD-Adobe: \"4.3\"\n*NickName: \"Edited\"\n";
    SetTime(ppd_, {TimeOf(bpd_).seconds + 10, 0});  // the stored file is now stale
    ImagePtr image;
    {
        FileSizeLimit limit;
        image = Create();
    }
    ASSERT_TRUE(image) << "the freshly packed image is used even when it cannot be stored";
    EXPECT_STREQ(image->pstrNickName, "Edited");
    EXPECT_EQ(Bytes(), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp_.path())) ++entries;
    EXPECT_EQ(entries, 2) << "no temporary file is left behind";
}

TEST_F(BpdFileTest, APpdNamedLikeItsBinaryFileIsNeverOverwritten) {
    // With the extension "BPD" the binary PPD file's name is the PPD's own:
    // writing it would replace the PPD with its image. Such a PPD is parsed
    // every time. "printer.bpd" is another file here, and gets printer.BPD.
    const struct {
        const char* name;
        int entries;  // in the PPD's directory after two loads
    } cases[] = {{"printer.BPD", 1}, {"printer.bpd", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = temp_.path() / (std::string(c.name) + ".d");
        fs::create_directory(dir);
        const fs::path ppd = dir / c.name;
        std::ofstream(ppd) << kPpd;
        const std::u16string path = ppd.u16string();
        WCHAR out[PSUI_MAX_PATH];
        EXPECT_EQ(GenerateBpdFilename(out, path.c_str()), c.entries == 2);
        for (int load = 0; load < 2; ++load) {
            psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
            ImagePtr image(PpdCreate(path.c_str()));
            ASSERT_TRUE(image);
            EXPECT_STREQ(image->pstrNickName, "File Test");
        }
        std::ifstream in(ppd, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kPpd);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), c.entries);
    }
}

TEST(BpdFileName, IsTheNameTheDriverStoreKeepsFreeForIt) {
    // The driver store keeps other files off the binary PPD file's name by
    // its own rule for it; both must give the same name.
    for (const char* name : {"printer.ppd", "printer.PPD", "printer", "printer.v2.ppd", ".ppd", "printer.",
                             "printer.bpd", "printer.BPD"}) {
        const std::u16string path = (fs::path("/store/drivers") / name).u16string();
        WCHAR out[PSUI_MAX_PATH];
        const std::string expected = psui::platform::files::CacheFileNameBeside(name);
        ASSERT_EQ(GenerateBpdFilename(out, path.c_str()), !expected.empty()) << name;
        if (!expected.empty()) {
            EXPECT_EQ(fs::path(out).filename().string(), expected);
        }
    }
}

TEST_F(BpdFileTest, FilesSomeoneElseCouldHaveWrittenAreNotUsed) {
    // A valid image made for a PPD of the same name elsewhere, marked, and
    // newer than ours: what someone sharing the folder could plant.
    const fs::path elsewhere = temp_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "printer.ppd") << kPpd;
    {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        ImagePtr image(PpdCreate((elsewhere / "printer.ppd").u16string().c_str()));
        ASSERT_TRUE(image);
    }
    psui::store::PackedPpd planted;
    {
        std::ifstream in(elsewhere / "printer.BPD", std::ios::binary);
        planted.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(planted.empty());
    planted[bpd::LoadLE<DWORD>(planted.data() + bpd::kNickName)] = 'X';
    const psui::platform::files::FileWriteTime future{TimeOf(ppd_).seconds + 3600, 0};
    auto plantFile = [&](mode_t mode) {
        fs::remove(bpd_);
        WriteBpd(planted);
        ASSERT_EQ(chmod(bpd_.c_str(), mode), 0);
        SetTime(bpd_, future);
    };
    const bool root = geteuid() == 0;
    const struct {
        const char* plant;
        std::function<void()> make;
        bool used;
    } cases[] = {
        {"ours, writable by us only", [&] { plantFile(0644); }, true},
        {"writable by the group", [&] { plantFile(0664); }, false},
        {"writable by everyone", [&] { plantFile(0646); }, false},
        {"a link to one of ours",
         [&] {
             fs::remove(bpd_);
             std::ofstream(elsewhere / "printer.BPD", std::ios::binary)
                 .write(reinterpret_cast<const char*>(planted.data()), static_cast<std::streamsize>(planted.size()));
             SetTime(elsewhere / "printer.BPD", future);
             fs::create_symlink(elsewhere / "printer.BPD", bpd_);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plant);
        c.make();
        ImagePtr image = Create();
        ASSERT_TRUE(image);
        EXPECT_STREQ(image->pstrNickName, c.used ? "Xile Test" : "File Test");
    }
    if (!root) GTEST_SKIP() << "files of other users need root to make";
    // Another user's file beside my PPD is not used; beside a PPD of that
    // user's, it is.
    plantFile(0644);
    ASSERT_EQ(chown(bpd_.c_str(), 65534, 65534), 0);
    EXPECT_STREQ(Create()->pstrNickName, "File Test");
    // The PPD changes owner first: that moves its change time, and a binary
    // file older than its PPD's last change is stale.
    ASSERT_EQ(chown(ppd_.c_str(), 65534, 65534), 0);
    plantFile(0644);
    ASSERT_EQ(chown(bpd_.c_str(), 65534, 65534), 0);
    EXPECT_STREQ(Create()->pstrNickName, "Xile Test");
}

TEST_F(BpdFileTest, APlantedFileInASharedFolderIsNeitherUsedNorReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "two users need root to make";
    // A sticky folder everyone may write: "nobody" owns the PPD, another user
    // (root here) planted a valid, newer image for a PPD of that name.
    const fs::path shared = temp_.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(temp_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path ppd = shared / "printer.ppd", bpd = shared / "printer.BPD";
    fs::copy_file(ppd_, ppd);
    ASSERT_TRUE(Create());
    fs::rename(bpd_, bpd);
    psui::store::PackedPpd planted;
    {
        std::ifstream in(bpd, std::ios::binary);
        planted.assign(std::istreambuf_iterator<char>(in), {});
    }
    planted[bpd::LoadLE<DWORD>(planted.data() + bpd::kNickName)] = 'X';
    std::ofstream(bpd, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(planted.data()), static_cast<std::streamsize>(planted.size()));
    SetTime(bpd, {TimeOf(ppd).seconds + 3600, 0});
    ASSERT_EQ(chown(ppd.c_str(), 65534, 65534), 0);

    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(20);
        const std::u16string path = ppd.u16string();
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        ImagePtr image(PpdCreate(path.c_str()));
        _exit(!image ? 21 : std::string(image->pstrNickName) == "File Test" ? 0 : 22);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "21: no image, 22: the planted image was used";
    std::ifstream in(bpd, std::ios::binary);
    EXPECT_EQ(psui::store::PackedPpd(std::istreambuf_iterator<char>(in), {}), planted);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shared)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"printer.BPD", "printer.ppd"})) << "no temporary file is left";
}

TEST_F(BpdFileTest, MissingPpdGivesNoImage) {
    fs::remove(ppd_);
    EXPECT_FALSE(Create());
    EXPECT_FALSE(fs::exists(bpd_));
}

}  // namespace
