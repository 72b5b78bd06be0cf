// psui ppd show|check|dump as a user runs them, on small PPDs written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/test_support.h"

namespace {

using psui::test::CommandResult;

class PpdCommand : public ::testing::Test {
protected:
    // Runs psui; with bStderr the error stream joins the output.
    CommandResult Psui(const std::string& args, bool bStderr = true) {
        std::string cmd =
            std::string(PSUI_BINARY_DIR) + "/cli/psui " + args + (bStderr ? " 2>&1" : " 2>/dev/null");
        return psui::test::RunCommand(cmd);
    }
    std::string Write(const char* name, const std::string& text) {
        std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    psui::test::TempDir dir;
};

constexpr const char* kSmallPpd =
    "*PPD-Adobe: \"4.3\"\n"
    "*NickName: \"Tiny <3A> Printer\"\n"
    "*LanguageLevel: \"2\"\n"
    "*ColorDevice: True\n"
    "*HWMargins: 18 18 18 18\n"
    "*OpenUI *PageSize/Page Size: PickOne\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*PaperDimension A4/A4: \"595 842\"\n"
    "*ImageableArea A4/A4: \"12 12 583 830\"\n"
    "*NickName: \"Again\"\n";

TEST_F(PpdCommand, CheckReportsEachFileAndItsSkippedEntries) {
    std::string good = Write("good.ppd", kSmallPpd);
    std::string bad = Write("bad.ppd", "*NickName: \"x\"\n*" + std::string(41, 'k') + ": y\n");
    CommandResult r = Psui("ppd check " + good + " " + bad + " " + (dir.path() / "none.ppd").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(good + ": loaded, 1 entry skipped\n  line 12: *NickName: repeated"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(bad + ": failed at line 2: keyword longer than 40 bytes"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("none.ppd: failed: cannot read the file"), std::string::npos) << r.out;

    r = Psui("ppd check --json " + good, false);
    EXPECT_EQ(r.status, 0);
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["loaded"], true);
    EXPECT_EQ(j[0]["skipped"][0]["line"], 12);
    EXPECT_EQ(j[0]["skipped"][0]["keyword"], "NickName");
}

TEST_F(PpdCommand, DumpParsedGivesTheRecordsUnderTheirFieldNames) {
    CommandResult r = Psui("ppd dump --parsed " + Write("small.ppd", kSmallPpd), false);
    ASSERT_EQ(r.status, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["pstrNickName"], "Tiny : Printer");
    EXPECT_EQ(j["dwLangLevel"], 2);
    EXPECT_EQ(j["bColorDevice"], 1);
    EXPECT_EQ(j["psrScreenAngle"], 11520);  // PSREAL as its raw integer
    EXPECT_TRUE(j["pstrPassword"].is_null());
    EXPECT_EQ(j["hwMargins"], nlohmann::json::array({4608, 4608, 4608, 4608}));
    EXPECT_EQ(j["customParams"].size(), 5u);
    EXPECT_EQ(j["apBuiltinGroups"][0], "PageSize");
    const auto& group = j["pUiGroups"][0];
    EXPECT_EQ(group["pstrName"], "PageSize");
    EXPECT_EQ(group["pstrDefault"], "A4");
    const auto& a4 = group["pOptions"][0];
    EXPECT_EQ(a4["pstrName"], "A4");
    EXPECT_EQ(a4["psrWidth"], 595 * 256);
    EXPECT_EQ(a4["psrImgLeft"], 13 * 256);  // stored one point in from the PPD value
    EXPECT_TRUE(j["pConstraints"].is_array());
}

TEST_F(PpdCommand, FailuresAreOneLineNamingTheFile) {
    std::string bad = Write("bad.ppd", "*K o/" + std::string(256, 't') + ": x\n");
    for (const std::string& args : {"ppd dump --parsed " + bad, "ppd show " + bad}) {
        CommandResult r = Psui(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, "psui: " + bad + ": line 1: translation string longer than 255 bytes (*K)\n")
            << args;
    }
    CommandResult r = Psui("ppd show --bogus " + bad);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "psui: The following argument was not expected: --bogus (see --help)\n");
    r = Psui("ppd check");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    r = Psui("ppd check --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--quiet"), std::string::npos);
}

TEST_F(PpdCommand, ShowSummarisesTheDemoPrinter) {
    CommandResult r = Psui("ppd show " + psui::test::SamplePpd().string(), false);
    ASSERT_EQ(r.status, 0);
    for (const char* part : {"Nickname:", "Page sizes", "Input slots:", "Features:", "Installable options:",
                             "Constraints:", "Fonts:", "Order dependencies:"}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
}

TEST_F(PpdCommand, ConflictsCountTheDefaultResolution) {
    // The resolution's default is a number, not a selection: left unselected,
    // the constraints it makes would never show.
    const std::string ppd = Write("res.ppd",
                                  "*PPD-Adobe: \"4.3\"\n*NickName: \"Res\"\n"
                                  "*DefaultResolution: 600dpi\n"
                                  "*Resolution 300dpi: \"\"\n*Resolution 600dpi: \"\"\n"
                                  "*OpenUI *MediaType/Media: PickOne\n*DefaultMediaType: Plain\n"
                                  "*MediaType Plain/Plain: \"\"\n*MediaType Transparency/Film: \"\"\n"
                                  "*CloseUI: *MediaType\n"
                                  "*UIConstraints: *Resolution 600dpi *MediaType Transparency\n");
    CommandResult r = Psui("ppd conflicts --json " + ppd, false);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto all = nlohmann::json::parse(r.out);
    ASSERT_EQ(all.size(), 1u) << r.out;
    EXPECT_EQ(all[0]["feature"], "MediaType");
    EXPECT_EQ(all[0]["option"], "Transparency");
    EXPECT_EQ(all[0]["ruledOutBy"]["feature"], "Resolution");
    EXPECT_EQ(all[0]["ruledOutBy"]["option"], "600dpi");
    // Another resolution chosen: nothing is ruled out.
    r = Psui("ppd conflicts --json " + ppd + " Resolution=300dpi", false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(nlohmann::json::parse(r.out).empty()) << r.out;
}

}  // namespace
