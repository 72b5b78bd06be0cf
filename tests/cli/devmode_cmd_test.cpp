// psui devmode ... as a user runs it: a store with the demo printer, records
// written to files and read back.
#include "devmode/devmode.h"
#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using psui::test::CommandResult;

// Runs the built psui program through the shell against a spool store in a temporary directory,
// which holds one printer made from the sample PPD. The test process selects the same store, so
// printers and devmodes it sets directly are what the command finds through --spool. Records pass
// between steps as files in that directory, and the tests judge exit status, file sizes and
// printed text.
class DevmodeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        psui::platform::spooler::SelectStore(dir.path() / "spool");
        psui::platform::spooler::NewPrinter newPrinter;
        newPrinter.name = "Demo";
        newPrinter.ppd = psui::test::SamplePpd();
        ASSERT_TRUE(psui::platform::spooler::AddPrinter(newPrinter).ok());
    }

    // Runs psui with the test's store; stderr joins stdout.
    CommandResult Psui(const std::string& args) {
        // The store path is quoted but args goes to the shell as it stands, so its words are split
        // at spaces and file names in it must contain none.
        std::string cmd = std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + (dir.path() / "spool").string() +
                          "' " + args + " 2>&1";
        return psui::test::RunCommand(cmd);
    }

    std::string File(const char* name) const { return (dir.path() / name).string(); }
    std::vector<char> Read(const char* name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const char* name, const std::vector<char>& bytes) const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the next command reads it.
        std::ofstream(File(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    psui::test::TempDir dir;
};

TEST_F(DevmodeCommand, DefaultConvertAndShowAgree) {
    ASSERT_EQ(Psui("devmode default Demo -o " + File("default.dm")).status, 0);
    ASSERT_EQ(Read("default.dm").size(), 1088u);

    ASSERT_EQ(Psui("devmode convert " + File("default.dm") + " --to 188 -o " + File("old.dm")).status, 0);
    // 188 public bytes plus 112 private bytes make 300.
    ASSERT_EQ(Read("old.dm").size(), 300u);

    CommandResult show = Psui("devmode show " + File("old.dm") + " --printer Demo --json");
    ASSERT_EQ(show.status, 0) << show.out;
    auto j = nlohmann::json::parse(show.out);
    EXPECT_EQ(j["generation"], "0x0320");
    EXPECT_EQ(j["public"]["dmSize"], 188);
    EXPECT_FALSE(j["public"].contains("dmICMMethod")) << "past the 188 bytes";
    EXPECT_EQ(j["private"]["dwSignature"], "PRIV");
    EXPECT_TRUE(j["features"].empty()) << "112 private bytes hold no selections";

    // The unconverted record does list features, which shows that the empty list above comes from
    // the shortened private part and not from the printer.
    CommandResult full = Psui("devmode show " + File("default.dm") + " --printer Demo --json");
    auto f = nlohmann::json::parse(full.out);
    ASSERT_FALSE(f["features"].empty());
    EXPECT_FALSE(f["features"][0]["feature"].is_null());
}

TEST_F(DevmodeCommand, MergePrintsWhatEachStepChanged) {
    ASSERT_EQ(Psui("devmode default Demo -o " + File("in.dm")).status, 0);
    std::vector<char> in = Read("in.dm");
    DEVMODEW* pdm = reinterpret_cast<DEVMODEW*>(in.data());
    pdm->dmCopies = 5000;  // out of range: falls back to 1, no change
    pdm->dmScale = 50;
    Write("in.dm", in);

    CommandResult r = Psui("devmode merge Demo " + File("in.dm") + " -o " + File("out.dm"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The default scale is 100, so the 50 set above has to be reported as a change made by the
    // file.
    EXPECT_NE(r.out.find("file: public.dmScale: 100 -> 50"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("dmCopies"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("form check: database form"), std::string::npos) << r.out;
    EXPECT_EQ(Read("out.dm").size(), 1088u);
}

TEST_F(DevmodeCommand, StoredDevmodeLongerThanItsBytesIsPassedOver) {
    ASSERT_EQ(Psui("devmode default Demo -o " + File("dm")).status, 0);
    std::vector<char> bytes = Read("dm");
    reinterpret_cast<DEVMODEW*>(bytes.data())->dmScale = 50;
    // Only 600 of the 1088 bytes are stored, while the sizes in the header still describe the
    // whole record. The scale of 50 is a marker: had the stored record been used, the merge would
    // print a dmScale change for it. The file dm was written before the edit and still has the
    // default scale.
    ASSERT_TRUE(psui::platform::spooler::SetPrinterDevMode("Demo", {bytes.begin(), bytes.begin() + 600}).ok());
    CommandResult r = Psui("devmode merge Demo " + File("dm"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("printer devmode: ignored"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("printer devmode: public.dmScale"), std::string::npos) << r.out;
}

TEST_F(DevmodeCommand, FilesWhoseSizesDoNotFitAreRefused) {
    ASSERT_EQ(Psui("devmode default Demo -o " + File("dm")).status, 0);
    std::vector<char> bytes = Read("dm");
    // At 1000 bytes the public part is whole and the private part is cut short; at 40 even the
    // public part is incomplete.
    bytes.resize(1000);
    Write("short.dm", bytes);
    bytes.resize(40);
    Write("tiny.dm", bytes);
    for (const char* name : {"short.dm", "tiny.dm"}) {
        for (const char* cmd : {"show", "convert --to 212"}) {
            CommandResult r = Psui(std::string("devmode ") + cmd + " " + File(name));
            EXPECT_EQ(r.status, 1) << name << " " << cmd;
            // The message must name the file, so the failure is a reported refusal and not just a
            // nonzero exit.
            EXPECT_NE(r.out.find(File(name)), std::string::npos) << r.out;
        }
    }
    // An unknown printer gives the same exit status as a bad file.
    EXPECT_EQ(Psui("devmode default Nobody").status, 1);
}

}  // namespace
