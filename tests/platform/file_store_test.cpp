// Replacing a file through a temporary one: what a write leaves in the directory.
#include "platform/files/file_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(ReplaceFileContents, LeavesOnlyTheTargetAndSparesOthersTemporaryFiles) {
    psui::test::TempDir dir;
    const fs::path target = dir.path() / "printer.BPD";
    // A live writer's temporary file (just created) and unrelated names must survive.
    const fs::path liveTemp = dir.path() / "printer.BPD.a1b2c3";
    const fs::path otherTarget = dir.path() / "other.BPD.a1b2c3";
    const fs::path longerName = dir.path() / "printer.BPD.a1b2c3d";
    for (const fs::path& p : {liveTemp, otherTarget, longerName}) Touch(p);

    const std::u16string wide = target.u16string();
    const char bytes[] = "image";
    ASSERT_TRUE(ReplaceFileContents(wide.c_str(), bytes, sizeof bytes));
    ASSERT_TRUE(ReplaceFileContents(wide.c_str(), bytes, sizeof bytes));

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.BPD.a1b2c3", "printer.BPD", "printer.BPD.a1b2c3",
                                               "printer.BPD.a1b2c3d"}));
    EXPECT_EQ(fs::file_size(target), sizeof bytes);
}

TEST(RemoveAbandonedTempFiles, RemovesOnlyTheTargetsOwnTemporaryFiles) {
    psui::test::TempDir dir;
    const fs::path target = dir.path() / "printer.BPD";
    Touch(target);
    for (const char* name : {"printer.BPD.a1b2c3", "printer.BPD.zzzzzz", "other.BPD.a1b2c3", "printer.BPD.a1b2"})
        Touch(dir.path() / name);
    // An age of -1 counts every file as abandoned, standing in for ten minutes.
    RemoveAbandonedTempFiles(target.string(), -1);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.BPD.a1b2c3", "printer.BPD", "printer.BPD.a1b2"}));
}

}  // namespace
