// The tray items filled from a stored form-to-tray table (entries the sheet
// can't honour skipped, later ones winning) or from the locale's default
// form, the default-tray check boxes, and the font lines filled from the
// default substitution table or a stored one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/global_memory.h"
#include "tests/platform/font_dir_fixture.h"
#include "tests/ui/printer_sheet_fixture.h"
#include "ui/printer/font_items.h"
#include "ui/printer/form_tray_items.h"

namespace psui::test::printersheet {
namespace {

using psui::test::ui::document::ScopedEnv;

// Calls the functions that fill the tray and font items straight on items, then reads back their
// selections and flags. Most tests open a sheet on the fixture's printer to get real items and
// choice lists, and build stored tables by hand as zero-terminated UTF-16 strings. The country
// that picks the default form is set in the tests, before the sheet opens, because the items are
// filled while it opens. The font directory and the code page come before the printer in the
// class, so they are in place when it is created and outlive it.
class PrinterTables : public ::testing::Test {
protected:
    PrinterTables() : fonts_({kDejaVuSans, kLiberationSans}), printer_(PrinterSheetPpd()) {}
    // A skip or fatal failure raised in SetUp keeps GoogleTest from running the test body.
    void SetUp() override { PSUI_REQUIRE_FONTS(fonts_); }
    FontDir fonts_;
    ScopedEnv acp_{"PSUI_ACP", "1252"};
    ScratchPrinter printer_;
};

TEST_F(PrinterTables, StoredEntriesTheSheetCantHonourAreSkipped) {
    ScopedEnv us("PSUI_COUNTRY", "1");
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    const int upper = kUpperTray, envelope = kEnvelopeTray, manual = kManualTray;
    // Choice 0 is Installed. The change goes through the sheet's callback, which lifts the
    // disabled mark that the missing feeder put on the envelope tray.
    sheet.Change(kFeeder, 0);  // the envelope tray is usable, but not for Legal
    ASSERT_FALSE(sheet.item(envelope).Flags & OPTIF_DISABLED);
    // Choice 0 is the empty assignment. Clearing what opening the sheet filled in makes sure a
    // form found below came from the table.
    for (int t : {upper, envelope, manual}) sheet.item(t).Sel = 0;

    // A stored table as CurrentFormTrayTable hands it out: a GlobalAlloc
    // block, the pointer past its size word. Entries: tray, form, an empty
    // printer form, the flag.
    std::vector<WCHAR> units{0};
    // An entry is read by position, since its flag may itself be 0. Upper Tray with A4 takes 10 +
    // 1 + 2 + 1 units for the two names, one for the empty printer form and one for the flag, 16
    // in all.
    auto entry = [&](std::u16string_view tray, std::u16string_view form, WCHAR flag) {
        units.insert(units.end(), tray.begin(), tray.end());
        units.push_back(0);
        units.insert(units.end(), form.begin(), form.end());
        units.push_back(0);
        units.push_back(0);
        units.push_back(flag);
    };
    entry(u"Lower Tray", u"A4", 1);      // no such tray
    entry(u"Upper Tray", u"Tabloid", 1); // no such form
    entry(u"upper tray", u"A4", 1);      // names compare exactly
    entry(u"Envelope Tray", u"Legal", 1);// the tray can't hold it
    entry(u"Upper Tray", u"Legal", 1);
    entry(u"Upper Tray", u"A4", 0);      // a later entry wins
    entry(u"Envelope Tray", u"A4", 1);
    entry(u"Manual Feed", u"Letter", 1);
    units.push_back(0);
    // The size is in bytes and counts itself and the closing zero, so it can be set only after the
    // last push. Here that is 150 units of entries plus 2, or 304 bytes.
    units[0] = static_cast<WCHAR>(units.size() * 2);
    auto* block = static_cast<WCHAR*>(GlobalAlloc(GPTR, units.size() * 2));
    std::memcpy(block, units.data(), units.size() * 2);

    SetupFormTrayAssignments(sheet.ui(), sheet.ui()->pFormTrayItems, block + 1);
    // Runs after the assignments because a box's lock depends on how many trays ended up with the
    // same form.
    UpdateDefaultTrayFlags(sheet.ui(), NO_TRAY);
    EXPECT_EQ(ChoiceText(sheet.item(upper), sheet.item(upper).Sel), "A4");
    EXPECT_EQ(ChoiceText(sheet.item(envelope), sheet.item(envelope).Sel), "A4");
    EXPECT_EQ(ChoiceText(sheet.item(manual), sheet.item(manual).Sel), "Letter");
    EXPECT_FALSE(sheet.item(upper).Flags & OPTIF_ECB_CHECKED) << "its own entry said 0";
    EXPECT_TRUE(sheet.item(envelope).Flags & OPTIF_ECB_CHECKED);
    EXPECT_FALSE(sheet.item(upper).Flags & OPTIF_EXT_DISABLED) << "A4 is in two trays";
    EXPECT_TRUE(sheet.item(manual).Flags & OPTIF_ECB_CHECKED) << "the only Letter tray";
    EXPECT_TRUE(sheet.item(manual).Flags & OPTIF_EXT_DISABLED);
}

TEST_F(PrinterTables, TheDefaultTrayBoxes) {
    ScopedEnv us("PSUI_COUNTRY", "1");
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    UIDATA* u = sheet.ui();
    OPTITEM& upper = sheet.item(kUpperTray);
    OPTITEM& manual = sheet.item(kManualTray);
    // Both choices are looked up in the upper tray and used for the manual tray too, which relies
    // on the trays listing their forms in the same order.
    const LONG letter = ChoiceOf(upper, "Letter"), a4 = ChoiceOf(upper, "A4");
    // The tray just checked is counted from the first tray item, not from the top of the sheet: 2
    // means Manual Feed here, while sheet position 2 is the upper tray.
    struct Case {
        const char* what;
        LONG upperSel, manualSel;
        bool upperChecked, manualChecked;
        int named;  // the tray just checked
        bool upperAfter, manualAfter, upperLocked, manualLocked;
    } cases[] = {
        {"one form per tray: each its own default, locked", a4, letter, false, false, NO_TRAY, true, true, true, true},
        {"a shared form: boxes open, none checked stays so", letter, letter, false, false, NO_TRAY, false, false, false, false},
        {"both checked: the first tray keeps it", letter, letter, true, true, NO_TRAY, true, false, false, false},
        {"the tray just checked wins", letter, letter, true, true, 2, false, true, false, false},
        {"no form: unchecked and locked", 0, letter, true, false, NO_TRAY, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        upper.Sel = c.upperSel;
        manual.Sel = c.manualSel;
        // The items carry over from case to case, so the check mark is set or cleared each time.
        // The lock is left as it was: the first case leaves both boxes locked, and the second
        // passes only if the update unlocks them.
        upper.Flags = c.upperChecked ? (upper.Flags | OPTIF_ECB_CHECKED) : (upper.Flags & ~OPTIF_ECB_CHECKED);
        manual.Flags = c.manualChecked ? (manual.Flags | OPTIF_ECB_CHECKED) : (manual.Flags & ~OPTIF_ECB_CHECKED);
        UpdateDefaultTrayFlags(u, c.named);
        EXPECT_EQ((upper.Flags & OPTIF_ECB_CHECKED) != 0, c.upperAfter);
        EXPECT_EQ((manual.Flags & OPTIF_ECB_CHECKED) != 0, c.manualAfter);
        EXPECT_EQ((upper.Flags & OPTIF_EXT_DISABLED) != 0, c.upperLocked);
        EXPECT_EQ((manual.Flags & OPTIF_EXT_DISABLED) != 0, c.manualLocked);
    }
}

TEST_F(PrinterTables, AMetricLocaleStartsEveryUsableTrayOnA4) {
    ScopedEnv de("PSUI_COUNTRY", "49");
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    EXPECT_EQ(ChoiceText(sheet.item(kUpperTray), sheet.item(kUpperTray).Sel), "A4");
    EXPECT_EQ(ChoiceText(sheet.item(kManualTray), sheet.item(kManualTray).Sel), "A4");
    EXPECT_EQ(sheet.item(kEnvelopeTray).Sel, 0) << "disabled";
}

TEST_F(PrinterTables, FontLinesFromTheDefaultOrAStoredTable) {
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    // The hand-made lines borrow the sheet's choice list, so the sheet must stay open while they
    // are used.
    OPTTYPE* choices = sheet.item(kFirstLine).pOptType;  // soft font, Courier, Helvetica
    std::u16string names[] = {u"Arial", u"Arial Bold", u"DejaVu Sans"};
    OPTITEM lines[3] = {};
    for (int i = 0; i < 3; ++i) {
        lines[i].pName = names[i].data();
        lines[i].pOptType = choices;
        // Starting on Helvetica makes the zeros expected below prove that a line without a usable
        // mapping is reset, not just left alone.
        lines[i].Sel = 2;
    }
    SetupTrueTypeFontMappings(lines, 3, nullptr);
    EXPECT_EQ(ChoiceText(lines[0], lines[0].Sel), "Helvetica") << "the default table maps Arial to it";
    EXPECT_EQ(lines[1].Sel, 0) << "mapped to Helvetica-Bold, which the PPD lacks";
    EXPECT_EQ(lines[2].Sel, 0) << "no mapping";

    const std::u16string stored[] = {u"Arial", u"Times-Roman", u"DejaVu Sans", u"Courier", u"Arial Bold", u""};
    std::vector<WCHAR> units;
    for (const auto& s : stored) {
        units.insert(units.end(), s.begin(), s.end());
        units.push_back(0);
    }
    units.push_back(0);
    auto* table = static_cast<WCHAR*>(GlobalAlloc(GPTR, units.size() * 2));
    std::memcpy(table, units.data(), units.size() * 2);
    // Unlike the tray table, this one has no size word and is passed from its start. Arial drops
    // from Helvetica to 0, so a stored entry that can't be met doesn't fall back to the default
    // table.
    SetupTrueTypeFontMappings(lines, 3, table);
    EXPECT_EQ(lines[0].Sel, 0) << "a device font the PPD doesn't have";
    EXPECT_EQ(lines[1].Sel, 0) << "an empty device font";
    EXPECT_EQ(ChoiceText(lines[2], lines[2].Sel), "Courier");

    // Only the substituted faces are collected, then the final terminator.
    std::vector<WCHAR> out(CollectTrueTypeMappings(lines, 3, nullptr) / 2);
    // The call without a buffer gave the size in bytes, and the filling call must return the same:
    // 12 units for DejaVu Sans, 8 for Courier and 1 to end the list, 21 units or 42 bytes.
    EXPECT_EQ(CollectTrueTypeMappings(lines, 3, out.data()), out.size() * 2);
    // The explicit length keeps the embedded zeros, where a plain pointer would end the string
    // after the first name.
    EXPECT_EQ(std::u16string(out.begin(), out.end()), std::u16string(u"DejaVu Sans\0Courier\0\0", 21));
}

}  // namespace
}  // namespace psui::test::printersheet
