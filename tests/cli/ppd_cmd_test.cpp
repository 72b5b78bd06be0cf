// psui ppd show|check|dump as a user runs them, on small PPDs written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "store/bpd_layout.h"
#include "tests/test_support.h"

#include <unistd.h>

namespace {

using psui::test::CommandResult;

// Runs psui ppd subcommands on PPD texts built in the tests and compares the exit status, messages
// and JSON with exact expectations. A test writes its text with Write, passes the returned path to
// Psui and inspects the result. Many expected messages carry line numbers counted from the text,
// so adding a line to a PPD here shifts them. Tests of the compiled file depend on order: compile
// first, then alter the PPD or its binary file, then check or dump. ExpectLoadedOrRefused holds
// that sequence for the size limit tests at the end.
class PpdCommand : public ::testing::Test {
protected:
    // Runs psui; with bStderr the error stream joins the output.
    CommandResult Psui(const std::string& args, bool bStderr = true) {
        // Tests that parse JSON pass false, since a message mixed into the output would break the
        // parser. Tests of failure messages keep the error stream.
        std::string cmd =
            std::string(PSUI_BINARY_DIR) + "/cli/psui " + args + (bStderr ? " 2>&1" : " 2>/dev/null");
        return psui::test::RunCommand(cmd);
    }
    // Writing the same name again replaces the old content, which some loops rely on. The returned
    // path is put into commands unquoted unless the test adds quotes.
    std::string Write(const char* name, const std::string& text) {
        std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A PPD at or past one of the 16-bit limits: with no refusal it loads,
    // compiles and dumps from its binary file, and `loaded` checks the image;
    // otherwise check and compile fail naming the refusal, and no binary file
    // is written.
    void ExpectLoadedOrRefused(const char* name, const std::string& text, const char* refusal,
                               const std::function<void(const nlohmann::json&)>& loaded) {
        SCOPED_TRACE(name);
        const std::string ppd = Write(name, text);
        // Swaps the last three characters, so name must end in a three-letter extension:
        // features65535.ppd gives features65535.BPD.
        const std::string bpd = ppd.substr(0, ppd.size() - 3) + "BPD";
        // Check runs before compile, while no binary file exists yet, so its answer comes from the
        // PPD text.
        const CommandResult check = Psui("ppd check -q " + ppd);
        const CommandResult compile = Psui("ppd compile " + ppd);
        if (refusal == nullptr) {
            EXPECT_EQ(check.status, 0) << check.out;
            EXPECT_EQ(check.out, ppd + ": loaded\n");
            ASSERT_EQ(compile.status, 0) << compile.out;
            const CommandResult dump = Psui("ppd dump " + ppd, false);
            ASSERT_EQ(dump.status, 0);
            loaded(nlohmann::json::parse(dump.out));
        } else {
            EXPECT_EQ(check.status, 1);
            EXPECT_NE(check.out.find(refusal), std::string::npos) << check.out;
            EXPECT_EQ(compile.status, 1);
            EXPECT_NE(compile.out.find(refusal), std::string::npos) << compile.out;
            EXPECT_FALSE(std::filesystem::exists(bpd));
        }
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
    // One run gets a file that loads, one that fails and one that does not exist. All three must
    // be reported, so a failure may not end the run early, and the status is 1 although the first
    // file loads.
    CommandResult r = Psui("ppd check " + good + " " + bad + " " + (dir.path() / "none.ppd").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(good + ": loaded, 1 entry skipped\n  line 12: *NickName: repeated"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(bad + ": failed at line 2: keyword longer than 40 bytes"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("none.ppd: failed: cannot read the file"), std::string::npos) << r.out;

    // The same good file alone gives status 0: a skipped entry is reported but is no failure.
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
    // The PPD sets no screen angle, so this is the default: 45 * 256 = 11520. Fractional values
    // are stored as integers in units of 1/256.
    EXPECT_EQ(j["psrScreenAngle"], 11520);  // PSREAL as its raw integer
    // An entry the PPD lacks comes out as null, not as an empty string.
    EXPECT_TRUE(j["pstrPassword"].is_null());
    // Each margin of 18 in *HWMargins is stored as 18 * 256 = 4608.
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
    // The PPD has no constraints, yet the field must still be an array so that readers can loop
    // over it without a special case.
    EXPECT_TRUE(j["pConstraints"].is_array());
}

TEST_F(PpdCommand, FailuresAreOneLineNamingTheFile) {
    // 256 characters are one past the 255 a translation string may have.
    std::string bad = Write("bad.ppd", "*K o/" + std::string(256, 't') + ": x\n");
    for (const std::string& args : {"ppd dump --parsed " + bad, "ppd show " + bad}) {
        CommandResult r = Psui(args);
        EXPECT_EQ(r.status, 1) << args;
        // The whole output is compared, so a second line or a partial dump before the message
        // fails the test.
        EXPECT_EQ(r.out, "psui: " + bad + ": line 1: translation string longer than 255 bytes (*K)\n")
            << args;
    }
    CommandResult r = Psui("ppd show --bogus " + bad);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "psui: The following argument was not expected: --bogus (see --help)\n");
    r = Psui("ppd check");
    EXPECT_EQ(r.status, 1);
    // The wording is left open here. Counting line breaks checks just that the missing file
    // argument gives a single line.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    r = Psui("ppd check --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--quiet"), std::string::npos);
}

TEST_F(PpdCommand, ShowSummarisesTheDemoPrinter) {
    CommandResult r = Psui("ppd show " + psui::test::SamplePpd().string(), false);
    ASSERT_EQ(r.status, 0);
    // Looks for the headings alone, so changes to the sample PPD's figures don't break this test.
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
    // The defaults are 600dpi and Plain. The constraint pairs 600dpi with Transparency, so
    // Transparency is the one choice ruled out.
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

// Bytes a terminal acts on: C0 controls (ESC, BEL, CR), DEL and the C1
// controls (U+009B is CSI).
bool HasTerminalControls(const std::string& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Where char is signed, a byte such as 0xC2 would be negative, pass the test for values
        // below 0x20 and be reported as a control.
        const auto c = static_cast<unsigned char>(out[i]);
        // The line break is let through because the output's own lines end in it. A tab counts as
        // a control.
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        // In UTF-8 U+0080 to U+009F are C2 80 to C2 9F, while C2 A0 and up are ordinary
        // characters. The length check keeps a C2 at the very end from reading past the output.
        if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0) return true;
    }
    return false;
}

TEST_F(PpdCommand, ControlCharactersFromThePpdAreShownEscaped) {
    const std::string ppd = Write("evil.ppd",
                                  "*PPD-Adobe: \"4.3\"\n"
                                  "*NickName: \"Evil \x1b]0;owned\x07\x1b[2J\r\xc2\x9b\x7f end\"\n");
    CommandResult r = Psui("ppd show " + ppd, false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(HasTerminalControls(r.out)) << r.out;
    EXPECT_NE(r.out.find("Evil \\x1B]0;owned\\x07\\x1B[2J\\x0D\\u009B\\x7F end"), std::string::npos) << r.out;

    // JSON keeps the text as it is, escaped by JSON's own rules.
    r = Psui("ppd dump --parsed " + ppd, false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["pstrNickName"], "Evil \x1b]0;owned\x07\x1b[2J\r\xc2\x9b\x7f end");

    // A reason that quotes the file goes out escaped too.
    const std::string bad = Write("bad\x1b[2J.ppd", "*" + std::string(41, 'k') + ": y\n");
    r = Psui("ppd show '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(HasTerminalControls(r.out)) << r.out;
    EXPECT_NE(r.out.find("bad\\x1B[2J.ppd"), std::string::npos) << r.out;
}

// Memory constraints as vendor PPDs write them: the options of
// *InstalledMemory are read into VMOption, while its default and the
// constraints name an empty feature of that name, so they never match.
constexpr const char* kDeadEntriesPpd =
    "*PPD-Adobe: \"4.3\"\n"                                          // 1
    "*NickName: \"Dead\"\n"                                          // 2
    "*OpenGroup: InstallableOptions\n"                               // 3
    "*OpenUI *InstalledMemory/Memory: PickOne\n"                     // 4
    "*DefaultInstalledMemory: 64MB\n"                                // 5
    "*InstalledMemory 64MB/64 MB: \"\"\n"                            // 6
    "*InstalledMemory 128MB/128 MB: \"\"\n"                          // 7
    "*CloseUI: *InstalledMemory\n"                                   // 8
    "*CloseGroup: InstallableOptions\n"                              // 9
    "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n"        // 10, 11
    "*Duplex None/Off: \"\"\n*Duplex DuplexNoTumble/Long: \"\"\n"    // 12, 13
    "*CloseUI: *Duplex\n"                                            // 14
    "*UIConstraints: *InstalledMemory 64MB *Duplex DuplexNoTumble\n" // 15
    "*UIConstraints: *Duplex DuplexNoTumble *Stapler True\n"         // 16
    "*UIConstraints: *Duplex Sideways *Duplex None\n"                // 17
    "*UIConstraints: *Duplex None *Duplex DuplexNoTumble\n"          // 18: can match
    "*OrderDependency: 10 AnySetup *InstalledMemory\n"               // 19
    "*OrderDependency: 20 AnySetup *Duplex\n";                       // 20: can match

TEST_F(PpdCommand, CheckWarnsAboutEntriesThatNeverMatch) {
    const std::string ppd = Write("dead.ppd", kDeadEntriesPpd);
    CommandResult r = Psui("ppd check " + ppd, false);
    EXPECT_EQ(r.status, 0) << "the PPD loads; these are warnings";
    const std::string memory = "*InstalledMemory has no option 64MB (the options of *InstalledMemory are read into *VMOption)";
    EXPECT_EQ(r.out, ppd + ": loaded, 4 entries never match\n"
                     "  line 15: *UIConstraints: never matches: " + memory + "\n"
                     "  line 16: *UIConstraints: never matches: the PPD has no feature *Stapler\n"
                     "  line 17: *UIConstraints: never matches: *Duplex has no option Sideways\n"
                     "  line 19: *OrderDependency: never matches: *InstalledMemory has no options (the options of "
                     "*InstalledMemory are read into *VMOption)\n");

    r = Psui("ppd check --json " + ppd, false);
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j[0]["warnings"].size(), 4u) << r.out;
    EXPECT_EQ(j[0]["warnings"][0]["line"], 15);
    EXPECT_EQ(j[0]["warnings"][0]["keyword"], "UIConstraints");
    EXPECT_EQ(j[0]["warnings"][0]["reason"], "never matches: " + memory);
    EXPECT_EQ(j[0]["warnings"][3]["keyword"], "OrderDependency");
}

// A JIS83-RKSJ PPD whose translations are Shift-JIS, but for some written in
// EUC-JP (raw and as a hexadecimal substring): one line names the first of
// them. The same bytes under ISOLatin1 are fine, as is Shift-JIS text.
TEST_F(PpdCommand, CheckWarnsAboutTextNotInTheLanguageEncoding) {
    auto ppdText = [](const char* encoding) {
        return std::string("*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ") + encoding +
               "\n*NickName: \"Mixed\"\n"
               "*OpenGroup: Finishing/\x8C\xE3\x8F\x88\x97\x9D\n"                    // SJIS
               "*OpenUI *InputSlot/\x8B\x8B\x8E\x86: PickOne\n"                       // SJIS
               "*DefaultInputSlot: Tray1\n"
               "*InputSlot Tray1/\x83\x67\x83\x8C\x83\x43 1: \"\n"               // SJIS
               "  (a value over two lines: /x\xA5\xEC/)\"\n"
               "*InputSlot Tray2/\xA5\xC8\xA5\xEC\xA5\xA4 2: \"2\"\n"           // EUC-JP
               "*InputSlot Tray3/<B5EBBBE6>: \"3\"\n"                                   // EUC-JP, as hex
               "*CloseUI: *InputSlot\n"
               "*CloseGroup: Finishing\n";
    };
    const std::string euc = Write("euc.ppd", ppdText("JIS83-RKSJ"));
    CommandResult r = Psui("ppd check " + euc, false);
    EXPECT_EQ(r.status, 0) << "a warning, not a failure";
    EXPECT_EQ(r.out, euc + ": loaded, text not in its *LanguageEncoding\n"
                     "  line 9: *InputSlot: translation is not Shift-JIS text, as *LanguageEncoding: "
                     "JIS83-RKSJ declares (first of 2 such entries)\n");
    r = Psui("ppd check --json " + euc, false);
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j[0]["warnings"].size(), 1u) << r.out;
    EXPECT_EQ(j[0]["warnings"][0]["line"], 9);

    // The bytes are the same and just the declared encoding differs, so the warning depends on the
    // declaration.
    const std::string latin = Write("latin.ppd", ppdText("ISOLatin1"));
    EXPECT_EQ(Psui("ppd check " + latin, false).out, latin + ": loaded\n");
    std::string sjisOnly = ppdText("JIS83-RKSJ");
    // Both replacements keep the length: six raw bytes here and the ten characters of the
    // hexadecimal form below. Tray1's value still holds \xA5\xEC, so the missing warning also
    // shows that values are not judged, just translations.
    sjisOnly.replace(sjisOnly.find("\xA5\xC8\xA5\xEC\xA5\xA4"), 6, "\x83\x67\x83\x8C\x83\x43");
    sjisOnly.replace(sjisOnly.find("<B5EBBBE6>"), 10, "<8B8B8E86>");
    const std::string sjis = Write("sjis.ppd", sjisOnly);
    EXPECT_EQ(Psui("ppd check " + sjis, false).out, sjis + ": loaded\n");
}

TEST_F(PpdCommand, CheckRefusesAFileWithNoPpdEntries) {
    // The first text has no keyword line at all. The second has a comment and a keyword that is
    // not known, which must not count as a PPD entry either.
    for (const char* text : {"just some text\nwith lines\n", "*% only a comment\n*Unknown: keyword\n"}) {
        const std::string path = Write("text.ppd", text);
        CommandResult r = Psui("ppd check " + path, false);
        // The file is said to be loaded, but the status is still 1, so a script can tell it from a
        // real PPD.
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_EQ(r.out, path + ": loaded, but no PPD entries found\n") << text;
        r = Psui("ppd check --json " + path, false);
        EXPECT_EQ(nlohmann::json::parse(r.out)[0]["warnings"][0]["reason"], "no PPD entries found") << text;
    }
}

// A binary PPD file beside the PPD that the loader passes over: check says
// why, dump and conflicts say on stderr that they parsed instead.
TEST_F(PpdCommand, RejectedBinaryFileIsExplained) {
    const std::string ppd = Write("small.ppd", kSmallPpd);
    const std::string bpd = (dir.path() / "small.BPD").string();
    ASSERT_EQ(Psui("ppd compile " + ppd).status, 0);
    std::string image;
    {
        std::ifstream in(bpd, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards the edits below: on an empty image, size() - 4 would wrap round and the write to the
    // version byte would be out of range.
    ASSERT_GT(image.size(), 400u);
    // The time has to be set after the write, because writing moves it to now. The date text is
    // handed to touch as it is, so "+1 hour" lies ahead of the PPD's time.
    const auto place = [&](const std::string& bytes, const char* when) {
        std::ofstream(bpd, std::ios::binary | std::ios::trunc) << bytes;
        psui::test::RunCommand(std::string("touch -d '") + when + "' " + bpd);
    };
    std::string wrongVersion = image;
    // Changes one byte and leaves the length alone, so the size still agrees and the version is
    // what gets rejected.
    wrongVersion[psui::store::bpd::kFormatVersion] = 9;
    struct Case {
        std::string bytes;
        const char* when;
        const char* reason;
    } cases[] = {
        {image, "2000-01-01", "older than the PPD"},
        {image.substr(0, image.size() - 4), "+1 hour", "cbImage does not match the file size"},
        {wrongVersion, "+1 hour", "unsupported wFormatVersion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        place(c.bytes, c.when);
        CommandResult r = Psui("ppd check " + ppd, false);
        // A rejected binary file is no failure of the check, since the PPD beside it still loads.
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("  binary PPD file " + bpd + " rejected: " + c.reason + "; psui ppd compile writes a new one\n"),
                  std::string::npos)
            << r.out;
        r = Psui("ppd check --json " + ppd, false);
        EXPECT_EQ(nlohmann::json::parse(r.out)[0]["binaryFile"]["rejected"], c.reason) << r.out;
        // The order of the redirections matters: the error stream is joined to the pipe first and
        // the normal output is then dropped. The other way round both would be lost.
        r = psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui ppd dump " + ppd + " 2>&1 >/dev/null");
        EXPECT_EQ(r.out, "psui: binary PPD file " + bpd + " rejected: " + std::string(c.reason) +
                             "; psui ppd compile writes a new one; parsed " + ppd + " instead\n");
    }
    // With the same future date but unchanged bytes the file is accepted, so the rejections above
    // came from the altered content.
    place(image, "+1 hour");
    CommandResult r = Psui("ppd check " + ppd, false);
    EXPECT_EQ(r.out.find("binary PPD file"), std::string::npos) << "a valid file is used: " << r.out;
    r = psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui ppd dump " + ppd + " 2>&1 >/dev/null");
    EXPECT_EQ(r.out, "");
}

TEST_F(PpdCommand, CompileNeverWritesOverItsPpd) {
    const std::string ppd = Write("self.ppd", kSmallPpd);
    // A hard link and a symbolic link, with the "./" spelling below, name the same file by
    // different paths. Comparing the path strings would miss all three.
    ASSERT_EQ(::link(ppd.c_str(), (dir.path() / "other-name.ppd").c_str()), 0);
    ASSERT_EQ(::symlink(ppd.c_str(), (dir.path() / "link.ppd").c_str()), 0);
    for (const std::string& output : {ppd, (dir.path() / "." / "self.ppd").string(),
                                      (dir.path() / "other-name.ppd").string(), (dir.path() / "link.ppd").string()}) {
        CommandResult r = Psui("ppd compile " + ppd + " -o " + output);
        EXPECT_EQ(r.status, 1) << output;
        EXPECT_EQ(r.out, "psui: " + output + ": is the PPD itself; give -o another file\n");
    }
    std::ifstream in(ppd, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kSmallPpd);
    // A path that is another file works, so the refusals above are not a general failure of -o.
    EXPECT_EQ(Psui("ppd compile " + ppd + " -o " + (dir.path() / "elsewhere.bin").string()).status, 0);
}

// A PPD replaced by a copy that keeps its modification time: dump describes
// the new PPD, not the binary file of the old one.
TEST_F(PpdCommand, DumpAfterAReplaceThatKeepsTheTimeDescribesTheNewPpd) {
    const std::string ppd = Write("printer.ppd", kSmallPpd);
    ASSERT_EQ(Psui("ppd compile " + ppd).status, 0);
    std::string text = kSmallPpd;
    text.replace(text.find("Tiny"), 4, "Other");
    const std::string replacement = Write("replacement.ppd", text);
    // Gives the new text the old PPD's modification time, which cp -p then carries over. By that
    // time alone the binary file would still look up to date.
    std::filesystem::last_write_time(replacement, std::filesystem::last_write_time(ppd));
    // cp can keep the modification time but not the change time the system records. The pause
    // makes that change time later than the writing of the binary file.
    psui::test::RunCommand("sleep 0.05");  // past the file system's clock tick
    ASSERT_EQ(psui::test::RunCommand("cp -p '" + replacement + "' '" + ppd + "'").status, 0);
    // The error stream is joined in on purpose: the note about the outdated file and the dump are
    // both looked for in the one output, so it can't be parsed as JSON.
    CommandResult dumped = Psui("ppd dump " + ppd);
    EXPECT_NE(dumped.out.find("\"Other : Printer\""), std::string::npos) << dumped.out;
    EXPECT_NE(dumped.out.find("written before the PPD was last replaced"), std::string::npos) << dumped.out;
}

// The name beside the PPD can belong to another file: x.bpd's binary file
// x.BPD may be a PPD of its own (or anything else), which compile keeps.
TEST_F(PpdCommand, CompileKeepsAFileBesideThatIsNotABinaryPpdFile) {
    // The binary file's name comes from changing the ending to BPD, so x.bpd leads to x.BPD. The
    // names differ just in case, which needs a file system that tells them apart.
    const std::string ppd = Write("x.bpd", kSmallPpd);
    const std::string other = Write("x.BPD", kSmallPpd);
    CommandResult r = Psui("ppd compile " + ppd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "psui: " + other + ": exists and is not a binary PPD file; move it away or give -o\n");
    std::ifstream in(other, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kSmallPpd);
    // A binary PPD file there is replaced, as is an empty file.
    std::filesystem::remove(other);
    // The first run creates the binary file and the second has to replace it, so an existing file
    // of the right kind is no obstacle.
    ASSERT_EQ(Psui("ppd compile " + ppd).status, 0);
    ASSERT_EQ(Psui("ppd compile " + ppd).status, 0);
    Write("x.BPD", "");
    EXPECT_EQ(Psui("ppd compile " + ppd).status, 0);
}

// Constraint answers keep the ruling feature's number in 8 bits: past 256
// features the command still names the right one, and a selection past what
// a selection byte holds is refused instead of read modulo 256.
TEST_F(PpdCommand, ConflictsPastEightBitNumbers) {
    std::string text = "*PPD-Adobe: \"4.3\"\n*NickName: \"Many\"\n";
    // Makes F1000 to F1299, each with the options A and B and the default A. Four digits
    // throughout keep text order and number order the same.
    for (int i = 0; i < 300; ++i) {
        const std::string f = std::string("F").append(std::to_string(1000 + i));  // sorts in number order
        text += "*OpenUI *" + f + ": PickOne\n*Default" + f + ": A\n*" + f + " A: \"\"\n*" + f + " B: \"\"\n*CloseUI: *" +
                f + "\n";
    }
    // Inst comes after the 300 other features. Its default is False, the value the constraint
    // names, so F1001=B is ruled out without any choice on the command line.
    text += "*OpenGroup: InstallableOptions\n*OpenUI *Inst: Boolean\n*DefaultInst: False\n"
            "*Inst True: \"\"\n*Inst False: \"\"\n*CloseUI: *Inst\n*CloseGroup: InstallableOptions\n"
            "*UIConstraints: *Inst False *F1001 B\n";
    const std::string many = Write("many.ppd", text);
    CommandResult r = Psui("ppd conflicts " + many, false);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1 choice is ruled out:\n  F1001=B  ruled out by installed option Inst=False\n");
    r = Psui("ppd conflicts --json " + many, false);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j[0]["ruledOutBy"]["feature"], "Inst");
    EXPECT_EQ(j[0]["ruledOutBy"]["installable"], true);
    // F1200 is number 200 counted from 0, well past the 64 whose selection is kept. The command
    // must refuse it, since ignoring it would give an answer for a choice the user did not make.
    r = Psui("ppd conflicts " + many + " F1200=B");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "psui: F1200: only the first 64 features of its kind keep a selection; its choice takes no part in "
                     "the constraints\n");

    std::string big = "*PPD-Adobe: \"4.3\"\n*NickName: \"Big\"\n*OpenUI *Big: PickOne\n*DefaultBig: O0\n";
    // Makes O0 to O300. Cut to eight bits, 300 would become 300 - 256 = 44, and O44 would be
    // selected in place of O300.
    for (int k = 0; k < 301; ++k) big += "*Big O" + std::to_string(k) + ": \"\"\n";
    big += "*CloseUI: *Big\n";
    const std::string bigPpd = Write("big.ppd", big);
    // 254 is the highest option number a selection can hold, so the limit itself must still be
    // accepted.
    EXPECT_EQ(Psui("ppd conflicts " + bigPpd + " Big=O254", false).status, 0);
    r = Psui("ppd conflicts " + bigPpd + " Big=O300");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "psui: Big=O300: option 300 can't be selected; a selection holds options 0 to 254\n");
}

// Features and a feature's options are numbered in 16 bits: a PPD with more
// than 65,535 of either is refused by check and compile with the reason and
// line, instead of being "loaded" and written as an image nothing can read.
// At the limit the PPD loads, compiles and its binary file is used.
TEST_F(PpdCommand, MoreThan65535FeaturesOrOptionsAreRefused) {
    auto features = [](int n) {
        std::string text = "*PPD-Adobe: \"4.3\"\n*NickName: \"Wide\"\n";
        for (int i = 0; i < n; ++i) {
            const std::string f = "F" + std::to_string(i);
            text += "*OpenUI *" + f + ": PickOne\n*" + f + " A: \"a\"\n*CloseUI: *" + f + "\n";
        }
        return text;
    };
    auto options = [](int n) {
        std::string text = "*PPD-Adobe: \"4.3\"\n*NickName: \"Long\"\n*OpenUI *Big: PickOne\n";
        for (int i = 0; i < n; ++i) text += "*Big O" + std::to_string(i) + ": \"x\"\n";
        return text + "*CloseUI: *Big\n";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* refusal;  // null: loads
    };
    const Case cases[] = {
        {"features65535.ppd", features(65535), nullptr},
        {"features65536.ppd", features(65536), "line 196608: more than 65,535 features (*OpenUI)"},
        {"options65535.ppd", options(65535), nullptr},
        {"options65536.ppd", options(65536), "line 65539: more than 65,535 options in one feature (*Big)"},
    };
    for (const Case& c : cases) {
        ExpectLoadedOrRefused(c.name, c.text, c.refusal, [&c](const nlohmann::json& image) {
            // Runs for the two cases that load. The name's first letter tells them apart: the
            // features file must keep all 65,535 groups, the options file has the single feature
            // Big.
            EXPECT_EQ(image["cGroups"], c.name[0] == 'f' ? 65535 : 1);
        });
    }
}

// Constraints and order dependencies are counted in 16 bits too: the
// 65,536th is refused with its line, where the image used to keep the first
// 65,535 and drop the rest without a word.
TEST_F(PpdCommand, MoreThan65535ConstraintsOrOrderDependenciesAreRefused) {
    const std::string head =
        "*PPD-Adobe: \"4.3\"\n*NickName: \"Ruled\"\n"
        "*OpenUI *A: PickOne\n*A X: \"x\"\n*A Y: \"y\"\n*CloseUI: *A\n"
        "*OpenUI *B: PickOne\n*B X: \"x\"\n*B Y: \"y\"\n*CloseUI: *B\n";
    // The added lines are identical. The expected count of 65,535 therefore also requires that
    // repeats are kept one by one and not merged.
    auto repeated = [&](const std::string& line, int n) {
        std::string text = head;
        for (int i = 0; i < n; ++i) text += line;
        return text;
    };
    const std::string constraint = "*UIConstraints: *A X *B Y\n";
    const std::string order = "*OrderDependency: 10 AnySetup *A\n";
    struct Case {
        const char* name;
        std::string text;
        const char* array;    // the image's array that holds them
        const char* refusal;  // null: loads
    };
    const Case cases[] = {
        {"constraints65535.ppd", repeated(constraint, 65535), "pConstraints", nullptr},
        {"constraints65536.ppd", repeated(constraint, 65536), "pConstraints",
         "line 65546: more than 65,535 constraints (*UIConstraints)"},
        {"orders65535.ppd", repeated(order, 65535), "pOrderDeps", nullptr},
        {"orders65536.ppd", repeated(order, 65536), "pOrderDeps",
         "line 65546: more than 65,535 order dependencies (*OrderDependency)"},
    };
    for (const Case& c : cases) {
        ExpectLoadedOrRefused(c.name, c.text, c.refusal, [&c](const nlohmann::json& image) {
            // The count must be the full 65,535, the largest number 16 bits hold, so nothing may
            // be dropped at the limit.
            EXPECT_EQ(image[c.array]["wCount"], 65535);
        });
    }
}

}  // namespace
