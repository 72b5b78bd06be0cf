// `psui printer add`, `upgrade` and `refresh` as a user runs them: what the
// driver's installation, upgrade and cache-refresh calls leave in the store,
// and one-line errors with exit 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <string>
#include <unistd.h>

#include "tests/test_support.h"

namespace {

using nlohmann::json;

// Gives the low byte first, so Word(0x0041) is 41 00. The braces build the string from two chars,
// which keeps a zero byte as data instead of ending the string there. A value above 0xFFFF would
// lose its upper bits.
std::string Word(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
// Each UTF-16 unit becomes two bytes, followed by a zero word: u"A4" takes 6 bytes, and u"" still
// takes 2, so an empty name holds its place in a table.
std::string U16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += Word(c);
    return out + Word(0);
}

// GoogleTest builds a new fixture for each test, so every test starts from its own directory and
// store, and damage done to one store can't reach another test.
class PrinterInstallCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(PSUI_BINARY_DIR) / "cli" / "psui"))
            GTEST_SKIP() << "psui command not built";
        // The tests below rely on this printer. A fatal failure in SetUp keeps the test body from
        // running, as the skip above does.
        ASSERT_EQ(Psui("printer add Demo --ppd '" + psui::test::SamplePpd().string() + "'").status, 0);
    }
    // Standard output and standard error together, as a user sees them.
    psui::test::CommandResult Psui(const std::string& args) const {
        return psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + Store().string() +
                                     "' " + args + " 2>&1");
    }
    std::filesystem::path Store() const { return dir_.path() / "store"; }
    std::filesystem::path BinaryPpd() const { return Store() / "drivers" / "psui-demo.BPD"; }
    // Stores the raw table and its byte count as two separate values that have to agree, so tests
    // set them together through here. The temporary stream closes at the end of its statement,
    // which puts the bytes on disk before the command reads them. A failed ASSERT leaves only this
    // helper, not the calling test.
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
        // Values without a "decoded" member are left out. Looking one up in a test's non-const
        // copy gives null, so the comparison fails there instead of throwing.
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
    // One old-layout entry is tray name, form name and printer form name (empty here), and a zero
    // word ends the table: 12 + 6 + 2 + 2 = 22 bytes.
    SetTable(U16(u"Upper") + U16(u"A4") + U16(u"") + Word(0));
    psui::test::CommandResult upgraded = Psui("printer upgrade Demo");
    EXPECT_EQ(upgraded.status, 0);
    EXPECT_EQ(upgraded.out, "");
    json d = Decoded();
    // Must stop the test when the count is wrong, because the lines after it index into the
    // entries.
    ASSERT_EQ(d["TrayFormTable"]["entries"].size(), 1u) << d["TrayFormTable"];
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["tray"], "Upper");
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["form"], "A4");
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["defaultTray"], false);

    // 84 bytes whose first character, "T", is 84: still the old layout.
    SetTable(U16(u"Tray 2") + U16(u"Envelope DL") + U16(u"") + U16(u"Tray 3") + U16(u"Letter Small") + U16(u"") +
             Word(0));
    upgraded = Psui("printer upgrade Demo");
    EXPECT_EQ(upgraded.status, 0) << upgraded.out;
    d = Decoded();
    ASSERT_EQ(d["TrayFormTable"]["entries"].size(), 2u) << d["TrayFormTable"];
    EXPECT_EQ(d["TrayFormTable"]["entries"][1]["form"], "Letter Small");
}

TEST_F(PrinterInstallCommands, UpgradeOfAMalformedTableFailsAndKeepsIt) {
    const std::string cut = U16(u"Upper") + U16(u"A4");  // no printer form name, no terminator
    SetTable(cut);
    psui::test::CommandResult upgraded = Psui("printer upgrade Demo");
    EXPECT_EQ(upgraded.status, 1);
    // Position 0 means the output starts with this text; the newline count below then holds the
    // message to a single line.
    EXPECT_EQ(upgraded.out.find("psui: printer \"Demo\": upgrade failed"), 0u) << upgraded.out;
    EXPECT_EQ(std::count(upgraded.out.begin(), upgraded.out.end(), '\n'), 1);
    std::filesystem::path got = dir_.path() / "got";
    ASSERT_EQ(Psui("printer get-data Demo TrayFormTable -o '" + got.string() + "'").status, 0);
    std::ifstream in(got, std::ios::binary);
    // Compares all 18 bytes, embedded zeros included, so a partial conversion written before the
    // failure would show up.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
}

TEST_F(PrinterInstallCommands, RefreshWritesAMissingBinaryPpdAndSaysWhatItDid) {
    const std::string said = "printer \"Demo\": binary PPD file " + BinaryPpd().string();
    std::filesystem::remove(BinaryPpd());
    psui::test::CommandResult refreshed = Psui("printer refresh Demo");
    EXPECT_EQ(refreshed.status, 0);
    EXPECT_EQ(refreshed.out, said + " written\n");
    EXPECT_TRUE(std::filesystem::exists(BinaryPpd()));
    // Nothing changed since the refresh above, so this run has to find the file current; the order
    // of the two runs matters.
    refreshed = Psui("printer refresh Demo");
    EXPECT_EQ(refreshed.out, said + " was already current\n");

    // A user who can't write the driver folder: a read-only bind mount of it
    // in a private mount namespace.
    std::filesystem::remove(BinaryPpd());
    const std::string drivers = (Store() / "drivers").string();
    // Mounting needs root, and root is not stopped by permission bits, hence a mount instead of
    // chmod. Where unshare isn't permitted, this part is passed over.
    if (geteuid() == 0 && psui::test::RunCommand("unshare -m true 2>/dev/null").status == 0) {
        // The bind comes first because the read-only remount applies to an existing mount point.
        // Both live in the private namespace, so the folder stays writable for the steps after
        // this block.
        refreshed = psui::test::RunCommand("unshare -m sh -c \"mount --bind '" + drivers + "' '" + drivers +
                                           "' && mount -o remount,ro,bind '" + drivers + "' && " + PSUI_BINARY_DIR +
                                           "/cli/psui --spool '" + Store().string() + "' printer refresh Demo 2>&1\"");
        EXPECT_EQ(refreshed.status, 1);
        EXPECT_NE(refreshed.out.find(said + " could not be written"), std::string::npos) << refreshed.out;
    }

    // The PPD gone: nothing to refresh from.
    std::filesystem::remove(Store() / "drivers" / "psui-demo.ppd");
    refreshed = Psui("printer refresh Demo");
    EXPECT_EQ(refreshed.status, 1);
    EXPECT_NE(refreshed.out.find("is missing; nothing was refreshed"), std::string::npos) << refreshed.out;
}

// The store's PPD replaced by a copy that keeps the modification time (cp -p,
// restores, packages): the binary file of the old PPD is not used again.
TEST_F(PrinterInstallCommands, RefreshAfterAReplaceThatKeepsTheTimeTakesTheNewPpd) {
    const std::filesystem::path stored = Store() / "drivers" / "psui-demo.ppd";
    std::ifstream in(stored, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string nick = "*NickName: \"";
    // Changes the name that `printer show` prints, which lets the end of the test tell the new PPD
    // from the old one. The text also grows by 9 bytes.
    text.insert(text.find(nick) + nick.size(), "Replaced ");
    const std::filesystem::path replacement = dir_.path() / "replacement.ppd";
    std::ofstream(replacement, std::ios::binary) << text;
    std::filesystem::last_write_time(replacement, std::filesystem::last_write_time(stored));
    psui::test::RunCommand("sleep 0.05");  // past the file system's clock tick
    // cp writes into the existing file and -p then puts the modification time back, equal to the
    // old one, while the file's change time still moves on.
    ASSERT_EQ(psui::test::RunCommand("cp -p '" + replacement.string() + "' '" + stored.string() + "'").status, 0);

    psui::test::CommandResult refreshed = Psui("printer refresh Demo");
    EXPECT_EQ(refreshed.status, 0);
    // The leading space and the word tell this from "was already current". "could not be written"
    // would match too, but the exit status checked above rules it out.
    EXPECT_NE(refreshed.out.find(" written"), std::string::npos) << refreshed.out;
    psui::test::CommandResult shown = Psui("printer show Demo");
    EXPECT_NE(shown.out.find("PPD image: Replaced PSUI Demo"), std::string::npos) << shown.out;
}

// A file with no PPD entry at all would make a printer without paper: refused
// with the reason `ppd check` gives, and nothing is added.
TEST_F(PrinterInstallCommands, AddRefusesAFileWithoutPpdEntries) {
    std::string noise;
    // Takes the top byte of a 32-bit product; unsigned overflow wraps by definition, so the 3000
    // bytes are the same on every run. They begin 00, 9E, 3C.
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
        // A failed add must leave no partial entry behind, and asking for the printer by name
        // would reveal one.
        EXPECT_EQ(Psui("printer show Bad").status, 1) << "no printer was added";
    }
}

TEST_F(PrinterInstallCommands, UnknownPrinterIsOneLineAndExitOne) {
    for (const char* command : {"printer upgrade Nobody", "printer refresh Nobody"}) {
        SCOPED_TRACE(command);
        psui::test::CommandResult r = Psui(command);
        EXPECT_EQ(r.status, 1);
        // Equality on the merged output also rules out any extra line, on either stream.
        EXPECT_EQ(r.out, "psui: printer \"Nobody\": unknown printer\n");
    }
}

}  // namespace
