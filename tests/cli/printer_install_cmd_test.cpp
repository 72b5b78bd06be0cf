// `psui printer add`, `upgrade` and `refresh` as a user runs them: what the
// driver's installation, upgrade and cache-refresh calls leave in the store,
// and one-line errors with exit 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/test_support.h"

namespace {

using nlohmann::json;

std::string Word(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string U16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += Word(c);
    return out + Word(0);
}

class PrinterInstallCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(PSUI_BINARY_DIR) / "cli" / "psui"))
            GTEST_SKIP() << "psui command not built";
        ASSERT_EQ(Psui("printer add Demo --ppd '" + psui::test::SamplePpd().string() + "'").status, 0);
    }
    // Standard output and standard error together, as a user sees them.
    psui::test::CommandResult Psui(const std::string& args) const {
        return psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + Store().string() +
                                     "' " + args + " 2>&1");
    }
    std::filesystem::path Store() const { return dir_.path() / "store"; }
    std::filesystem::path BinaryPpd() const { return Store() / "drivers" / "psui-demo.BPD"; }
    void SetTable(const std::string& bytes) {
        std::filesystem::path file = dir_.path() / "table.bin";
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_EQ(Psui("printer set-data Demo TrayFormTable --binary-file '" + file.string() + "'").status, 0);
        ASSERT_EQ(Psui("printer set-data Demo TrayFormSize --dword " + std::to_string(bytes.size())).status, 0);
    }
    // The "decoded" member of every value `printer show --json` lists.
    json Decoded() const {
        psui::test::CommandResult shown = Psui("printer show Demo --json");
        EXPECT_EQ(shown.status, 0) << shown.out;
        const json all = json::parse(shown.out);
        json decoded = json::object();
        for (const json& v : all["printerData"])
            if (v.contains("decoded")) decoded[v["name"].get<std::string>()] = v["decoded"];
        return decoded;
    }

    psui::test::TempDir dir_;
};

TEST_F(PrinterInstallCommands, AddRunsTheInstallationEvent) {
    json d = Decoded();
    EXPECT_EQ(d["PrinterData"]["wVersion"], 0x0400);
    EXPECT_EQ(d["PrinterData"]["wSize"], 112);
    EXPECT_EQ(d["Forms?"]["value"], 2);
    EXPECT_TRUE(std::filesystem::exists(BinaryPpd()));
}

TEST_F(PrinterInstallCommands, UpgradeConvertsAnOldTrayTable) {
    SetTable(U16(u"Upper") + U16(u"A4") + U16(u"") + Word(0));
    psui::test::CommandResult upgraded = Psui("printer upgrade Demo");
    EXPECT_EQ(upgraded.status, 0);
    EXPECT_EQ(upgraded.out, "");
    json d = Decoded();
    ASSERT_EQ(d["TrayFormTable"]["entries"].size(), 1u) << d["TrayFormTable"];
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["tray"], "Upper");
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["form"], "A4");
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["defaultTray"], false);
}

TEST_F(PrinterInstallCommands, UpgradeOfAMalformedTableFailsAndKeepsIt) {
    const std::string cut = U16(u"Upper") + U16(u"A4");  // no printer form name, no terminator
    SetTable(cut);
    psui::test::CommandResult upgraded = Psui("printer upgrade Demo");
    EXPECT_EQ(upgraded.status, 1);
    EXPECT_EQ(upgraded.out.find("psui: printer \"Demo\": upgrade failed"), 0u) << upgraded.out;
    EXPECT_EQ(std::count(upgraded.out.begin(), upgraded.out.end(), '\n'), 1);
    std::filesystem::path got = dir_.path() / "got";
    ASSERT_EQ(Psui("printer get-data Demo TrayFormTable -o '" + got.string() + "'").status, 0);
    std::ifstream in(got, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
}

TEST_F(PrinterInstallCommands, RefreshWritesAMissingBinaryPpd) {
    std::filesystem::remove(BinaryPpd());
    psui::test::CommandResult refreshed = Psui("printer refresh Demo");
    EXPECT_EQ(refreshed.status, 0);
    EXPECT_EQ(refreshed.out, "");
    EXPECT_TRUE(std::filesystem::exists(BinaryPpd()));
}

// A file with no PPD entry at all would make a printer without paper: refused
// with the reason `ppd check` gives, and nothing is added.
TEST_F(PrinterInstallCommands, AddRefusesAFileWithoutPpdEntries) {
    std::string noise;
    for (unsigned i = 0; i < 3000; ++i) noise.push_back(static_cast<char>((i * 2654435761u) >> 24));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"words", "garbage\n"}, {"noise", noise}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir_.path() / (std::string(c.name) + ".ppd");
        std::ofstream(file, std::ios::binary) << c.bytes;
        psui::test::CommandResult r = Psui("printer add Bad --ppd '" + file.string() + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("no PPD entries found"), std::string::npos) << r.out;
        EXPECT_EQ(Psui("printer show Bad").status, 1) << "no printer was added";
    }
}

TEST_F(PrinterInstallCommands, UnknownPrinterIsOneLineAndExitOne) {
    for (const char* command : {"printer upgrade Nobody", "printer refresh Nobody"}) {
        SCOPED_TRACE(command);
        psui::test::CommandResult r = Psui(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "psui: printer \"Nobody\": unknown printer\n");
    }
}

}  // namespace
