// psui sheet document and psui devmode set as a user runs them on the demo
// printer: the listed item tree, scripted runs and their exit codes (0 OK,
// 2 Cancel or a refused conflict, 1 an error), and what lands in OUT.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

// Runs the psui binary in a shell against a spool store of the test's own and judges it by exit
// status, printed text and the devmode files it leaves. SetUp adds the Demo printer from the test
// process, and the commands then find it through --spool, so the store must be filled before the
// first command. Scripts and devmodes travel as files in the temporary directory. Written records
// are mostly read back through psui devmode show, so those checks cover writing and decoding
// together.
class SheetCommands : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no command runs against a store
    // without its printer.
    void SetUp() override {
        psui::platform::spooler::SelectStore(store());
        auto status = psui::platform::spooler::AddPrinter({"Demo", "", psui::test::SamplePpd(), {}});
        ASSERT_TRUE(status.ok()) << status.message;
    }

    std::filesystem::path store() const { return dir_.path() / "spool"; }
    std::string File(const char* name) const { return (dir_.path() / name).string(); }

    // The command with its standard error folded in when asked.
    psui::test::CommandResult Psui(const std::string& args, bool withErrors = false) const {
        // args goes to the shell unquoted, so callers quote their own names and paths and may add
        // a redirection such as the standard input one below. Errors are dropped by default
        // because callers parse the output as JSON.
        return psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + store().string() + "' " +
                                     args + (withErrors ? " 2>&1" : " 2>/dev/null"));
    }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before psui opens it. A second call with the same name replaces the earlier script.
    std::string Script(const char* name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }

    json Decoded(const std::string& path) const {
        psui::test::CommandResult shown = Psui("devmode show --json '" + path + "'");
        EXPECT_EQ(shown.status, 0);
        // With exceptions turned off, text that is not JSON gives a discarded value instead of
        // throwing here.
        return json::parse(shown.out, nullptr, false);
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's store or files.
    psui::test::TempDir dir_;
};

// A missing file counts as 0 bytes. The callers expect sizes above zero, so a file that was never
// written fails the comparison.
std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

TEST_F(SheetCommands, ListShowsTheTreeWithSelectionsAndWhatRulesChoicesOut) {
    psui::test::CommandResult listed = Psui("sheet document Demo --list -o '" + File("never.dm") + "'");
    ASSERT_EQ(listed.status, 0) << listed.out;
    // Each text is searched for on its own, so the order of the lines is not checked, but the
    // spaces and line ends inside the texts are.
    for (const char* line : {
             "Demo Properties (document page set)\n",
             "#1 Paper Source: Automatically Select\n",
             "  * Automatically Select\n",
             "    Envelope Feeder  (ruled out by Envelope Feeder: Not Installed)\n",
             "#2 Copy Count: 1  (1 to 999)  [ ] Collate\n",
             "    Long Side  (ruled out by Duplex Unit: Not Installed)\n",
             "#8 Printer Features:\n",
             "  #11 Media Type: Plain Paper\n",
         })
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << "in:\n" << listed.out;
    EXPECT_FALSE(std::filesystem::exists(File("never.dm"))) << "a listing closes the sheet with Cancel";

    struct Case {
        const char* args;
        const char* pageSet;
        bool permission;
    } cases[] = {
        {"", "document", true}, {" --advanced", "advanced", true}, {" --no-permission", "document", false}};
    for (const Case& c : cases) {
        psui::test::CommandResult run = Psui(std::string("sheet document Demo --list --json") + c.args);
        ASSERT_EQ(run.status, 0) << c.args;
        json view = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(view.is_discarded()) << run.out;
        EXPECT_EQ(view["pageSet"], c.pageSet) << c.args;
        EXPECT_EQ(view["permission"], c.permission) << c.args;
        // Items and choices are taken by position: entry 1 is the item the text listing numbers
        // #1, and choice 4 must be one that is ruled out. Reordering the sample printer's sources
        // would break this.
        const json& slot = view["items"][1];
        EXPECT_EQ(slot["name"], "Paper Source");
        EXPECT_TRUE(slot["choices"][4].contains("lParam")) << "a ruled-out choice carries its cause";
    }
}

TEST_F(SheetCommands, ScriptOutcomesAndOut) {
    const std::string out = File("out.dm");
    // There is no press line here, so each case can add its own ending. The final line break is
    // needed for that appended line to start afresh.
    const std::string change = "set \"Copy Count\" 3\ncheck \"Copy Count\" on\nselect \"Paper Size\" A4\n";
    struct Case {
        const char* what;
        std::string script;
        int status;
        bool written;
    } cases[] = {
        {"OK", change + "press ok\n", 0, true},
        {"Cancel", change + "press cancel\n", 2, false},
        {"the end of the script cancels", change, 2, false},
        {"a conflict snapped back, then OK", "answer Cancel\nselect \"Paper Source\" \"Tray 3\"\npress ok\n", 0, true},
        {"an unknown item", "select Nonsense 1\npress ok\n", 1, false},
        {"a dialog without an answer", "select \"Paper Source\" \"Tray 3\"\npress ok\n", 1, false},
        {"a syntax error", "select \"Paper Size\n", 1, false},
        {"a refused action", "set \"Copy Count\" 0\npress ok\n", 1, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(out);
        // These 6 bytes let the size alone tell the outcomes apart: 1088 is a written record, 6 is
        // an untouched file and 0 is a file that has gone.
        std::ofstream(out) << "before";
        psui::test::CommandResult run =
            Psui("sheet document Demo --script '" + Script("s.txt", c.script) + "' -o '" + out + "'");
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out;
        EXPECT_EQ(SizeOf(out), c.written ? 1088u : 6u) << c.what << ": OUT is written on OK only";
    }

    // From standard input, as JSON lines; the first run's OUT again.
    psui::test::CommandResult json_run = Psui("sheet document Demo --script - --json -o '" + out + "' < '" +
                                             Script("ok.txt", change + "press ok\n") + "'");
    ASSERT_EQ(json_run.status, 0);
    // The search from the end finds the start of the final JSON line only while that object holds
    // no nested object, since an inner brace would be found first.
    std::string last = json_run.out.substr(json_run.out.rfind('{'));
    EXPECT_EQ(json::parse(last)["result"], "ok");
    json decoded = Decoded(out);
    EXPECT_EQ(decoded["public"]["dmCopies"], 3);
    EXPECT_EQ(decoded["public"]["dmCollate"], 1);
    EXPECT_EQ(decoded["public"]["dmFormName"], "A4");

    // An older application's devmode comes back in its own generation.
    ASSERT_EQ(Psui("devmode convert '" + out + "' --to 212 -o '" + File("old.dm") + "'").status, 0);
    ASSERT_EQ(Psui("sheet document Demo --devmode '" + File("old.dm") + "' --script '" +
                   Script("land.txt", "select Orientation Landscape\npress ok\n") + "' -o '" + File("new.dm") + "'")
                  .status,
              0);
    // Only the public part differs between generations: 212 + 868 = 1080 here, against 220 + 868 =
    // 1088 for the records written above.
    EXPECT_EQ(SizeOf(File("new.dm")), 212u + 868u);
    json fromOld = Decoded(File("new.dm"));
    // 2 is the landscape value of dmOrientation; portrait is 1.
    EXPECT_EQ(fromOld["public"]["dmOrientation"], 2);
    EXPECT_EQ(fromOld["public"]["dmCopies"], 3) << "the input's settings were kept";
}

// A devmode whose public size is no generation's is refused, not taken in
// and written back cut to that size; OUT keeps what it held.
TEST_F(SheetCommands, AnInputOfNoKnownGenerationIsRefused) {
    ASSERT_EQ(Psui("devmode default Demo -o '" + File("in.dm") + "'").status, 0);
    std::ifstream in(File("in.dm"), std::ios::binary);
    // Stream buffer iterators copy every byte, including those that formatted input would skip as
    // white space. The braces also keep this line from being read as a function declaration.
    const std::string good(std::istreambuf_iterator<char>(in), {});
    for (unsigned size : {72u, 100u, 187u, 219u}) {
        SCOPED_TRACE(size);
        std::string bytes = good;
        // The field is little-endian: 219 is stored as DB then 00. Only these two bytes change and
        // the file keeps its full length, so the refusal comes from the stated size and not from a
        // short file.
        bytes[68] = static_cast<char>(size & 0xFF);  // dmSize
        bytes[69] = static_cast<char>(size >> 8);
        std::ofstream(File("odd.dm"), std::ios::binary) << bytes;
        std::ofstream(File("out.dm")) << "before";
        psui::test::CommandResult run = Psui("sheet document Demo --devmode '" + File("odd.dm") + "' --script '" +
                                                 Script("ok.txt", "press ok\n") + "' -o '" + File("out.dm") + "'",
                                             true);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("dmSize " + std::to_string(size) + " is no known generation's"), std::string::npos)
            << run.out;
        EXPECT_EQ(SizeOf(File("out.dm")), 6u);
    }
}

// Choosing a form writes its size beside its name: A4 after Letter is not
// left with Letter's width and length.
TEST_F(SheetCommands, TheChosenFormsSizeIsInTheRecord) {
    const std::string out = File("out.dm");
    // Sizes are in tenths of a millimetre: A4 is 210 by 297 mm, giving 2100 and 2970, and Legal is
    // 8.5 by 14 inches, or 215.9 by 355.6 mm, giving 2159 and 3556.
    for (const auto& [paper, width, length] : {std::tuple{"A4", 2100, 2970}, std::tuple{"Legal", 2159, 3556}}) {
        SCOPED_TRACE(paper);
        ASSERT_EQ(Psui("sheet document Demo --script '" +
                       Script("s.txt", std::string("select \"Paper Size\" ") + paper + "\npress ok\n") + "' -o '" +
                       out + "'")
                      .status,
                  0);
        json decoded = Decoded(out);
        EXPECT_EQ(decoded["public"]["dmFormName"], paper);
        EXPECT_EQ(decoded["public"]["dmPaperWidth"], width);
        EXPECT_EQ(decoded["public"]["dmPaperLength"], length);
    }
}

TEST_F(SheetCommands, DevmodeSetChangesNamedItemsAndRefusesConflicts) {
    // The three Tray 3 rows ask for the same conflicting choice. Alone it is refused with status
    // 2, --resolve stores another source (15), and --ignore stores the requested one (258) despite
    // the conflict.
    struct Case {
        const char* args;
        int status;
        // Null in the rows that fail, which is fine only because the loop leaves those rows before
        // using it.
        const char* field;  // checked in the written record when status is 0
        json value;
        const char* said;   // in the command's output or error line
    } cases[] = {
        {"\"Copy Count=3\" Collate=on", 0, "dmCollate", 1, ""},
        {"\"Paper Size=A4\" \"Duplex=None\"", 0, "dmPaperSize", 9, ""},
        {"\"Paper Source=Tray 3\"", 2, nullptr, nullptr,
         "Paper Source=Tray 3 conflicts with Lower Tray (Tray 3): Not Installed"},
        {"\"Paper Source=Tray 3\" --resolve", 0, "dmDefaultSource", 15, "resolved"},
        {"\"Paper Source=Tray 3\" --ignore", 0, "dmDefaultSource", 258, "ignored"},
        {"\"Duplex=Long Side\"", 2, nullptr, nullptr, "Duplex=Long Side conflicts with Duplex Unit: Not Installed"},
        {"\"Paper Sorce=Tray 3\"", 1, nullptr, nullptr, "no item \"Paper Sorce\""},
        {"\"Paper Size=A9\"", 1, nullptr, nullptr, "has no choice \"A9\""},
        {"Copies", 1, nullptr, nullptr, "give ITEM=CHOICE"},
        {"\"Copy Count=3\" --resolve --ignore", 1, nullptr, nullptr, ""},
    };
    const std::string out = File("set.dm");
    for (const Case& c : cases) {
        // Removing the file first means that one found afterwards was written by this run, so a
        // failing row can be checked by its absence.
        std::filesystem::remove(out);
        psui::test::CommandResult run = Psui(std::string("devmode set Demo -o '") + out + "' " + c.args, true);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << c.args << "\n" << run.out;
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
            continue;
        }
        EXPECT_EQ(Decoded(out)["public"][c.field], c.value) << c.args;
    }
}

}  // namespace
