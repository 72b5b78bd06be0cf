// Apply on the printer sheet: every item change lands in the stored record
// or table, byte for byte; Apply without a change stores the record as it
// was; Cancel and a read-only sheet store nothing; the default form-to-tray
// table is written when the sheet first opens for a user who may change the
// printer; the font table is written only when a line changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "platform/spooler/spool_store.h"
#include "settings/printer_data.h"
#include "tests/platform/font_dir_fixture.h"
#include "tests/ui/printer_sheet_fixture.h"
#include "ui/printer/font_items.h"

namespace psui::test::printersheet {
namespace {

using psui::test::ui::document::ScopedEnv;

// Copies the raw object representation, padding included, so a whole PRINTERDATA can be compared
// with the stored value in one step.
std::vector<BYTE> Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

// A stored table built the way the tests read it: UTF-16 strings with their
// terminators and 16-bit numbers, little-endian.
struct Units {
    std::vector<WCHAR> u;
    // Appends the text and its terminator, so an empty string still adds one zero unit. It returns
    // the object so that a table can be written as one chain in stored order.
    Units& s(std::u16string_view text) {
        u.insert(u.end(), text.begin(), text.end());
        u.push_back(0);
        return *this;
    }
    Units& n(WCHAR unit) {
        u.push_back(unit);
        return *this;
    }
    // The units go out in host byte order, which matches the little-endian stored form on a
    // little-endian machine.
    std::vector<BYTE> bytes() const { return Bytes(u.data(), u.size() * sizeof(WCHAR)); }
};

// A missing value, or one that isn't four bytes long, reads as 0. Comparing with a nonzero number
// therefore also proves that the value was stored; comparing with 0 would not.
DWORD StoredDword(HANDLE h, const WCHAR* name) {
    std::vector<BYTE> v = StoredValue(h, name);
    DWORD d = 0;
    if (v.size() == sizeof d) std::memcpy(&d, v.data(), sizeof d);
    return d;
}

// gtest builds a new fixture for each test, so stored settings don't carry over from one test to
// the next. Members are built in declaration order: the fonts and both environment settings are in
// place before the printer is made, and they are torn down after it.
class PrinterApply : public ::testing::Test {
protected:
    PrinterApply() : fonts_({kDejaVuSans, kLiberationSans}), printer_(PrinterSheetPpd()) {}
    // The font check sits here because gtest doesn't run the test body after a skip or fatal
    // failure in SetUp.
    void SetUp() override { PSUI_REQUIRE_FONTS(fonts_); }

    FontDir fonts_;
    ScopedEnv acp_{"PSUI_ACP", "1252"};
    ScopedEnv country_{"PSUI_COUNTRY", "1"};
    ScratchPrinter printer_;
};

// The cases share one printer and run in order, so changes pile up: the second case opens on the
// 4096 KB stored by the first. Each expectation therefore starts from the record as just opened,
// not from fixed defaults.
TEST_F(PrinterApply, EveryItemLandsInTheStoredRecord) {
    struct Case {
        const char* what;
        int item;
        // For a number item this is the value itself, such as 4096 KB or 60; for a list item it is
        // the index of the choice.
        LONG sel;
        // Makes on a copy of the opened record just the edits the change should cause. Any other
        // difference in the stored bytes fails the comparison.
        std::function<void(PRINTERDATA&)> expect;
    } cases[] = {
        {"memory", kMemory, 4096, [](PRINTERDATA& p) { p.dwFreeMem = 4096 * 1024; }},
        {"job time-out", kJobTimeout, 60, [](PRINTERDATA& p) { p.dwJobTimeout = 60; }},
        {"wait time-out", kWaitTimeout, 32767, [](PRINTERDATA& p) { p.dwWaitTimeout = 32767; }},
        {"slow substitution", kSubstMode, 1, [](PRINTERDATA& p) { p.dwFlags |= PDF_SLOWFONTSUBST; }},
        {"feeder installed", kFeeder, 0, [](PRINTERDATA& p) { p.aFeatures[0] = 0; }},
        {"64 KB installed: at least 100 KB free", kInstalledMemory, 1,
         [](PRINTERDATA& p) {
             // One selection has two effects: the second feature slot takes choice 1, and the free
             // memory becomes the minimum, 102400 bytes, which the FreeMem value shows as 100.
             p.aFeatures[1] = 1;
             p.dwFreeMem = MIN_FREEMEM;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedSheet sheet(printer_.handle());
        ASSERT_EQ(sheet.opened(), 1);
        // This copy has to be taken before Change, which may already update the sheet's own
        // record.
        PRINTERDATA expected = sheet.ui()->printerData;
        c.expect(expected);
        sheet.Change(c.item, c.sel);
        EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
        EXPECT_EQ(sheet.result(), ULONG_PTR{CPSUI_OK});
        EXPECT_EQ(StoredValue(printer_.handle(), u"PrinterData"), Bytes(&expected, sizeof expected));
        // The record is stored with companion values: its size, the free memory on its own, and
        // PrinterHT, which is four zero bytes here.
        EXPECT_EQ(StoredDword(printer_.handle(), u"PrinterDataSize"), sizeof(PRINTERDATA));
        EXPECT_EQ(StoredDword(printer_.handle(), u"FreeMem"), expected.dwFreeMem / 1024) << "in KB";
        EXPECT_EQ(StoredValue(printer_.handle(), u"PrinterHT"), (std::vector<BYTE>{0, 0, 0, 0}));
        // The next sheet opens on what was stored.
        OpenedSheet again(printer_.handle());
        ASSERT_EQ(again.opened(), 1);
        EXPECT_EQ(again.item(c.item).Sel, c.sel);
    }
}

// The stored table starts with its size in bytes, then has one entry per assigned tray: tray name,
// form name, an empty string and a unit that is 1 for the form's default tray. A zero unit ends
// it.
TEST_F(PrinterApply, FormsInTraysLandInTheStoredTable) {
    {
        OpenedSheet sheet(printer_.handle());
        ASSERT_EQ(sheet.opened(), 1);
        // Opening with no table stored the default one: Letter wherever it fits.
        Units defaults;
        // Both default flags are 0 because Letter sits in two trays and neither is checked. The
        // envelope tray has no entry.
        defaults.n(0).s(u"Upper Tray").s(u"Letter").s(u"").n(0).s(u"Manual Feed").s(u"Letter").s(u"").n(0).n(0);
        // The size can be filled in only once the table is complete, and it counts itself and the
        // end unit. Here that is 1 + 20 + 21 + 1 = 43 units, so 86 bytes.
        defaults.u[0] = static_cast<WCHAR>(defaults.u.size() * 2);
        EXPECT_EQ(StoredValue(printer_.handle(), u"TrayFormTable"), defaults.bytes());

        // Moving the upper tray to A4 leaves Letter in the manual feed alone. Each form then has a
        // single tray, which is why both flags turn to 1 in the table expected below.
        sheet.Change(kUpperTray, ChoiceOf(sheet.item(kUpperTray), "A4"));
        EXPECT_TRUE(sheet.item(kUpperTray).Flags & OPTIF_ECB_CHECKED) << "the only tray with A4 is its default";
        // With one tray for the form there is nothing to choose, so the check box is ticked and
        // locked.
        EXPECT_TRUE(sheet.item(kUpperTray).Flags & OPTIF_EXT_DISABLED);
        EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    }
    Units table;
    table.n(0).s(u"Upper Tray").s(u"A4").s(u"").n(1).s(u"Manual Feed").s(u"Letter").s(u"").n(1).n(0);
    table.u[0] = static_cast<WCHAR>(table.u.size() * 2);
    EXPECT_EQ(StoredValue(printer_.handle(), u"TrayFormTable"), table.bytes());
    // The size is also stored as a value of its own and equals the table's first unit: 39 units,
    // 78 bytes.
    EXPECT_EQ(StoredDword(printer_.handle(), u"TrayFormSize"), table.u.size() * 2);

    // Read back; "No Assignment" everywhere stores just the count and the end.
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    EXPECT_EQ(ChoiceText(sheet.item(kUpperTray), sheet.item(kUpperTray).Sel), "A4");
    // Choice 0 is "No Assignment". With both trays cleared no entry remains, and the four bytes
    // left are the size unit, 4, and the end unit, 0.
    sheet.Change(kUpperTray, 0);
    sheet.Change(kManualTray, 0);
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    EXPECT_EQ(StoredValue(printer_.handle(), u"TrayFormTable"), (std::vector<BYTE>{4, 0, 0, 0}));
}

// Separates a missing font table from a stored empty one. Without a table the sheet falls back to
// default substitutions; an empty table means the user chose none, and that has to survive
// reopening.
TEST_F(PrinterApply, TheFontTableIsWrittenOnlyWhenALineChanged) {
    {
        OpenedSheet sheet(printer_.handle());
        ASSERT_EQ(sheet.opened(), 1);
        // Changes something other than a font line, so that Apply has work to do and could write
        // the font table by mistake.
        sheet.Change(kMemory, 3000);
        EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
        EXPECT_TRUE(StoredValue(printer_.handle(), u"TTFontSubTable").empty()) << "no line touched";
    }
    {
        OpenedSheet sheet(printer_.handle());
        ASSERT_EQ(sheet.opened(), 1);
        // Line positions depend on the fonts installed, so the label is checked before the
        // position is relied on.
        ASSERT_EQ(Label(sheet.item(kSecondLine).pName), "Liberation Sans");
        sheet.Change(kSecondLine, ChoiceOf(sheet.item(kSecondLine), "Helvetica"));
        EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    }
    // One pair of names, TrueType font then device font, and a zero unit that ends the list.
    EXPECT_EQ(StoredValue(printer_.handle(), u"TTFontSubTable"),
              Units().s(u"Liberation Sans").s(u"Helvetica").n(0).bytes());
    {
        OpenedSheet sheet(printer_.handle());
        ASSERT_EQ(sheet.opened(), 1);
        EXPECT_EQ(ChoiceText(sheet.item(kSecondLine), sheet.item(kSecondLine).Sel), "Helvetica");
        // Choice 0 means no substitution, so the line drops out of the table. Only the end unit is
        // left, two zero bytes, yet the value still exists.
        sheet.Change(kSecondLine, 0);
        EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    }
    EXPECT_EQ(StoredValue(printer_.handle(), u"TTFontSubTable"), (std::vector<BYTE>{0, 0}));
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    EXPECT_EQ(sheet.item(kFirstLine).Sel, 0);
    EXPECT_EQ(sheet.item(kSecondLine).Sel, 0) << "the stored empty table, not the defaults";
}

TEST_F(PrinterApply, CancelAndAReadOnlySheetStoreNothing) {
    { OpenedSheet first(printer_.handle()); }  // stores the default form-to-tray table
    // Taken after the first opening, because that opening writes the default tray table. An
    // earlier snapshot would differ even if Cancel stored nothing.
    const auto before = StoredSettings(printer_.handle());

    // The script touches a number, a tray, a font line and an installed option, so a leak into any
    // of the stored values shows up in the comparison.
    HostRun cancelled = RunScript(printer_.handle(),
                                  "set \"Available Postscript Memory\" 4000\nselect \"Upper Tray\" A4\n"
                                  "select \"Liberation Sans\" Helvetica\nselect \"Envelope Feeder\" Installed\n"
                                  "press cancel\n");
    EXPECT_EQ(cancelled.error, "");
    EXPECT_EQ(cancelled.returned, LONG{CPSUI_CANCEL});
    EXPECT_EQ(cancelled.result, DWORD{CPSUI_CANCEL});
    EXPECT_EQ(StoredSettings(printer_.handle()), before);

    HostRun readOnly = RunScript(printer_.handle(), "press ok\n", DPS_NOPERMISSION);
    EXPECT_EQ(readOnly.error, "");
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(readOnly.views.empty());
    EXPECT_FALSE(readOnly.views.front().permission);
    EXPECT_EQ(StoredSettings(printer_.handle()), before);

    // Driven by hand as a library that lets changes through would: every
    // callback answers NONE and the instance's record stays.
    OpenedSheet sheet(printer_.handle(), DPS_NOPERMISSION);
    ASSERT_EQ(sheet.opened(), 1);
    EXPECT_EQ(sheet.sheet()->Flags & CPSUIF_UPDATE_PERMISSION, 0);
    EXPECT_TRUE(sheet.item(kUpperTray).Flags & OPTIF_EXT_DISABLED);
    // Kept to show that refused changes leave the record in memory alone too, not just the store.
    const PRINTERDATA record = sheet.ui()->printerData;
    EXPECT_EQ(sheet.Change(kInstalledMemory, 1), CPSUICB_ACTION_NONE);
    EXPECT_EQ(sheet.Change(kUpperTray, 0), CPSUICB_ACTION_NONE);
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_ITEMS_REVERTED), CPSUICB_ACTION_NONE);
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_NONE);
    EXPECT_EQ(std::memcmp(&sheet.ui()->printerData, &record, sizeof record), 0);
    EXPECT_EQ(StoredSettings(printer_.handle()), before);
}

// Apply packs the items back into the record, so the values must survive the trip from record to
// items and back. The comparison is with the record as opened, since a new printer has no
// PrinterData stored yet.
TEST_F(PrinterApply, ApplyWithoutAChangeStoresTheRecordAsItWas) {
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    const PRINTERDATA record = sheet.ui()->printerData;
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    EXPECT_EQ(StoredValue(printer_.handle(), u"PrinterData"), Bytes(&record, sizeof record));
}

// Doesn't use the fixture, which fixes the code page at 1252; here each case sets its own before
// its sheet opens.
TEST(PrinterApplyCodePage, TheDeviceFontItemOnlyOffTheLatinCodePage) {
    FontDir fonts({kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    ScratchPrinter printer(PrinterSheetPpd());
    struct Case {
        const char* acp;
        // The item is found by its ID, not by position, because the code page decides which items
        // the sheet has.
        ULONG_PTR item;
        LONG sel;
        bool ignoreStored;
    } cases[] = {
        {"932", ITEMID_IGNORE_DEVFONT, 1, true},
        {"932", ITEMID_IGNORE_DEVFONT, 0, false},
        {"1252", ITEMID_FONTSUB_MODE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.acp) + " sel " + std::to_string(c.sel));
        ScopedEnv acp("PSUI_ACP", c.acp);
        OpenedSheet sheet(printer.handle());
        ASSERT_EQ(sheet.opened(), 1);
        // Entries without an option type are passed over. An index still at -1 stops the test
        // before it is used below.
        int index = -1;
        for (int i = 0; i < sheet.count(); ++i)
            if (sheet.item(i).pOptType != nullptr && sheet.item(i).UserData == c.item) index = i;
        ASSERT_GE(index, 0);
        // The two kinds of item exclude each other: font lines must be absent on 932, and the
        // device font item on 1252.
        for (int i = 0; i < sheet.count(); ++i)
            EXPECT_NE(sheet.item(i).UserData, c.item == ITEMID_IGNORE_DEVFONT ? ITEMID_FONTSUB_LINE : ITEMID_IGNORE_DEVFONT);
        // Start from a record that ignores device fonts: on 1252 Apply clears it.
        sheet.ui()->printerData.dwFlags |= PDF_IGNOREDEVFONT;
        sheet.Change(index, c.sel);
        EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
        std::vector<BYTE> stored = StoredValue(printer.handle(), u"PrinterData");
        ASSERT_EQ(stored.size(), sizeof(PRINTERDATA));
        PRINTERDATA pd;
        // The size check above keeps this copy from reading past the end of a short value.
        std::memcpy(&pd, stored.data(), sizeof pd);
        EXPECT_EQ((pd.dwFlags & PDF_IGNOREDEVFONT) != 0, c.ignoreStored);
    }
}

}  // namespace
}  // namespace psui::test::printersheet

namespace psui::test::printersheet {
namespace {

// The scripted user, with something done to the store by someone else once
// the sheet is open and before the first action.
class StoreChangedMeanwhile final : public psui::platform::sheets::FrontEnd {
public:
    // The script is held by reference and has to outlive this object; the callable is moved in and
    // owned.
    StoreChangedMeanwhile(psui::platform::sheets::ScriptedFrontEnd& script, std::function<void()> meanwhile)
        : script_(script), meanwhile_(std::move(meanwhile)) {}
    psui::platform::sheets::UserAction NextAction(const psui::platform::sheets::SheetView& view) override {
        // The exchange empties the member before the callable runs, so it runs once, on the first
        // request for an action. By then the sheet is open with the old printer's settings.
        if (meanwhile_) std::exchange(meanwhile_, nullptr)();
        return script_.NextAction(view);
    }
    bool ActionRefused(const psui::platform::sheets::UserAction& a, const std::string& why) override {
        return script_.ActionRefused(a, why);
    }
    std::optional<int> AnswerDialog(const psui::platform::sheets::DialogView& d) override {
        return script_.AnswerDialog(d);
    }
    void CallbackDone(const psui::platform::sheets::CallbackEvent& e) override { script_.CallbackDone(e); }
    void SheetClosed(LRESULT result, bool aborted) override { script_.SheetClosed(result, aborted); }

private:
    psui::platform::sheets::ScriptedFrontEnd& script_;
    std::function<void()> meanwhile_;
};

// A sheet opened on the printer, its printer removed and another added
// before OK: nothing of the sheet reaches the new printer, and the sheet
// says it could not store instead of ending as applied.
TEST_F(PrinterApply, ASheetWhosePrinterWasRemovedStoresNothingAndSaysSo) {
    std::ostringstream transcript;
    psui::platform::sheets::ScriptedFrontEnd script(transcript, psui::platform::sheets::ScriptedFrontEnd::Format::Text);
    // The answer is queued ahead of "press ok", because the dialog it answers appears while OK is
    // being handled.
    ASSERT_TRUE(script.Load("set \"Job Timeout\" 90\nselect \"Upper Tray\" A4\nanswer OK\npress ok\n"))
        << script.Error();
    const std::filesystem::path ppd = printer_.dir().path() / "printer.ppd";
    // A failed ASSERT in here leaves only the lambda. The failure is recorded, but the rest of the
    // test still runs.
    StoreChangedMeanwhile frontEnd(script, [&] {
        ASSERT_TRUE(psui::platform::spooler::RemovePrinter(printer_.name()).ok());
        ASSERT_TRUE(psui::platform::spooler::AddPrinter({"Newer", "", ppd, {}}).ok());
    });
    psui::platform::sheets::ScopedFrontEnd installed(&frontEnd);
    std::u16string name = u"Sheet Test";
    DEVICEPROPERTYHEADER header{kCbDevicePropertyHeader, 0, printer_.handle(), name.data()};
    DWORD result = 0;
    CommonPropertySheetUIW(nullptr, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    EXPECT_EQ(script.Error(), "");
    // Checks both sides: the user was told, and neither the transcript nor the returned result
    // reports success.
    EXPECT_NE(transcript.str().find("Printer Settings Not Saved"), std::string::npos) << transcript.str();
    EXPECT_EQ(transcript.str().find("result ok"), std::string::npos) << transcript.str();
    EXPECT_NE(result, DWORD{CPSUI_OK});

    HANDLE newer = nullptr;
    // Access for use is enough here, since the new printer's settings are only read.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(u"Newer", &newer, &defaults));
    for (const std::vector<BYTE>& value : StoredSettings(newer)) EXPECT_TRUE(value.empty());
    ClosePrinter(newer);
}

// Two sheets open on one printer: each OK writes what its user changed, and
// the later one does not put back what the earlier one replaced.
TEST_F(PrinterApply, TheLaterOfTwoSheetsKeepsWhatTheEarlierOneStored) {
    // Both sheets open before either applies, so this one holds the original values when the other
    // one stores. Opening it after the first Apply would prove nothing.
    OpenedSheet second(printer_.handle());  // opened first, applied last
    OpenedSheet first(printer_.handle());
    ASSERT_EQ(second.opened(), 1);
    ASSERT_EQ(first.opened(), 1);
    first.Change(kMemory, 4096);
    first.Change(kSubstMode, 1);
    first.Change(kUpperTray, ChoiceOf(first.item(kUpperTray), "A4"));
    ASSERT_EQ(first.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    const std::vector<BYTE> trays = StoredValue(printer_.handle(), u"TrayFormTable");

    // The only item changed on this sheet. Writing its whole record back would return the free
    // memory and substitution mode to their old values.
    second.Change(kJobTimeout, 60);
    ASSERT_EQ(second.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    std::vector<BYTE> stored = StoredValue(printer_.handle(), u"PrinterData");
    ASSERT_EQ(stored.size(), sizeof(PRINTERDATA));
    PRINTERDATA record;
    std::memcpy(&record, stored.data(), sizeof record);
    // The record must combine both sheets: 4096 KB (4194304 bytes) and slow substitution from the
    // first, the 60 from the second.
    EXPECT_EQ(record.dwFreeMem, 4096u * 1024);
    EXPECT_TRUE(record.dwFlags & PDF_SLOWFONTSUBST);
    EXPECT_EQ(record.dwJobTimeout, 60u);
    // The separate FreeMem value has to follow the combined record, not the older figure the
    // second sheet still holds.
    EXPECT_EQ(StoredDword(printer_.handle(), u"FreeMem"), 4096u);
    EXPECT_EQ(StoredValue(printer_.handle(), u"TrayFormTable"), trays) << "the second sheet changed no tray";
}

}  // namespace
}  // namespace psui::test::printersheet
