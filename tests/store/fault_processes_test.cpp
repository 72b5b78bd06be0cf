// The binary PPD file shared by real processes and threads: loads while the
// PPD is replaced and the printer data rewritten, a writer killed in the
// middle of its writes, a directory that is read-only or full, and a PPD
// replaced while a load is parsing the old one.
#include "tests/store/fault_support.h"

#include "platform/files/file_store.h"
#include "platform/memory/global_memory.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "settings/printer_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace psui::test {
namespace {

using Clock = std::chrono::steady_clock;

// The second version of the fixture PPD: another nickname and one more feature.
std::string SecondVersion() {
    std::string text = kSmallPpd;
    text.replace(text.find("Fault Test Printer"), 18, "Fault Test Printer, revised");
    text += "*OpenUI *Stapling: PickOne\n*DefaultStapling: Off\n*Stapling Off: \"\"\n*Stapling On: \"\"\n"
            "*CloseUI: *Stapling\n";
    return text;
}

pid_t Spawn(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes the text beside path and renames it over path: readers see the old
// file or the new one, and the new one is newer.
void Replace(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temp = path.string() + ".new";
    WriteBytes(temp, text.data(), text.size());
    std::filesystem::rename(temp, path);
}

class ProcessFaultTest : public BpdFaultTest {
protected:
    void SetUp() override {
        BpdFaultTest::SetUp();
        second_ = SecondVersion();
        std::filesystem::path other = dir_.path() / "second" / "small.ppd";
        std::filesystem::create_directory(other.parent_path());
        WriteBytes(other, second_.data(), second_.size());
        std::u16string wide = Wide(other);
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        PPDOBJ* image = PpdCreate(wide.c_str());
        ASSERT_NE(image, nullptr);
        secondGroups_ = image->cGroups;
        secondNick_ = image->pstrNickName;
        PpdDelete(image);
        ASSERT_NE(secondGroups_, reference_->cGroups);
    }

    // 0 when the image is a whole image of either version, else a code.
    int WholeImageOfEither(const PPDOBJ* image) const {
        if (image == nullptr) return 2;
        if (image->pstrNickName == secondNick_) return image->cGroups == secondGroups_ ? 0 : 3;
        if (image->pstrNickName == std::string(reference_->pstrNickName))
            return image->cGroups == reference_->cGroups ? 0 : 4;
        return 5;
    }

    std::string second_;
    std::string secondNick_;
    WORD secondGroups_ = 0;
};

TEST_F(ProcessFaultTest, LoadsWhileThePpdIsReplacedSeeOneWholeVersion) {
    // Processes loading the same PPD while another replaces it, over and over;
    // then, once it stays put, a load must give the version now in place.
    constexpr int kLoaders = 3;
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    std::vector<pid_t> loaders;
    for (int i = 0; i < kLoaders; ++i) {
        loaders.push_back(Spawn([&] {
            int loads = 0;
            while (Clock::now() < until) {
                PPDOBJ* image = Load();
                if (int bad = WholeImageOfEither(image)) return bad;
                PpdDelete(image);
                ++loads;
            }
            return loads > 0 ? 0 : 6;
        }));
    }
    pid_t replacer = Spawn([&] {
        std::mt19937 random(7);
        for (int n = 0; Clock::now() < until; ++n) {
            Replace(ppd_, n % 2 ? second_ : std::string(kSmallPpd));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        }
        Replace(ppd_, second_);
        return 0;
    });
    for (pid_t pid : loaders) EXPECT_EQ(Wait(pid), 0) << "a load returned no image or a mixed one";
    EXPECT_EQ(Wait(replacer), 0);

    PPDOBJ* image = Load();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pstrNickName, secondNick_) << "a binary PPD file of the old version is served as current";
    PpdDelete(image);
}

TEST_F(ProcessFaultTest, PrinterLoadsWhileItsPpdAndPrinterDataAreRewritten) {
    // The same through a printer of a spool store: loaders ask for the PPD and
    // the printer-sticky record while one process replaces the printer's PPD
    // and another rewrites the record. Each answer is one whole version.
    psui::platform::spooler::SelectStore(dir_.path() / "store");
    ASSERT_TRUE(psui::platform::spooler::AddPrinter({"Shared", "", ppd_, {}}).ok());
    psui::platform::spooler::PrinterSummary printer;
    ASSERT_TRUE(psui::platform::spooler::FindPrinter("Shared", printer).ok());
    const std::filesystem::path driverPpd = printer.dataFile;
    constexpr DWORD kTimeouts[2] = {111, 222};

    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    auto open = [](ACCESS_MASK access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        return OpenPrinterW(u"Shared", &h, &defaults) ? h : nullptr;
    };
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(Spawn([&] {
            HANDLE h = open(PRINTER_ACCESS_USE);
            if (h == nullptr) return 30;
            while (Clock::now() < until) {
                PPDOBJ* image = LoadPpdFile(h, FALSE);
                if (int bad = WholeImageOfEither(image)) return bad;
                PRINTERDATA* pd = GetPrinterProperties(h, image);
                bool whole = pd != nullptr && (pd->dwWaitTimeout == kTimeouts[0] || pd->dwWaitTimeout == kTimeouts[1] ||
                                               pd->dwWaitTimeout == image->dwWaitTimeout);
                GlobalFree(pd);
                UnloadPpdFile(image);
                if (!whole) return 31;
            }
            ClosePrinter(h);
            return 0;
        }));
    }
    children.push_back(Spawn([&] {
        for (int n = 0; Clock::now() < until; ++n) {
            Replace(driverPpd, n % 2 ? second_ : std::string(kSmallPpd));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }));
    children.push_back(Spawn([&] {
        HANDLE h = open(PRINTER_ALL_ACCESS);
        if (h == nullptr) return 40;
        PPDOBJ* image = LoadPpdFile(h, FALSE);
        if (image == nullptr) return 41;
        for (int n = 0; Clock::now() < until; ++n) {
            PRINTERDATA* pd = DefaultPrinterProperties(h, image);
            pd->dwWaitTimeout = kTimeouts[n % 2];
            if (!SavePrinterProperties(h, pd, sizeof *pd)) return 42;
            GlobalFree(pd);
        }
        UnloadPpdFile(image);
        ClosePrinter(h);
        return 0;
    }));
    for (pid_t pid : children) EXPECT_EQ(Wait(pid), 0);
    psui::platform::spooler::SelectStore();
}

TEST_F(ProcessFaultTest, PpdReplacedDuringAParseIsNotShadowedByTheOldImage) {
    // A load that parsed the old PPD must not store its image so that it
    // looks newer than the PPD that replaced it meanwhile. The parse is made
    // slow with a large PPD; the replacement lands while it runs.
    std::string large = kSmallPpd;
    for (int i = 0; large.size() < (8u << 20); ++i) large += "*% padding line " + std::to_string(i) + "\n";
    bool raced = false;
    for (int attempt = 0; attempt < 6 && !raced; ++attempt) {
        Replace(ppd_, large);
        std::filesystem::remove(bpd_);
        PPDOBJ* parsed = nullptr;
        std::thread loader([&] { parsed = Load(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 10 * attempt));
        Replace(ppd_, second_);
        loader.join();
        ASSERT_NE(parsed, nullptr);
        raced = parsed->pstrNickName != secondNick_;  // the load read the old PPD
        PpdDelete(parsed);
    }
    if (!raced) GTEST_SKIP() << "the replacement never landed during a parse";

    PPDOBJ* image = Load();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pstrNickName, secondNick_) << "the old image shadows the new PPD";
    PpdDelete(image);
}

TEST_F(ProcessFaultTest, WriterKilledMidWriteLeavesAWholeFile) {
    // A process rewriting the binary PPD file as fast as it can, killed at a
    // random moment: the file on disk is always one whole image.
    psui::store::PackedPpd second;
    {
        std::filesystem::path other = dir_.path() / "second" / "small.ppd";
        std::u16string wide = Wide(other);
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        second = PackPpdData(PPDOBJ_Create(wide.c_str()));
    }
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(SaveBinaryPpdData(widePpd_.c_str(), good_));
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        pid_t writer = Spawn([&] {
            for (int n = 0;; ++n) SaveBinaryPpdData(widePpd_.c_str(), n % 2 ? second : good_);
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 5000));
        kill(writer, SIGKILL);
        Wait(writer);
        psui::store::PackedPpd onDisk = ReadBytes(bpd_);
        EXPECT_TRUE(onDisk == good_ || onDisk == second) << "round " << round << ": " << onDisk.size() << " bytes";
    }
}

// A load that cannot write its binary PPD file still returns the PPD, and the
// file that was there stays whole.
TEST_F(ProcessFaultTest, ReadOnlyOrFullDirectoryKeepsTheOldFile) {
    // The stale file: a whole image made for the first version, older than
    // the second version now in place.
    WriteBpd(good_);
    std::filesystem::last_write_time(bpd_, std::filesystem::last_write_time(ppd_) - std::chrono::hours(1));
    Replace(ppd_, second_);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);

    struct Case {
        const char* name;
        std::function<bool()> restrict;  // in the child, before the load
    };
    const Case cases[] = {
        {"directory not writable",
         [&] {
             if (geteuid() == 0) return setgid(65534) == 0 && setuid(65534) == 0;
             return chmod(dir_.path().c_str(), 0555) == 0;
         }},
        {"disk full (file size limit)",
         [] {
             signal(SIGXFSZ, SIG_IGN);
             struct rlimit limit{512, 512};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t child = Spawn([&] {
            if (!c.restrict()) return 20;
            if (access(ppd_.c_str(), R_OK) != 0) return 23;  // the scratch directory is private to root
            PPDOBJ* image = Load();
            int bad = image == nullptr ? 21 : (image->pstrNickName == secondNick_ ? 0 : 22);
            PpdDelete(image);
            return bad;
        });
        int result = Wait(child);
        if (result == 23) {
            std::cout << "[ SKIPPED  ] " << c.name << ": the restricted user cannot reach the scratch directory\n";
            continue;
        }
        EXPECT_EQ(result, 0) << "the load failed or served the stale file";
        chmod(dir_.path().c_str(), 0755);
        EXPECT_TRUE(ReadBytes(bpd_) == good_) << "the old file was damaged by the failed write";
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_NE(entry.path().filename().string().rfind(psui::platform::files::kTempFilePrefix, 0), 0u)
                << "temporary left: " << entry.path();
    }
}

}  // namespace
}  // namespace psui::test
