// The driver upgrade: old-layout form-to-tray tables and printer-sticky
// records of an older driver, stored as bytes, carried into the current
// formats; malformed ones left exactly as stored; the entry point's checks.
#include "devmode/printer_install.h"

#include <gtest/gtest.h>

#include <string>

#include "devmode/forms.h"
#include "platform/memory/global_memory.h"
#include "settings/form_tray.h"
#include "settings/printer_data.h"
#include "store/ppd_cache.h"
#include "tests/devmode/install_fixture.h"

namespace {

using psui::test::Dword;
using psui::test::InstallPrinter;
using psui::test::U16;
using psui::test::Word;

// In the old layout an entry is three names (tray, form, printer form), each with its zero unit,
// and a lone zero unit ends the table. Here an entry takes 6 + 6 + 2 = 14 bytes and the table 30.
// The cuts below depend on that: 28 bytes lose just the terminator, 20 end right after T2.
const std::string kTwoOldEntries = U16(u"T1") + U16(u"F1") + U16(u"") + U16(u"T2") + U16(u"F2") + U16(u"") + Word(0);

// The current layout opens with a size word that counts the whole table, itself and the terminator
// included, hence the 4. No entries give 4; the two entries above, grown to 16 bytes each by a
// flag word, give 36.
std::string CurrentTable(const std::string& entries) {
    return Word(unsigned(entries.size() + 4)) + entries + Word(0);
}

// The lengths of these names matter: 40 bytes for the first entry, 42 for the second and 2 for the
// terminator make 84, the code of "T". The first unit therefore looks like a correct size word of
// a current table.
const std::string kTrayTwoAndThree =
    U16(u"Tray 2") + U16(u"Envelope DL") + U16(u"") + U16(u"Tray 3") + U16(u"Letter Small") + U16(u"") + Word(0);
const std::string kTrayTwoAndThreeCurrent = CurrentTable(U16(u"Tray 2") + U16(u"Envelope DL") + U16(u"") + Word(0) +
                                                         U16(u"Tray 3") + U16(u"Letter Small") + U16(u"") + Word(0));

// A first word equal to the byte count doesn't settle the layout. One case has it in an old table,
// which must be converted, and another before units that fit neither layout, which must be
// refused.
TEST(UpgradeFormTrayTable, OldLayoutBecomesCurrentOrStaysAsStored) {
    // Another tray or form name could change the size, and the collision case would then pass
    // without any collision.
    ASSERT_EQ(kTrayTwoAndThree.size(), 84u);
    ASSERT_EQ(kTrayTwoAndThree[0], 'T');
    // One old entry that would take the current table past its 16-bit size word.
    const std::string hugeOld = U16(std::u16string(32760, u'T')) + U16(u"A4") + U16(u"") + Word(0);
    // hugeOld is 65532 bytes; a flag word and the size word would make it 65536, one more than 16
    // bits can state. Where the result is FALSE, the value afterwards equals the stored one.
    struct Case {
        const char* what;
        std::string stored;
        BOOL result;
        std::string after;  // the stored value afterwards
    } cases[] = {
        {"two entries", kTwoOldEntries, TRUE,
         CurrentTable(U16(u"T1") + U16(u"F1") + U16(u"") + Word(0) + U16(u"T2") + U16(u"F2") + U16(u"") + Word(0))},
        {"only the terminator", Word(0), TRUE, Word(4) + Word(0)},
        {"already current", CurrentTable(U16(u"Upper") + U16(u"A4") + U16(u"") + Word(1)), TRUE,
         CurrentTable(U16(u"Upper") + U16(u"A4") + U16(u"") + Word(1))},
        {"cut inside an entry", kTwoOldEntries.substr(0, 20), FALSE, kTwoOldEntries.substr(0, 20)},
        {"terminator missing", kTwoOldEntries.substr(0, 28), FALSE, kTwoOldEntries.substr(0, 28)},
        {"units after the terminator", kTwoOldEntries + Word(0), FALSE, kTwoOldEntries + Word(0)},
        {"last unit not empty", kTwoOldEntries.substr(0, 28) + Word('x'), FALSE,
         kTwoOldEntries.substr(0, 28) + Word('x')},
        {"odd byte count", kTwoOldEntries + "\x01", FALSE, kTwoOldEntries + "\x01"},
        {"a single byte", std::string(1, '\0'), FALSE, std::string(1, '\0')},
        {"too large for the size word", hugeOld, FALSE, hugeOld},
        // 84 bytes whose first character is "T" (84): old by its whole walk.
        {"first character equal to the byte count", kTrayTwoAndThree, TRUE, kTrayTwoAndThreeCurrent},
        {"size word right, neither layout", Word(6) + U16(u"ab").substr(0, 4), FALSE, Word(6) + U16(u"ab").substr(0, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new printer, so a table left by the one before can't be taken for its
        // result.
        InstallPrinter printer;
        PSUI_REQUIRE_INSTALL_PRINTER(printer);
        printer.SetStored(u"TrayFormTable", u"TrayFormSize", c.stored);
        EXPECT_EQ(UpgradeFormTrayTable(printer.handle()), c.result);
        EXPECT_EQ(printer.Get(u"TrayFormTable"), c.after);
        // The companion size has to follow the table: 30 becomes 36 for the two entries, while a
        // refused table keeps its old size.
        EXPECT_EQ(printer.Get(u"TrayFormSize"), Dword(unsigned(c.after.size())));
    }
}

TEST(UpgradeFormTrayTable, ConvertedTableReadsAsCurrentWithNoDefaultTrays) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    printer.SetStored(u"TrayFormTable", u"TrayFormSize", kTwoOldEntries);
    // The stored table opens with "T" (84), which is no size for its 30 bytes. Null here shows
    // that the conversion is what makes the table readable.
    ASSERT_EQ(CurrentFormTrayTable(printer.handle()), nullptr);
    ASSERT_TRUE(UpgradeFormTrayTable(printer.handle()));

    WCHAR* table = CurrentFormTrayTable(printer.handle());
    ASSERT_NE(table, nullptr);
    const WCHAR* pos = table;
    std::u16string seen;
    while (*pos != 0) {
        const WCHAR *tray = nullptr, *form = nullptr, *printerForm = nullptr;
        // The converted entries hold no 99, so a 0 in the text below must have come from the
        // enumeration.
        DWORD flag = 99;
        pos = EnumFormTrayTable(pos, &tray, &form, &printerForm, &flag);
        seen += std::u16string(tray) + u"/" + form + u"/" + printerForm + u"/" + char16_t(u'0' + flag) + u";";
    }
    EXPECT_EQ(seen, u"T1/F1//0;T2/F2//0;");
    FreeFormTrayTable(table);
}

TEST(UpgradeFormTrayTable, NothingStoredIsNothingToDo) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    // Success must not mean that an empty table was written: in the current layout that would read
    // back as four bytes.
    EXPECT_TRUE(UpgradeFormTrayTable(printer.handle()));
    EXPECT_EQ(printer.Get(u"TrayFormTable"), "");
}

// The fields of an older record it carries whole are kept; the rest of the
// current record comes from the PPD's defaults.
TEST(UpgradePrinterProperties, OlderRecordsAreWrittenBackAtTheCurrentVersion) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    PPDOBJ* ppd = LoadPpdFile(printer.handle(), TRUE);
    ASSERT_NE(ppd, nullptr);
    PRINTERDATA* defaults = DefaultPrinterProperties(printer.handle(), ppd);
    ASSERT_NE(defaults, nullptr);
    const std::string def(reinterpret_cast<const char*>(defaults), sizeof(PRINTERDATA));
    GlobalFree(defaults);

    // Version, size, flags, free memory and the two time-outs of an old driver.
    const std::string oldHead = Word(0x0300) + Word(40) + Dword(PDF_METRIC | PDF_SLOWFONTSUBST) +
                                Dword(3u << 20) + Dword(60) + Dword(120) + std::string(16, '\0');
    // Only the version word differs from the defaults, so the upgrade has nothing else to change.
    const std::string oldFull = Word(0x0300) + Word(112) + def.substr(4);
    std::string current = def;
    // 5 MB differs from the 2 MB of the PPD's FreeVM, so a current record wrongly replaced by the
    // defaults would show.
    current.replace(offsetof(PRINTERDATA, dwFreeMem), 4, Dword(5u << 20));
    // The shorter record is a 36-byte head plus 0xBEEF and 1, which fill it to the 40 bytes its
    // size word states. Those two words lie where wChecksum starts in the current record, and from
    // there on the defaults are expected, so the old words must not survive.
    struct Case {
        const char* what;
        std::string stored;
        std::string after;
    } cases[] = {
        {"none stored", "", def},
        {"older and shorter", oldHead + Word(0xBEEF) + Word(1),
         Word(0x0400) + Word(112) + oldHead.substr(4) + def.substr(offsetof(PRINTERDATA, wChecksum))},
        {"older, full size", oldFull, def},
        {"current", current, current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one printer, so the one with nothing stored has to come first; after it
        // a record is there.
        if (!c.stored.empty()) printer.SetStored(u"PrinterData", u"PrinterDataSize", c.stored);
        EXPECT_TRUE(UpgradePrinterProperties(printer.handle(), ppd));
        EXPECT_EQ(printer.Get(u"PrinterData"), c.after);
        EXPECT_EQ(printer.Get(u"PrinterDataSize"), Dword(112));
        PRINTERDATA written{};
        std::memcpy(&written, c.after.data(), sizeof written);
        // FreeMem repeats the record's dwFreeMem in kilobytes: 3 MB (3 << 20) is stored as 3072.
        EXPECT_EQ(printer.Get(u"FreeMem"), Dword(written.dwFreeMem >> 10));
        EXPECT_EQ(printer.Get(u"PrinterHT"), Dword(0));
    }
    UnloadPpdFile(ppd);
}

TEST(DrvUpgradePrinter, RefusesWhatItCantUpgrade) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    WCHAR office[] = u"Office", nobody[] = u"Nobody";
    DRIVER_UPGRADE_INFO_1W known{office, nullptr}, unknown{nobody, nullptr}, unnamed{nullptr, nullptr};
    struct Case {
        const char* what;
        DWORD level;
        DRIVER_UPGRADE_INFO_1W* info;
    } cases[] = {
        {"level 2", 2, &known},
        {"level 0", 0, &known},
        {"no record", 1, nullptr},
        {"unknown printer", 1, &unknown},
        {"no printer name", 1, &unnamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that the error left by the case before can't pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(DrvUpgradePrinter(c.level, reinterpret_cast<BYTE*>(c.info)));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(printer.ValueNames().empty()) << "a refused upgrade writes nothing";
}

TEST(DrvUpgradePrinter, CarriesEveryStoredRecordIntoTheCurrentFormats) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    // An earlier installation added the photo size as a user form.
    FORM_INFO_1W user{FORM_USER, const_cast<PWSTR>(psui::test::kPhotoForm), {101600, 152400}, {0, 0, 101600, 152400}};
    ASSERT_TRUE(AddFormW(printer.handle(), 1, reinterpret_cast<const BYTE*>(&user)));
    // The printer is already marked as having its forms added. The user form can become the
    // printer form expected below only if the upgrade goes through the forms in spite of the mark.
    printer.SetDword(FORMS_VALUE, FORMS_ADDED);
    printer.SetStored(u"TrayFormTable", u"TrayFormSize", kTwoOldEntries);
    printer.SetStored(u"PrinterData", u"PrinterDataSize", Word(0x0300) + Word(40) + std::string(36, '\0'));

    WCHAR office[] = u"Office";
    DRIVER_UPGRADE_INFO_1W info{office, nullptr};
    ASSERT_TRUE(DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&info)));

    std::string record = printer.Get(u"PrinterData");
    ASSERT_EQ(record.size(), sizeof(PRINTERDATA));
    EXPECT_EQ(record.substr(0, 4), Word(0x0400) + Word(112));
    // 30 old bytes, 2 for the size word and a 2-byte flag for each of the two entries make 36.
    EXPECT_EQ(printer.Get(u"TrayFormTable").size(), kTwoOldEntries.size() + 2 + 2 * 2);
    std::vector<BYTE> form(256);
    DWORD needed = 0;
    ASSERT_TRUE(GetFormW(printer.handle(), psui::test::kPhotoForm, 1, form.data(), DWORD(form.size()), &needed));
    EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(form.data())->Flags, FORM_PRINTER);
    EXPECT_EQ(printer.Get(FORMS_VALUE), Dword(FORMS_ADDED));
}

TEST(DrvUpgradePrinter, MalformedTableFailsTheUpgradeAndStaysStored) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    // 22 bytes hold the first entry (14), T2 with its zero unit (6) and the "F" of F2, so the data
    // ends inside a name.
    const std::string cut = kTwoOldEntries.substr(0, 22);
    printer.SetStored(u"TrayFormTable", u"TrayFormSize", cut);
    WCHAR office[] = u"Office";
    DRIVER_UPGRADE_INFO_1W info{office, nullptr};
    EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&info)));
    EXPECT_EQ(printer.Get(u"TrayFormTable"), cut);
    // The record step ran first and stands.
    EXPECT_EQ(printer.Get(u"PrinterData").size(), sizeof(PRINTERDATA));
}

TEST(DrvUpgradePrinter, PpdThatCantBeLoadedFailsWithoutTouchingTheData) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    FlushPpdCache();  // nothing cached may stand in for the missing file
    std::filesystem::remove(printer.StoredPpd());
    printer.SetStored(u"TrayFormTable", u"TrayFormSize", kTwoOldEntries);
    WCHAR office[] = u"Office";
    DRIVER_UPGRADE_INFO_1W info{office, nullptr};
    EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&info)));
    // This table converts when the PPD loads, so finding it unchanged, with no record written
    // either, shows that loading comes before the steps that write.
    EXPECT_EQ(printer.Get(u"TrayFormTable"), kTwoOldEntries);
    EXPECT_EQ(printer.Get(u"PrinterData"), "");
}

}  // namespace
