// psui caps and psui job check as a user runs them: the command's output,
// its JSON shape and its exit codes (0 yes, 1 failure or GDI_ERROR, 2 a job
// refused), against a printer in a scratch store.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "devmode/devmode.h"
#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

namespace {

// Asks the built psui about a demo printer and compares exit code and standard output with tables
// of expected answers. SetUp creates the printer by calling the spool store library in this
// process, and the commands then find it by opening the same directory with --spool. DevmodeFile
// writes the job settings that job check reads. Psui drops standard error, so a failure message
// sent there does not show up in the compared text.
struct CommandRun {
    int exitCode;
    std::string out;
};

class QueryCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because AddPrinter is given no store path and so depends on the selection
        // made here.
        psui::platform::spooler::SelectStore(store());
        auto status = psui::platform::spooler::AddPrinter({"Demo", "", psui::test::SamplePpd(), {}});
        ASSERT_TRUE(status.ok()) << status.message;
    }

    std::filesystem::path store() const { return dir_.path() / "spool"; }

    CommandRun Psui(const std::string& args) const {
        std::string command = std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + store().string() + "' " +
                              args + " 2>/dev/null";
        psui::test::CommandResult result = psui::test::RunCommand(command);
        return {result.status, result.out};
    }

    // A job's devmode: the public part only, naming Letter and the given duplex.
    std::string DevmodeFile(const char* name, SHORT duplex, std::size_t cbCut = 0) const {
        // Zeroed, so dmDriverExtra is 0 and no private part is announced.
        DEVMODEW dm{};
        dm.dmSize = sizeof(DEVMODEW);
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmFields = DM_PAPERSIZE | DM_DUPLEX;
        dm.dmPaperSize = DMPAPER_LETTER;
        dm.dmDuplex = duplex;
        std::filesystem::path path = dir_.path() / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&dm), sizeof dm - cbCut);
        return path.string();
    }

    psui::test::TempDir dir_;
};

TEST_F(QueryCommands, CapsPrintsResultAndDecodedEntries) {
    using nlohmann::json;
    // Capability 12 is DC_BINNAMES, so its names pair by position with the DC_BINS numbers: 15
    // with Automatically Select, 4 with Manual Feed.
    struct Case {
        const char* args;
        // A brace list whose items are all pairs starting with a string becomes a JSON object; the
        // resolution pairs start with numbers and stay arrays.
        json expected;  // the keys checked; entries compared in full or by their first element
    } cases[] = {
        {"caps Demo DC_BINS --json", {{"result", 6}, {"entries", {15, 256, 257, 258, 259, 4}}}},
        {"caps Demo 12 --json",
         {{"result", 6},
          {"entries",
           {"Automatically Select", "Multipurpose Tray", "Tray 2", "Tray 3", "Envelope Feeder",
            "Manual Feed"}}}},
        {"caps Demo DC_ENUMRESOLUTIONS --json",
         {{"result", 3}, {"entries", {{300, 300}, {600, 600}, {1200, 1200}}}}},
        {"caps Demo DC_COPIES --json", {{"result", 999}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CommandRun run = Psui(c.args);
        EXPECT_EQ(run.exitCode, 0);
        // With exceptions off, bad JSON gives a discarded value, and the assertion can then print
        // the raw output.
        json out = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(out.is_discarded()) << run.out;
        // Compares whole objects, so the DC_COPIES answer must have no entries member.
        EXPECT_EQ(out, c.expected);
    }

    CommandRun papers = Psui("caps Demo DC_PAPERSIZE --json");
    json sizes = json::parse(papers.out, nullptr, false);
    ASSERT_TRUE(sizes.contains("entries"));
    EXPECT_EQ(sizes["entries"].size(), sizes["result"].get<std::size_t>());
    // Sizes are in tenths of a millimetre: Letter is 215.9 by 279.4 mm.
    EXPECT_EQ(sizes["entries"][0], json({2159, 2794}));

    CommandRun names = Psui("caps Demo dc_papernames");
    EXPECT_EQ(names.exitCode, 0);
    // The inner find gives the first newline and the outer one the second, so the substring is the
    // first two lines. The lower-case name in the command must be accepted and is printed in
    // capitals.
    EXPECT_EQ(names.out.substr(0, names.out.find('\n', names.out.find('\n') + 1)),
              "DC_PAPERNAMES: 28\n  Letter");

    // A number is decimal, with a leading zero too; 0x makes it hexadecimal.
    for (const char* number : {"16", "016", "0x10"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Psui(std::string("caps Demo ") + number).out, names.out);
    }
}

TEST_F(QueryCommands, CapsFailures) {
    // The first two rows are queries answered with GDI_ERROR, shown as text or as -1 in JSON. The
    // last two name an unknown capability and an unknown printer, and leave standard output empty.
    struct Case {
        const char* args;
        int exitCode;
        const char* out;
    } cases[] = {
        {"caps Demo 19", 1, "19: GDI_ERROR\n"},
        {"caps Demo 0 --json", 1, "{\n  \"result\": -1\n}\n"},
        {"caps Demo DC_NOTHING", 1, ""},
        {"caps Nobody DC_BINS", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CommandRun run = Psui(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(QueryCommands, JobCheckAnswersWithItsExitCode) {
    std::string simplex = DevmodeFile("simplex.dm", DMDUP_SIMPLEX);
    std::string duplex = DevmodeFile("duplex.dm", DMDUP_VERTICAL);
    // Ten bytes are missing at the end, while dmSize still counts them.
    std::string cut = DevmodeFile("cut.dm", DMDUP_SIMPLEX, 10);
    // Rows with code 1 expect nothing on standard output; a refusal, code 2, is an answer and
    // prints its reason there.
    struct Case {
        std::string args;
        int exitCode;
        const char* out;
    } cases[] = {
        {"job check Demo --devmode " + simplex, 0, "accepted\n"},
        // The demo printer's duplex unit is not installed by default.
        {"job check Demo --devmode " + duplex, 2, "Conflicting printer feature selection\n"},
        {"job check Demo --devmode " + duplex + " --json", 2,
         "{\n  \"accepted\": false,\n  \"reason\": \"Conflicting printer feature selection\"\n}\n"},
        {"job check Demo", 1, ""},
        {"job check", 1, ""},                         // no printer
        {"job check Demo --devmode", 1, ""},          // no file after the option
        {"job check Demo --devmode " + simplex + " --bogus", 1, ""},
        {"job check Demo --devmode " + cut, 1, ""},  // shorter than its own sizes say
        {"job check Nobody --devmode " + simplex, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CommandRun run = Psui(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
    }
}

}  // namespace
