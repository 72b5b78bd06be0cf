// `psui printer show --json` on the settings store's values: well-formed
// records and tables decoded by field name, damaged ones reported as such
// without reading past the stored bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/test_support.h"

namespace {

using nlohmann::json;

// Stores hand-built bytes as printer values and checks how printer show --json decodes them.
// SetBinary writes the bytes to a file and hands it to printer set-data; Decoded then runs show
// and collects the decoded members by value name. One test uses well-formed values, the other
// values whose sizes or contents don't fit. Run sends standard output to the same file each time,
// so it has to be read before the next command.
std::string U16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += {char(c & 0xFF), char(c >> 8)};
    return out + std::string(2, '\0');
}
std::string Word(unsigned v) {
    return {char(v & 0xFF), char(v >> 8)};
}
// Low word first: 8 << 20 is 0x00800000 and gives 00 00 80 00.
std::string Dword(unsigned v) {
    return Word(v & 0xFFFF) + Word(v >> 16);
}

class PrinterShowDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        psui_ = std::filesystem::path(PSUI_BINARY_DIR) / "cli" / "psui";
        if (!std::filesystem::exists(psui_)) GTEST_SKIP() << "psui command not built";
        ASSERT_EQ(Run("printer add Demo --ppd " + psui::test::SamplePpd().string()), 0);
    }
    int Run(const std::string& args) {
        std::string command = psui_.string() + " --spool " + (dir_.path() / "store").string() + " " + args +
                              " >" + (dir_.path() / "out").string() + " 2>/dev/null";
        int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code itself. Without a normal exit the
        // result is -1, which can't be mistaken for an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void SetBinary(const std::string& value, const std::string& bytes) {
        std::filesystem::path file = dir_.path() / "value.bin";
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_EQ(Run("printer set-data Demo '" + value + "' --binary-file " + file.string()), 0);
    }
    // The "decoded" member of each value `printer show --json` lists.
    json Decoded() {
        EXPECT_EQ(Run("printer show Demo --json"), 0);
        std::ifstream in(dir_.path() / "out");
        json shown = json::parse(in);
        json decoded = json::object();
        for (const json& v : shown["printerData"]) {
            // Values without a decoded member are left out. Looking one up in the result gives
            // null, so a comparison with it fails instead of throwing.
            if (v.contains("decoded")) decoded[v["name"].get<std::string>()] = v["decoded"];
        }
        return decoded;
    }

    psui::test::TempDir dir_;
    std::filesystem::path psui_;
};

TEST_F(PrinterShowDecoding, RecordsAndTablesByFieldName) {
    // The parts add up to the 112 bytes that the second word claims: 20 + 16 + 4 + 8 + 2 + 62. The
    // flags value 5 has bits 0 and 2 set, hence two names below, and the 0xFF after 0x01 comes out
    // as null in aFeatures.
    std::string record = Word(0x0400) + Word(112) + Dword(0x5) + Dword(8 << 20) + Dword(30) + Dword(300) +
                         std::string(16, '\0') + Word(0x1234) + Word(2) + std::string(8, '\0') + "\x01\xFF" +
                         std::string(62, '\xFF');
    SetBinary("PrinterData", record);
    std::string entries = U16(u"Upper") + U16(u"A4") + U16(u"") + Word(1) + Word(0);
    // The leading size counts itself: the entry and the closing word take 12 + 6 + 2 + 2 + 2 = 24
    // bytes, so it says 26.
    SetBinary("TrayFormTable", Word(unsigned(entries.size() + 2)) + entries);
    // This table has no size in front; the zero word after the last pair ends it.
    SetBinary("TTFontSubTable", U16(u"Arial") + U16(u"Helvetica") + Word(0));
    ASSERT_EQ(Run("printer set-data Demo FreeMem --dword 2048"), 0);
    ASSERT_EQ(Run("printer set-data Demo 'Forms?' --dword 2"), 0);
    SetBinary("PrinterHT", Dword(1));

    json d = Decoded();
    EXPECT_EQ(d["PrinterData"]["dwFlags"]["names"], json({"PDF_METRIC", "PDF_IGNOREDEVFONT"}));
    EXPECT_EQ(d["PrinterData"]["dwFreeMem"], 8 << 20);
    EXPECT_EQ(d["PrinterData"]["aFeatures"], json({1, nullptr}));
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["tray"], "Upper");
    EXPECT_EQ(d["TrayFormTable"]["entries"][0]["defaultTray"], true);
    EXPECT_EQ(d["TTFontSubTable"][0]["deviceFont"], "Helvetica");
    // The stored number counts units of 1024 bytes.
    EXPECT_EQ(d["FreeMem"]["bytes"], 2048 * 1024);
    EXPECT_EQ(d["Forms?"]["value"], 2);
    EXPECT_EQ(d["PrinterHT"]["PDF_PRINTERHT"], true);
}

TEST_F(PrinterShowDecoding, DamagedValuesAreReportedNotRead) {
    SetBinary("PrinterData", Word(0x0300) + Word(112) + Dword(0));  // 8 bytes that claim 112
    // The same bytes as the well-formed table, but the size says 24 where 26 are stored.
    SetBinary("TrayFormTable", Word(24) + U16(u"Upper") + U16(u"A4") + U16(u"") + Word(1) + Word(0));
    SetBinary("TTFontSubTable", U16(u"Arial") + "H\0e\0");  // runs off the end
    SetBinary("CurDevHTInfo", std::string(20, '\0'));
    json d = Decoded();
    EXPECT_EQ(d["PrinterData"]["stored_bytes"], 8);
    // A field beyond the 8 stored bytes must be absent, not filled from whatever lies behind them.
    EXPECT_FALSE(d["PrinterData"].contains("dwJobTimeout"));
    EXPECT_TRUE(d["TrayFormTable"].contains("error"));
    EXPECT_TRUE(d["TTFontSubTable"].contains("error"));
    EXPECT_TRUE(d["CurDevHTInfo"].contains("error"));
}

}  // namespace
