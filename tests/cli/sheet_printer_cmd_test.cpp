// psui sheet printer as a user runs it on the demo printer: the listed tree,
// a scripted OK whose settings psui printer show then decodes, Cancel, a
// read-only sheet refusing a change, and the usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

// Drives the printer property sheet through the psui binary and checks what it leaves in the spool
// store. SetUp puts Demo into a store in the test's own directory, and the commands then work on
// that store. Since the sheet has no output file, results are read back with a second command:
// Decoded runs printer show and picks one printer data value by name. A null from it is the sign
// that nothing was stored.
class PrinterSheetCommand : public ::testing::Test {
protected:
    void SetUp() override {
        psui::platform::spooler::SelectStore(store());
        auto status = psui::platform::spooler::AddPrinter({"Demo", "", psui::test::SamplePpd(), {}});
        ASSERT_TRUE(status.ok()) << status.message;
    }

    std::filesystem::path store() const { return dir_.path() / "spool"; }

    psui::test::CommandResult Psui(const std::string& args, bool withErrors = false) const {
        // Redirections apply to the command as a whole because they follow args. Callers that
        // parse JSON leave withErrors off, so messages can't mix with it.
        return psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + store().string() + "' " +
                                     args + (withErrors ? " 2>&1" : " 2>/dev/null"));
    }

    std::string Script(const std::string& name, const std::string& text) const {
        const auto path = dir_.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The decoded printer data value `name` from psui printer show --json; null when absent.
    json Decoded(const std::string& name) const {
        psui::test::CommandResult shown = Psui("printer show Demo --json");
        EXPECT_EQ(shown.status, 0);
        json printer = json::parse(shown.out, nullptr, false);
        // The first value with exactly this name wins. If the printer has no printerData at all,
        // the loop runs zero times and the result is null, the same as for a name that isn't
        // there.
        for (const json& value : printer["printerData"])
            if (value["name"] == name) return value["decoded"];
        return nullptr;
    }

    psui::test::TempDir dir_;
};

// The caption names the printer whatever the user may do with it.
TEST_F(PrinterSheetCommand, CaptionNamesThePrinter) {
    for (const char* args : {"", " --no-permission"}) {
        SCOPED_TRACE(args);
        const json view = json::parse(Psui(std::string("sheet printer Demo --list --json") + args).out);
        EXPECT_EQ(view["caption"], "Demo Properties");
    }
}

TEST_F(PrinterSheetCommand, ListShowsTheItemTree) {
    psui::test::CommandResult listed = Psui("sheet printer Demo --list");
    ASSERT_EQ(listed.status, 0) << listed.out;
    // The last two fragments are separate strings, so the number shown before Installed Memory
    // isn't pinned down. The Tray 3 fragment has no newline, so more text may follow on that line.
    for (const char* line : {"#0 Available Postscript Memory: 8192KB  (100 to 32767)\n", "#1 Form To Tray Assignment:\n",
                             "  #4 Tray 3: No Assignment", "PostScript Timeout Values:\n", "Installable Options:\n",
                             "  #", " Installed Memory: 256 MB\n"})
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\n" << listed.out;

    psui::test::CommandResult asJson = Psui("sheet printer Demo --list --json");
    ASSERT_EQ(asJson.status, 0);
    json view = json::parse(asJson.out, nullptr, false);
    // Bad JSON arrives as a discarded value, and indexing that would throw, so the test stops here
    // first.
    ASSERT_FALSE(view.is_discarded());
    EXPECT_EQ(view["items"][0]["name"], "Available Postscript Memory");
}

TEST_F(PrinterSheetCommand, OkStoresWhatPrinterShowDecodes) {
    psui::test::CommandResult run = Psui("sheet printer Demo --script '" +
                                         Script("ok.txt", "set \"Job Timeout\" 90\nselect \"Tray 2\" A4\npress ok\n") + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("result ok"), std::string::npos) << run.out;
    // If the sheet stored nothing, this is null and the lookup below throws, which also fails the
    // test.
    const json record = Decoded("PrinterData");
    EXPECT_EQ(record["dwJobTimeout"], 90) << record.dump();
    const json table = Decoded("TrayFormTable");
    bool found = false;
    // An entry for Tray 2 counts when it has both the chosen form and the default mark. If the
    // table lacks the tray, found stays false and the dump shows what was there.
    for (const json& entry : table["entries"])
        if (entry["tray"] == "Tray 2") found = entry["form"] == "A4" && entry["defaultTray"] == true;
    EXPECT_TRUE(found) << table.dump();
}

TEST_F(PrinterSheetCommand, CancelReadOnlyAndUsageErrors) {
    psui::test::CommandResult cancelled =
        Psui("sheet printer Demo --script '" + Script("cancel.txt", "set \"Job Timeout\" 90\npress cancel\n") + "'");
    EXPECT_EQ(cancelled.status, 2) << cancelled.out;
    // The printer has no such record before the sheet runs, so a value here could only come from
    // the cancelled edit.
    EXPECT_TRUE(Decoded("PrinterData").is_null()) << "Cancel stores no record";

    // These runs end in 1, unlike the 2 of Cancel: a change on a read-only sheet, an unknown
    // printer, two options that can't be combined, and a script line that doesn't parse.
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {"sheet printer Demo --no-permission --script '" + Script("readonly.txt", "select \"Duplex Unit\" Installed\npress ok\n") + "'",
         "the sheet is read-only"},
        {"sheet printer Nobody --list", "printer Nobody: no such printer"},
        {"sheet printer Demo --list --script -", "excludes"},
        {"sheet printer Demo --script '" + Script("bad.txt", "press sideways\n") + "'", "line 1"},
    };
    for (const Case& c : cases) {
        // The expected text is an error message, so standard error is merged into the searched
        // output.
        psui::test::CommandResult r = Psui(c.args, true);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // Checked once after the loop, so it covers the four failed runs together.
    EXPECT_TRUE(Decoded("PrinterData").is_null()) << "nothing stored by a read-only sheet";
}

// OK with the store's disk full: every write of the store's log fails as a
// full disk does. The sheet says the settings were not saved and does not end
// as applied; what was stored stays.
TEST_F(PrinterSheetCommand, OkOnAFullDiskFailsAndStoresNothing) {
    if (psui::test::RunCommand("command -v strace >/dev/null 2>&1").status != 0) GTEST_SKIP() << "no strace";
    // A first sheet stores what opening one stores, so that the next writes only on OK.
    ASSERT_EQ(Psui("sheet printer Demo --script '" + Script("c.txt", "press cancel\n") + "'").status, 2);
    const std::string wal = (store() / "spool.db-wal").string();
    const std::string ok = Script("ok.txt", "set \"Job Timeout\" 90\npress ok\n");
    psui::test::CommandResult run = psui::test::RunCommand(
        "strace -f -qq -o /dev/null -P '" + wal + "' -e trace=pwrite64,write -e inject=pwrite64:error=ENOSPC -e "
        "inject=write:error=ENOSPC " + std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + store().string() +
        "' sheet printer Demo --script '" + ok + "' 2>&1");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Printer Settings Not Saved"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("result ok"), std::string::npos) << run.out;
    EXPECT_NE(Decoded("PrinterData")["dwJobTimeout"], 90);
}

}  // namespace
