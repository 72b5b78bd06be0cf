// Replacing a file through a temporary one: what a write leaves in the directory.
#include "platform/files/file_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFileContents, LeavesOnlyTheTargetAndSparesOthersTemporaryFiles) {
    psui::test::TempDir dir;
    const fs::path target = dir.path() / "printer.BPD";
    // A live writer's temporary file (just created) must survive.
    Touch(dir.path() / ".psui-temp-a1b2c3");
    const std::u16string wide = target.u16string();
    const char bytes[] = "image";
    ASSERT_TRUE(psui::platform::files::ReplaceFileContents(wide.c_str(), bytes, sizeof bytes));
    ASSERT_TRUE(psui::platform::files::ReplaceFileContents(wide.c_str(), bytes, sizeof bytes));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".psui-temp-a1b2c3", "printer.BPD"}));
    EXPECT_EQ(fs::file_size(target), sizeof bytes);
}

TEST(RemoveAbandonedTempFiles, RemovesOnlyTemporaryFilesThisUserLeft) {
    psui::test::TempDir dir;
    const fs::path target = dir.path() / "report";
    // Users' files named like the target plus a dot and six characters, and
    // the marker with another length or six bytes that are not six letters or
    // digits (three umlauts are six bytes of UTF-8), are not temporary files.
    const std::vector<std::string> kept{".psui-temp-a1b2",  ".psui-temp-\u00e4\u00f6\u00fc", ".psui-temp-ab.c_d",
                                        "printer.BPD.a1b2c3", "report", "report.backup", "report.tar.gz"};
    for (const std::string& name : kept) Touch(dir.path() / name);
    Touch(dir.path() / ".psui-temp-a1b2c3");
    fs::create_directory(dir.path() / ".psui-temp-subdir");
    std::vector<std::string> expected = kept;
    expected.push_back(".psui-temp-subdir");
    // Another user's temporary file is that user's to remove.
    if (geteuid() == 0) {
        Touch(dir.path() / ".psui-temp-others");
        ASSERT_EQ(chown((dir.path() / ".psui-temp-others").c_str(), 65534, 65534), 0);
        expected.push_back(".psui-temp-others");
    }
    std::sort(expected.begin(), expected.end());
    // An age of -1 counts every file as abandoned, standing in for ten minutes.
    psui::platform::files::RemoveAbandonedTempFiles(target.string(), -1);
    EXPECT_EQ(Names(dir.path()), expected);
}

TEST(CacheFileNameBeside, ReplacesTheLastExtensionUnlessThatIsTheNameItself) {
    const struct {
        const char* name;
        const char* cache;
    } cases[] = {
        {"printer.ppd", "printer.BPD"}, {"printer.PPD", "printer.BPD"}, {"printer", "printer.BPD"},
        {"printer.v2.ppd", "printer.v2.BPD"}, {".ppd", ".BPD"}, {"printer.", "printer.BPD"},
        {"printer.bpd", "printer.BPD"},  // another file on this file system
        {"printer.BPD", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(psui::platform::files::CacheFileNameBeside(c.name), c.cache) << c.name;
}

}  // namespace

namespace {

// Paths given in UTF-16 (backslashes allowed) become the UTF-8 paths the
// system opens: ASCII ones take a shortcut, the others the converter.
TEST(NativePathFromWide, GivesTheUtf8PathWithForwardSlashes) {
    const struct {
        const char16_t* wide;
        const char* native;
    } cases[] = {
        {u"", ""},
        {u"/drivers/demo.ppd", "/drivers/demo.ppd"},
        {u"C:\\drivers\\demo.PPD", "C:/drivers/demo.PPD"},
        {u"\x7F~ \\", "\x7F~ /"},
        {u"/drivers/caf\u00E9\\d\u00E9mo.ppd", "/drivers/caf\xC3\xA9/d\xC3\xA9mo.ppd"},
        {u"/\u30D7\u30EA\u30F3\u30BF.ppd", "/\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF.ppd"},
        {u"/\U0001F5A8.ppd", "/\xF0\x9F\x96\xA8.ppd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(psui::platform::files::NativePathFromWide(c.wide), c.native) << c.native;
    EXPECT_EQ(psui::platform::files::NativePathFromWide(nullptr), "");
}

}  // namespace
