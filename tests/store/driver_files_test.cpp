// The store's driver directory together with the binary PPD files that loads
// write into it: no driver file is ever placed on a binary PPD file's name,
// files of one add don't overwrite each other, and a removal takes only what
// was the removed printer's.
#include "platform/files/file_store.h"
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "tests/platform/spool_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string Ppd(const std::string& nick) { return "*PPD-Adobe: \"4.3\"\n*NickName: \"" + nick + "\"\n"; }

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DriverFilesTest : public psui::test::SpoolTest {
protected:
    void Add(const std::string& name, const std::string& ppdPath, const std::string& ppdText,
             const std::string& helpPath = "", const std::string& helpText = "") {
        fs::create_directories((temp_.path() / ppdPath).parent_path());
        psui::platform::spooler::NewPrinter p{name, "", WriteFile(ppdPath, ppdText), {}};
        if (!helpPath.empty()) {
            fs::create_directories((temp_.path() / helpPath).parent_path());
            p.helpFile = WriteFile(helpPath, helpText);
        }
        auto status = psui::platform::spooler::AddPrinter(p);
        ASSERT_TRUE(status.ok()) << status.message;
    }
    psui::platform::spooler::PrinterSummary Find(const std::string& name) {
        psui::platform::spooler::PrinterSummary s;
        EXPECT_TRUE(psui::platform::spooler::FindPrinter(name, s).ok());
        return s;
    }
    // Loads the printer's PPD as the module does, writing its binary PPD file.
    std::string LoadedNickName(const std::string& name) {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        PPDOBJ* image = PpdCreate(Find(name).dataFile.u16string().c_str());
        std::string nick = image && image->pstrNickName ? image->pstrNickName : "(none)";
        PpdDelete(image);
        return nick;
    }
};

TEST_F(DriverFilesTest, NoDriverFileTakesABinaryPpdFileName) {
    // Whichever comes first, a PPD's binary file name never holds a driver
    // file: the later file is renamed.
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> adds;  // printer, PPD path, help path
    } cases[] = {
        {"a PPD named like a stored PPD's binary file", {{"A", "x.ppd", ""}, {"B", "b/x.BPD", ""}}},
        {"a help file named like a stored PPD's binary file", {{"A", "x.ppd", ""}, {"B", "b.ppd", "b/x.BPD"}}},
        {"a help file named like the same add's PPD's binary file", {{"A", "x.ppd", "doc/x.BPD"}}},
        {"a PPD whose binary file would be a stored help file", {{"A", "a.ppd", "x.BPD"}, {"B", "b/x.ppd", ""}}},
        {"a PPD whose binary file would be a stored PPD", {{"A", "x.BPD", ""}, {"B", "b/x.ppd", ""}}},
        // Two files here, one binary file name between them under the
        // platform's rule: the second is renamed so each has its own.
        {"PPDs whose names differ in letter case", {{"A", "x.ppd", ""}, {"B", "b/x.PPD", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<fs::path, std::string> expected;  // every stored file and its bytes
        for (const auto& add : c.adds) {
            const std::string ppdText = Ppd(add[0]), helpText = "help of " + add[0];
            Add(add[0], add[1], ppdText, add[2], helpText);
            auto p = Find(add[0]);
            expected[p.dataFile] = ppdText;
            if (!add[2].empty()) expected[p.helpFile] = helpText;
        }
        std::set<std::string> cacheNames;
        for (const auto& add : c.adds) {
            EXPECT_EQ(LoadedNickName(add[0]), add[0]);
            EXPECT_EQ(LoadedNickName(add[0]), add[0]);  // now from its binary file
            std::string cache =
                psui::platform::files::CacheFileNameBeside(Find(add[0]).dataFile.filename().string());
            if (!cache.empty()) {
                EXPECT_TRUE(cacheNames.insert(cache).second) << cache;
            }
        }
        for (const auto& [path, bytes] : expected) EXPECT_EQ(Slurp(path), bytes) << path;
        // Each removal leaves every other printer's files as they were.
        for (const auto& add : c.adds) {
            auto p = Find(add[0]);
            ASSERT_TRUE(psui::platform::spooler::RemovePrinter(add[0]).ok());
            expected.erase(p.dataFile);
            expected.erase(p.helpFile);
            for (const auto& [path, bytes] : expected) EXPECT_EQ(Slurp(path), bytes) << path;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(store_ / "drivers"), {}), 0);
    }
}

TEST_F(DriverFilesTest, FilesOfOneAddDoNotOverwriteEachOther) {
    // The help file has the PPD's file name: different bytes get another
    // name, the same bytes share the one copy.
    Add("A", "x.ppd", Ppd("A"), "doc/x.ppd", "a help text");
    auto a = Find("A");
    EXPECT_EQ(Slurp(a.dataFile), Ppd("A"));
    EXPECT_EQ(Slurp(a.helpFile), "a help text");
    EXPECT_EQ(a.helpFile.filename(), "x-2.ppd");
    EXPECT_EQ(LoadedNickName("A"), "A");

    Add("B", "y.ppd", Ppd("B"), "doc/y.ppd", Ppd("B"));
    auto b = Find("B");
    EXPECT_EQ(b.helpFile, b.dataFile);
    ASSERT_TRUE(psui::platform::spooler::RemovePrinter("B").ok());
    EXPECT_FALSE(fs::exists(b.dataFile));
}

TEST_F(DriverFilesTest, RemovalTakesOnlyTheBinaryFileOfTheRemovedPpd) {
    Add("A", "x.ppd", Ppd("A"));
    ASSERT_EQ(LoadedNickName("A"), "A");
    const fs::path cache = store_ / "drivers" / "x.BPD";
    ASSERT_TRUE(fs::exists(cache));
    // A help file called x.txt has no binary file; x.BPD stays A's.
    Add("B", "y.ppd", Ppd("B"), "x.txt", "help");
    ASSERT_TRUE(psui::platform::spooler::RemovePrinter("B").ok());
    EXPECT_TRUE(fs::exists(cache));
    ASSERT_TRUE(psui::platform::spooler::RemovePrinter("A").ok());
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(DriverFilesTest, ALeftoverBinaryFileIsNotTakenForANewPpd) {
    // A binary PPD file nobody removed, newer than anything: the PPD placed
    // under its name is a new file, and its first load parses it.
    Add("A", "x.ppd", Ppd("Old"));
    ASSERT_EQ(LoadedNickName("A"), "Old");
    const fs::path cache = store_ / "drivers" / "x.BPD", kept = temp_.path() / "kept.BPD";
    fs::copy_file(cache, kept);
    ASSERT_TRUE(psui::platform::spooler::RemovePrinter("A").ok());
    fs::copy_file(kept, cache);
    psui::platform::files::FileWriteTime future{0, 0};
    ASSERT_TRUE(psui::platform::files::GetFileWriteTime(cache.u16string().c_str(), &future));
    future.seconds += 3600;
    ASSERT_TRUE(psui::platform::files::SetFileWriteTime(cache.u16string().c_str(), future));
    Add("B", "x.ppd", Ppd("New"));
    EXPECT_EQ(LoadedNickName("B"), "New");
}

}  // namespace
