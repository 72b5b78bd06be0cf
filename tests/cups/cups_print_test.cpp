// Printing through CUPS, end to end on a private scheduler: a psui printer
// bound to a queue of the demo PPD (or a corpus PPD), its devmode made with
// psui devmode set, printed with psui print; the evidence is the filtered
// PostScript that the queue's file: device receives (its %%BeginFeature
// sections) and the job's IPP attributes. Also the checks before a job, the
// installed options going to the queue, and each error.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "tests/cups/private_cupsd.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;
using psui::test::CommandResult;
using psui::test::PrivateCupsd;
using psui::test::RunCommand;

// Makes the text one word for the shell that RunCommand's command lines go through, so spaces in a
// path don't split it. Nothing is escaped, so the text must hold no single quote of its own.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The tests share one scheduler, while the store, the document and the devmodes live in a
// temporary directory of each test. A typical test calls AddDemo first, then Devmode, then
// PrintAndRead. Psui, MakeQueue and the rest take the queue's name from queue_, which SetUp fills.
class CupsPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new PrivateCupsd;
        // Start gives an empty string when the scheduler runs, otherwise the reason it doesn't.
        // The reason is kept for SetUp, which skips the tests with it instead of failing them.
        skip_ = server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // A skip here also keeps the test's body from running, so no test has to ask whether the
        // scheduler is up.
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The scheduler outlives a single test, so queues need names that don't collide, and the
        // test's name is unique within the suite. Reducing it to letters, digits and underscores
        // also lets the commands below use it unquoted.
        queue_ = std::regex_replace(name, std::regex("[^A-Za-z0-9]"), "_");
        WriteFile("doc.ps",
                  "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%Page: 1 1\n"
                  "/Helvetica findfont 20 scalefont setfont 72 720 moveto (psui) show showpage\n"
                  "%%Page: 2 2\nshowpage\n%%EOF\n");  // two pages, or CUPS prints one-sided
    }

    // A queue of `ppd` whose filtered output lands in out/QUEUE.ps.
    void MakeQueue(const std::string& queue, const std::filesystem::path& ppd, const std::string& extra = "") {
        // After -p, -E enables the queue and makes it accept jobs; placed before -p it would ask
        // for encryption instead. The extra text is for -o defaults such as "-o Option1=True",
        // which are then in place before psui reads the queue's PPD.
        CommandResult made = RunCommand("lpadmin -p " + queue + " -E -v file://" + Output(queue).string() + " -P " +
                                        Quote(ppd.string()) + " " + extra + " 2>&1");
        // A failed ASSERT leaves this helper but not the test that called it: the test is marked
        // failed and goes on.
        ASSERT_EQ(made.status, 0) << made.out;
    }

    std::filesystem::path Output(const std::string& queue) const { return server_->dir() / "out" / (queue + ".ps"); }
    std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name).string();
    }

    // The arguments reach the shell as they stand, so callers quote what holds spaces. Pass false
    // for withErrors when the output is parsed, as JSON or for the job number at its end: a
    // warning mixed in from stderr would spoil it.
    CommandResult Psui(const std::string& args, bool withErrors = true) const {
        return RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool " + Quote((dir_.path() / "spool").string()) +
                          " " + args + (withErrors ? " 2>&1" : " 2>/dev/null"));
    }

    // The demo printer bound to its own queue, named after the test.
    void AddDemo(const std::string& extra = "") {
        MakeQueue(queue_, psui::test::SamplePpd(), extra);
        // No printer name is given, so the printer takes the queue's name. That is why queue_
        // serves as both the printer and the queue in the commands that follow.
        CommandResult added = Psui("printer add --cups " + queue_);
        ASSERT_EQ(added.status, 0) << added.out;
    }

    // The assignments are shell words, each with its own double quotes where it holds a space, as
    // in "Paper Size=A4". The counter gives each call a new file (dm-1, dm-2), so a test can hold
    // several devmodes at once. The path is returned even when the command failed, with the
    // failure recorded.
    std::string Devmode(const std::string& assignments) const {
        const std::string out = Path("dm-" + std::to_string(++devmodes_)).string();
        CommandResult made = Psui("devmode set " + queue_ + " -o " + Quote(out) + " " + assignments);
        EXPECT_EQ(made.status, 0) << assignments << "\n" << made.out;
        return out;
    }

    // Changes the aFeatures byte of `feature` to its option `option`, as a
    // vendor feature without a sheet item would be chosen.
    void SelectFeature(const std::string& devmode, const std::string& feature, int option) const {
        // The features array of devmode show is in the order of the selection bytes, so a
        // feature's index in the JSON is also its byte's index in the record. The printer is named
        // because the keywords come from its PPD.
        CommandResult shown = Psui("devmode show " + Quote(devmode) + " --printer " + queue_ + " --json", false);
        json features = json::parse(shown.out, nullptr, false)["features"];
        for (std::size_t i = 0; i < features.size(); ++i) {
            if (features[i]["feature"] != feature) continue;
            // Opened for reading and writing, the file keeps its contents; with out alone it would
            // be truncated to the one byte written.
            std::fstream f(devmode, std::ios::in | std::ios::out | std::ios::binary);
            // The selection bytes start at 0x400, one a feature: the feature at index 3 has its
            // byte at 0x403. The option isn't checked against the PPD, which lets a test store a
            // selection that doesn't exist.
            f.seekp(static_cast<std::streamoff>(0x400 + i));
            f.put(static_cast<char>(option));
            return;
        }
        ADD_FAILURE() << "no feature " << feature;
    }

    // Makes the devmode ask for a custom size (tenths of a millimetre).
    static void CustomSize(const std::string& devmode, std::int16_t width, std::int16_t length) {
        // These are bits of dmFields, which tells which members of the record count. Paper size
        // and form name are cleared because either would still name a standard paper; length and
        // width are set so that the two numbers written below are used.
        constexpr std::uint32_t kPaperSize = 0x2, kLength = 0x4, kWidth = 0x8, kFormName = 0x10000;
        std::fstream f(devmode, std::ios::in | std::ios::out | std::ios::binary);
        std::uint32_t fields = 0;
        f.seekg(72);
        f.read(reinterpret_cast<char*>(&fields), 4);
        fields = (fields & ~(kPaperSize | kFormName)) | kLength | kWidth;
        // A file stream needs a seek between reading and writing, and the read has also moved the
        // position on to 76, so this goes back to the same four bytes.
        f.seekp(72);
        f.write(reinterpret_cast<const char*>(&fields), 4);
        f.seekp(80);  // dmPaperLength, then dmPaperWidth
        // The record has the length first, at 80, and the width at 82, the reverse of this
        // function's parameters. A width of 1000 and a length of 1500 make a sheet of 100 by 150
        // mm.
        f.write(reinterpret_cast<const char*>(&length), 2);
        f.write(reinterpret_cast<const char*>(&width), 2);
    }

    // The job's number from psui print's "QUEUE-N".
    static int JobId(const std::string& printed) {
        std::smatch m;
        // The number must end the text, apart from white space, so "Office-12\n" gives 12 and
        // digits inside a queue name aren't taken for it. Output without a number gives 0, which
        // is no job, and the caller's check of job-state then fails.
        return std::regex_search(printed, m, std::regex("-([0-9]+)\\s*$")) ? std::stoi(m[1]) : 0;
    }

    // The job's attributes once it has ended, as name=value text.
    static std::map<std::string, std::string> FinishedJob(int job) {
        // Asks the server again until the job has ended, for up to 200 tries 50 ms apart, about
        // ten seconds plus the time of the requests. After that the last answer is returned as it
        // is, and without a connection the map is empty, so callers must check job-state
        // themselves.
        std::map<std::string, std::string> attributes;
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                    30000, nullptr);
        if (http == nullptr) return attributes;
        for (int tries = 0; tries < 200; ++tries) {
            ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
            const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
            // cupsDoRequest frees the request, so only the response is deleted below. A failed
            // request gives a null response, which the attribute loop and ippDelete both accept;
            // the round then counts as a job not yet ended.
            ipp_t* response = cupsDoRequest(http, request, "/");
            attributes.clear();
            for (ipp_attribute_t* a = ippFirstAttribute(response); a != nullptr; a = ippNextAttribute(response)) {
                // An attribute without a name is a separator between groups of the response and
                // holds no value.
                if (ippGetName(a) == nullptr) continue;
                char value[1024];
                // Enum values come out as their keywords, not as numbers: job-state 9 reads
                // "completed" and orientation-requested 4 reads "landscape". The comparisons in
                // this suite rely on that.
                ippAttributeString(a, value, sizeof value);
                attributes[ippGetName(a)] = value;
            }
            ippDelete(response);
            const std::string state = attributes["job-state"];
            if (state == "completed" || state == "aborted" || state == "canceled") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        httpClose(http);
        return attributes;
    }

    // Prints `devmode` (empty: the printer's own) and gives the output file's
    // text once the job has completed.
    std::string PrintAndRead(const std::string& devmode, std::map<std::string, std::string>* job = nullptr) {
        std::error_code ec;
        // The queue writes to the same file for each job, so an older job's output is removed
        // first; otherwise it could be read as this one's. The error code overload lets the first
        // print of a test pass, when there is no file yet.
        std::filesystem::remove(Output(queue_), ec);
        CommandResult printed =
            Psui("print " + queue_ + " " + Quote(Path("doc.ps").string()) + (devmode.empty() ? "" : " --devmode " + Quote(devmode)), false);
        EXPECT_EQ(printed.status, 0) << printed.out;
        // The output is read after this wait, since psui print returns once the job is queued,
        // before the filters have written the file.
        std::map<std::string, std::string> attributes = FinishedJob(JobId(printed.out));
        EXPECT_EQ(attributes["job-state"], "completed") << printed.out;
        if (job != nullptr) *job = attributes;
        return PrivateCupsd::ReadFile(Output(queue_));
    }

    // Gives the sections in the order they appear, repeats included, as keyword and option:
    // "%%BeginFeature: *Duplex DuplexNoTumble" becomes "Duplex DuplexNoTumble". Each search starts
    // where the last match ended.
    static std::vector<std::string> FeatureLines(const std::string& text) {
        std::vector<std::string> lines;
        std::smatch m;
        for (auto it = text.cbegin();
             std::regex_search(it, text.cend(), m, std::regex("%%BeginFeature: \\*([^ \r\n]+) ([^\r\n]*)"));
             it = m.suffix().first)
            lines.push_back(m[1].str() + " " + m[2].str());
        return lines;
    }

    static bool HasFeature(const std::string& text, const std::string& line) {
        for (const std::string& l : FeatureLines(text))
            if (l == line) return true;
        return false;
    }

    static PrivateCupsd* server_;
    static std::string skip_;
    psui::test::TempDir dir_;
    std::string queue_;
    // Mutable so that Devmode can count its files while staying const like the other helpers.
    mutable int devmodes_ = 0;
};

PrivateCupsd* CupsPrinting::server_ = nullptr;
std::string CupsPrinting::skip_;

TEST_F(CupsPrinting, EachMappedSettingReachesTheJob) {
    AddDemo("-o Option1=True");  // the duplex unit installed, so duplex may be chosen
    struct Case {
        const char* assignments;
        const char* feature;    // a %%BeginFeature line the output must have, or ""
        const char* attribute;  // a job attribute NAME=VALUE, or ""
    };
    const Case cases[] = {
        {"\"Paper Size=A4\"", "", "PageSize=A4"},
        {"\"Paper Source=Tray 2\"", "InputSlot Tray2", ""},
        {"\"Paper Source=Manual Feed\"", "ManualFeed True", ""},
        {"\"Duplex=Long Side\"", "Duplex DuplexNoTumble", ""},
        {"Resolution=1200", "Resolution 1200dpi", ""},
        {"\"Media Type=Glossy Paper\"", "MediaType Glossy", ""},
        {"\" Advanced Stapling=Two Staples, Left\"", "AdvStaple DualLeft", ""},
        {"\"Copy Count=3\"", "", "copies=3"},
        {"Orientation=Landscape", "", "orientation-requested=landscape"},
        {"\"Orientation=Rotated Landscape\"", "", "orientation-requested=reverse-landscape"},
        {"\"Multiple Image Settings=N-up\" \"Number of Columns=2\"", "", "number-up=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments);
        std::map<std::string, std::string> job;
        // Each case starts from a new devmode with just its own assignments, so one case's setting
        // can't carry over into the next. The conflict check is on, which is why the duplex unit
        // had to be installed first.
        const std::string out = PrintAndRead(Devmode(c.assignments), &job);
        if (*c.feature) {
            EXPECT_TRUE(HasFeature(out, c.feature)) << out.substr(0, 4000);
        }
        if (*c.attribute) {
            const std::string a = c.attribute;
            const std::size_t eq = a.find('=');
            // Split at the first equals sign: "copies=3" compares the job's copies with "3". An
            // attribute the job lacks reads as empty text and fails the comparison.
            EXPECT_EQ(job[a.substr(0, eq)], a.substr(eq + 1));
        }
    }
    // A vendor feature, chosen by its selection byte.
    const std::string dm = Devmode("\"Copy Count=1\"");
    SelectFeature(dm, "ColorModel", 1);
    EXPECT_TRUE(HasFeature(PrintAndRead(dm), "ColorModel Gray"));
}

TEST_F(CupsPrinting, CorpusPrinterFeatureSectionsAgreeWithTheDevmode) {
    const std::filesystem::path ppd = psui::test::CorpusDir() / "Lexmark_C930.ppd";
    if (!std::filesystem::exists(ppd)) GTEST_SKIP() << "corpus absent: " << ppd;
    MakeQueue(queue_, ppd);
    ASSERT_EQ(Psui("printer add --cups " + queue_).status, 0);
    const std::string dm = Path("default.dm").string();
    ASSERT_EQ(Psui("devmode default " + queue_ + " -o " + Quote(dm)).status, 0);
    const std::string out = PrintAndRead(dm);
    json shown = json::parse(Psui("devmode show " + Quote(dm) + " --printer " + queue_ + " --json", false).out);
    // Keyword to option, for the entries where both are text; a selection that can't be named so
    // is left out and not compared.
    std::map<std::string, std::string> chosen;
    for (const json& f : shown["features"])
        if (f["feature"].is_string() && f["option"].is_string()) chosen[f["feature"]] = f["option"];
    // The features that public fields or the sheet's own fields express are
    // decided by those (psui devmode show names the stored selection bytes).
    for (const char* decided : {"PageSize", "PageRegion", "InputSlot", "ManualFeed", "Duplex", "Collate", "Resolution",
                                "OutputBin", "MediaType", "AdvStaple", "Jog", "TraySwitch", "MiserMode"})
        chosen.erase(decided);
    int compared = 0;
    for (const std::string& line : FeatureLines(out)) {
        const std::string keyword = line.substr(0, line.find(' '));
        auto it = chosen.find(keyword);
        // Sections for features the devmode doesn't decide, or that were erased above, are passed
        // over.
        if (it == chosen.end()) continue;
        EXPECT_EQ(line, keyword + " " + it->second);
        ++compared;
    }
    // Without a minimum the test would pass on output with no comparable section at all, since the
    // loop would then check nothing.
    EXPECT_GE(compared, 3) << out.substr(0, 3000);
}

TEST_F(CupsPrinting, ConflictsRefusalsAndDryRun) {
    AddDemo();
    const std::string doc = Quote(Path("doc.ps").string());
    // Long-edge duplex without the duplex unit: kept in the devmode with
    // --ignore, refused by print unless --ignore.
    const std::string conflicting = Path("conflict.dm").string();
    ASSERT_EQ(Psui("devmode set " + queue_ + " --ignore -o " + Quote(conflicting) + " \"Duplex=Long Side\"").status, 0);
    CommandResult refused = Psui("print " + queue_ + " " + doc + " --devmode " + Quote(conflicting));
    // Exit code 2 stands for a job turned down or cancelled, apart from 1 for an error such as an
    // unknown queue.
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_NE(refused.out.find("Duplex=DuplexNoTumble conflicts with Option1=False (an installed option)"),
              std::string::npos)
        << refused.out;
    EXPECT_FALSE(std::filesystem::exists(Output(queue_)));
    CommandResult ignored = Psui("print " + queue_ + " " + doc + " --devmode " + Quote(conflicting) + " --ignore", false);
    EXPECT_EQ(ignored.status, 0) << ignored.out;
    EXPECT_EQ(FinishedJob(JobId(ignored.out))["job-state"], "completed");

    // The dry run: one option a line, the settings CUPS has no option for,
    // and a selection this PPD doesn't have.
    const std::string dm = Devmode("\"Paper Size=A4\" Scaling=50");
    // Selection 9 isn't among this feature's options. It must be reported as dropped, and the
    // check after the loop makes sure no EdgeEnhance option is passed along with the report.
    SelectFeature(dm, "EdgeEnhance", 9);
    CommandResult dry = Psui("print " + queue_ + " " + doc + " --devmode " + Quote(dm) + " --dry-run", false);
    EXPECT_EQ(dry.status, 0);
    // The dry run prints IPP values as the numbers sent: orientation-requested is 3 for portrait
    // and 4 for landscape, where a finished job's attributes show the keyword.
    for (const char* line : {"PageSize=A4\n", "copies=1\n", "orientation-requested=3\n", "ColorModel=CMYK\n",
                             "not passed: scale 50%: no CUPS option for PostScript\n",
                             "dropped: EdgeEnhance: selection 9 is no option of this PPD"})
        EXPECT_NE(dry.out.find(line), std::string::npos) << line << "\n" << dry.out;
    EXPECT_EQ(dry.out.find("EdgeEnhance="), std::string::npos) << dry.out;
    // The rest of the table: n-up with its page order, mirror, collate, and
    // a custom size (the demo PPD allows them).
    const std::string more = Devmode(
        "\"Multiple Image Settings=N-up\" \"Number of Columns=2\" \"N-Up (Page Order Control)=Down Right\" "
        "\"Mirrored Output=Yes\" \"Copy Count=2\" Collate=on \"Toner Saver Mode=On\" \"Jog Output=On\"");
    CustomSize(more, 1000, 1500);
    CommandResult rest = Psui("print " + queue_ + " " + doc + " --devmode " + Quote(more) + " --dry-run", false);
    // The search is case-sensitive, so "collate=true" (the CUPS option) and "Collate=True" (the
    // PPD's own) are two separate expectations. Down Right becomes tblr, top to bottom and then
    // left to right, and the 1000 by 1500 tenths become Custom.100x150mm.
    for (const char* line : {"PageSize=Custom.100x150mm\n", "number-up=2\n", "number-up-layout=tblr\n", "mirror=true\n",
                             "copies=2\n", "collate=true\n", "Collate=True\n", "MiserMode=On\n", "TraySwitch=Off\n",
                             "not passed: jog output On: the PPD's Jog has no such option"})
        EXPECT_NE(rest.out.find(line), std::string::npos) << line << "\n" << rest.out;
    // A record of an older generation prints with its public settings.
    const std::string old = Path("old.dm").string();
    ASSERT_EQ(Psui("devmode convert " +
                   Quote(Devmode("\"Paper Size=A4\" \"Paper Source=Tray 2\" Resolution=1200 Orientation=Landscape")) +
                   " --to 188 -o " + Quote(old))
                  .status,
              0);
    CommandResult fromOld = Psui("print " + queue_ + " " + doc + " --devmode " + Quote(old) + " --dry-run", false);
    for (const char* line : {"PageSize=A4\n", "InputSlot=Tray2\n", "Resolution=1200dpi\n", "orientation-requested=4\n"})
        EXPECT_NE(fromOld.out.find(line), std::string::npos) << line << "\n" << fromOld.out;
    json asJson = json::parse(Psui("print " + queue_ + " " + doc + " --devmode " + Quote(dm) + " --dry-run --json", false).out);
    EXPECT_EQ(asJson["queue"], queue_);
    // The JSON has the same content as the text: options as name and value in order, with the page
    // size first, and the reasons without their "not passed: " prefix.
    EXPECT_EQ(asJson["options"][0], json({{"name", "PageSize"}, {"value", "A4"}}));
    EXPECT_NE(std::find(asJson["notPassed"].begin(), asJson["notPassed"].end(), "scale 50%: no CUPS option for PostScript"),
              asJson["notPassed"].end())
        << asJson.dump();

    // The job check: A4 asked from Tray 2, which holds Letter only.
    ASSERT_EQ(Psui("sheet printer " + queue_ + " --script " +
                   Quote(WriteFile("tray.txt", "select \"Tray 2\" Letter\npress ok\n")))
                  .status,
              0);
    // Devmode expects devmode set to succeed, so the record itself may ask for this pairing; it is
    // print that compares it with the tray assignment stored for the printer.
    CommandResult notLoaded =
        Psui("print " + queue_ + " " + doc + " --devmode " + Quote(Devmode("\"Paper Size=A4\" \"Paper Source=Tray 2\"")));
    EXPECT_EQ(notLoaded.status, 2) << notLoaded.out;
    EXPECT_NE(notLoaded.out.find("the job is refused: A4 not loaded in tray Tray 2"), std::string::npos) << notLoaded.out;
}

TEST_F(CupsPrinting, SheetOkPrintsAndCancelDoesNot) {
    AddDemo();
    const std::string doc = Quote(Path("doc.ps").string());
    CommandResult ok = Psui("print " + queue_ + " " + doc + " --sheet --script " +
                                Quote(WriteFile("ok.txt", "select \"Paper Source\" \"Tray 2\"\npress ok\n")),
                            false);
    ASSERT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(FinishedJob(JobId(ok.out))["job-state"], "completed");
    EXPECT_TRUE(HasFeature(PrivateCupsd::ReadFile(Output(queue_)), "InputSlot Tray2"));
    // The accepted job left its output here. With it gone, a file found after the cancelled run
    // could only come from a job that should not have been sent.
    std::filesystem::remove(Output(queue_));
    CommandResult cancel =
        Psui("print " + queue_ + " " + doc + " --sheet --script " + Quote(WriteFile("cancel.txt", "press cancel\n")));
    EXPECT_EQ(cancel.status, 2) << cancel.out;
    EXPECT_NE(cancel.out.find("cancelled; nothing printed"), std::string::npos) << cancel.out;
    // There is no job to wait for when nothing was sent, so a short pause gives one sent by
    // mistake time to write its output before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(Output(queue_)));
}

TEST_F(CupsPrinting, InstalledOptionsFollowTheQueue) {
    AddDemo("-o EnvFeeder=True");
    // The printer-sticky selections start from the queue's defaults.
    EXPECT_NE(Psui("sheet printer " + queue_ + " --list").out.find("Envelope Feeder: Installed"), std::string::npos);
    EXPECT_NE(Psui("printer show " + queue_).out.find("CUPS queue: " + queue_), std::string::npos);
    EXPECT_EQ(json::parse(Psui("printer list --json", false).out)[0]["cupsQueue"], queue_);

    // Apply on the printer sheet sets the changed option on the queue.
    CommandResult applied = Psui("sheet printer " + queue_ + " --script " +
                                 Quote(WriteFile("duplex.txt", "select \"Duplex Unit\" Installed\npress ok\n")));
    ASSERT_EQ(applied.status, 0) << applied.out;
    EXPECT_NE(applied.out.find("CUPS queue " + queue_ + ": set Option1=True"), std::string::npos) << applied.out;
    // The scheduler keeps a queue's option defaults in its copy of the PPD, as *Default lines.
    // EnvFeeder is checked too, since setting Option1 must leave the option set earlier as it was.
    const std::string serverPpd = PrivateCupsd::ReadFile(server_->ServerPpd(queue_));
    EXPECT_NE(serverPpd.find("*DefaultOption1: True"), std::string::npos);
    EXPECT_NE(serverPpd.find("*DefaultEnvFeeder: True"), std::string::npos);
    EXPECT_NE(Psui("printer push " + queue_).out.find("already agree"), std::string::npos);

    // A change made on the server is picked up by printer refresh.
    ASSERT_EQ(RunCommand("lpadmin -p " + queue_ + " -o EnvFeeder=False 2>&1").status, 0);
    CommandResult refreshed = Psui("printer refresh " + queue_);
    EXPECT_EQ(refreshed.status, 0) << refreshed.out;
    EXPECT_NE(refreshed.out.find("changed on the server; stored again"), std::string::npos) << refreshed.out;
    EXPECT_NE(Psui("sheet printer " + queue_ + " --list").out.find("Envelope Feeder: Not Installed"), std::string::npos);
    // The first refresh stored the server's state, so a second one has nothing left to take over.
    EXPECT_NE(Psui("printer refresh " + queue_).out.find("is unchanged"), std::string::npos);
}

// A user who may not change the queue (not in the server's system group):
// the psui store, which is the user's own, still takes the sheet's Apply.
TEST_F(CupsPrinting, AQueueThatRefusesChangesKeepsTheStoreUpdated) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to act as the user nobody";
    MakeQueue(queue_, psui::test::SamplePpd());
    // The other user has to pass through this directory to reach the store and the script, which a
    // private temporary directory wouldn't allow.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    const std::filesystem::path store = dir_.path() / "nobody";
    std::filesystem::create_directory(store);
    ASSERT_EQ(chown(store.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string script = WriteFile("tray3.txt", "select \"Lower Tray (Tray 3)\" Installed\npress ok\n");
    // setsid: no terminal to ask a password on.
    auto asNobody = [&](const std::string& args) {
        // With -w, setsid waits and passes on the command's exit code, which the checks below
        // need. Clearing the supplementary groups matters because root's would otherwise stay with
        // the process and could still grant access to the queue.
        return RunCommand("setsid -w setpriv --reuid=nobody --regid=" + std::to_string(nobody->pw_gid) +
                          " --clear-groups " + std::string(PSUI_BINARY_DIR) + "/cli/psui --spool " +
                          Quote(store.string()) + " " + args + " </dev/null 2>&1");
    };
    ASSERT_EQ(asNobody("printer add --cups " + queue_).status, 0);
    CommandResult applied = asNobody("sheet printer " + queue_ + " --script " + Quote(script));
    // The refusal is reported but isn't an error here, because the sheet's own work, updating the
    // store, succeeded. The push below has no other work than the queue, so the same refusal makes
    // it exit with 1.
    EXPECT_EQ(applied.status, 0) << applied.out;
    EXPECT_NE(applied.out.find("CUPS queue " + queue_ + " refused the installed options: "), std::string::npos)
        << applied.out;
    EXPECT_NE(asNobody("sheet printer " + queue_ + " --list").out.find("Lower Tray (Tray 3): Installed"),
              std::string::npos);
    EXPECT_NE(PrivateCupsd::ReadFile(server_->ServerPpd(queue_)).find("*DefaultOption2: False"), std::string::npos);
    CommandResult pushed = asNobody("printer push " + queue_);
    EXPECT_EQ(pushed.status, 1);
    EXPECT_NE(pushed.out.find("refused the installed options"), std::string::npos) << pushed.out;
}

TEST_F(CupsPrinting, ErrorsAreOneLineAndChangeNothing) {
    // Without -P the queue gets no PPD, which makes it the raw queue of the second case.
    RunCommand("lpadmin -p " + queue_ + "_raw -E -v file://" + Output(queue_ + "_raw").string() + " 2>&1");
    MakeQueue(queue_ + "_bad", psui::test::SamplePpd());
    // The server's copy damaged behind its back: the module's reader refuses it.
    std::ofstream(server_->ServerPpd(queue_ + "_bad"), std::ios::trunc)
        << "*PPD-Adobe: \"4.3\"\n*" << std::string(50, 'K') << ": \"x\"\n";
    AddDemo();
    // Rejecting starts after the printer was added, so the queue can still be read and its PPD is
    // good; a job is what it turns away, as the last case expects.
    ASSERT_EQ(RunCommand("cupsreject " + queue_ + " 2>&1").status, 0);
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"printer add X --cups nosuchqueue", "no queue \"nosuchqueue\""},
        {"printer add --cups " + queue_ + "_raw", "has no PPD (a raw or driverless queue)"},
        {"printer add --cups " + queue_ + "_bad", "cannot be loaded: line 2: keyword longer than 40 bytes"},
        {"printer add --cups 'a b'", "is not a CUPS queue name"},
        {"print " + queue_ + " " + Quote(Path("missing.ps").string()), "missing.ps: cannot read it: No such file"},
        {"print " + queue_ + " " + Quote(Path("doc.ps").string()), "refused the job: "},
    };
    for (const Case& c : cases) {
        CommandResult r = Psui(c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        // psui's stderr is part of this output, so exactly one line break means one message and
        // nothing else beside it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    // Spelled out rather than run through Psui, because the variable must stand before the
    // program's name. It points this one command at a socket that doesn't exist and leaves the
    // private server's setting alone for the rest.
    CommandResult unreachable = RunCommand("CUPS_SERVER=" + (server_->dir() / "none.sock").string() + " " +
                                           std::string(PSUI_BINARY_DIR) + "/cli/psui --spool " +
                                           Quote((dir_.path() / "spool").string()) + " printer add --cups Q 2>&1");
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_NE(unreachable.out.find("cannot reach the CUPS server at " + (server_->dir() / "none.sock").string()),
              std::string::npos)
        << unreachable.out;
    // Only the printer added before the failures is in the store.
    json listed = json::parse(Psui("printer list --json", false).out);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["pPrinterName"], queue_);
}

}  // namespace

namespace {

// The README shows the mapping table exactly as the command has it.
TEST(CupsMapping, ReadmeShowsTheTable) {
    // A plain test outside the fixture, as printing the table needs no scheduler, queue or store.
    CommandResult table = RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui print --mapping");
    // This must stop the test: a command that failed without output would give an empty string,
    // which is found in any text.
    ASSERT_EQ(table.status, 0);
    EXPECT_NE(PrivateCupsd::ReadFile(psui::test::SourceDir() / "README.md").find(table.out), std::string::npos)
        << table.out;
}

}  // namespace
