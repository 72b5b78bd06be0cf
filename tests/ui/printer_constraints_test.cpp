// Installed options on the printer sheet: installed memory setting the free
// memory, the envelope tray following its feeder, the conflict dialog's
// answers on a change and on Apply, and Undo writing the items back.
#include <gtest/gtest.h>

#include "resources/string_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "settings/printer_data.h"
#include "tests/platform/font_dir_fixture.h"
#include "tests/ui/printer_sheet_fixture.h"
#include "ui/printer/form_tray_items.h"

namespace psui::test::printersheet {
namespace {

using psui::test::ui::document::ScopedEnv;

constexpr LONG kInstalled = 0, kNotInstalled = 1;  // the feeder's choices
// Indexes of the installed memory's choices. The feature slot holds the index, not an amount of
// memory.
constexpr LONG k2MB = 0, k64KB = 1;

// On a wrong size the failure is recorded and a zeroed record comes back. EXPECT is used because a
// fatal ASSERT can't return from a function with a result. Zero in a feature slot also reads as
// choice 0, so the size check is what tells the two apart.
PRINTERDATA StoredRecord(HANDLE h) {
    PRINTERDATA pd{};
    std::vector<BYTE> bytes = StoredValue(h, u"PrinterData");
    EXPECT_EQ(bytes.size(), sizeof pd);
    if (bytes.size() == sizeof pd) std::memcpy(&pd, bytes.data(), sizeof pd);
    return pd;
}

// Fixed fonts, code page and country keep the sheet's items at the positions the tests index; each
// test gets a new printer.
class PrinterConstraints : public ::testing::Test {
protected:
    PrinterConstraints() : fonts_({kDejaVuSans, kLiberationSans}), printer_(PrinterSheetPpd()) {}
    void SetUp() override { PSUI_REQUIRE_FONTS(fonts_); }

    FontDir fonts_;
    ScopedEnv acp_{"PSUI_ACP", "1252"};
    ScopedEnv country_{"PSUI_COUNTRY", "1"};
    ScratchPrinter printer_;
};

// Follows one change through the record, the item that shows it and the warning on another option.
// 64 KB is below the minimum, so the record gets 102400 bytes and the memory item shows 102400 /
// 1024 = 100.
TEST_F(PrinterConstraints, InstalledMemoryOf64KbStoresAndShows100Kb) {
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    // Cleared first so that the flag found set later must come from the installed memory change.
    sheet.item(kMemory).Flags &= ~OPTIF_CHANGED;
    EXPECT_EQ(sheet.Change(kInstalledMemory, k64KB), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(sheet.ui()->printerData.dwFreeMem, 102400u);
    EXPECT_EQ(sheet.ui()->printerData.aFeatures[1], k64KB);
    EXPECT_EQ(sheet.item(kMemory).Sel, 100);
    EXPECT_TRUE(sheet.item(kMemory).Flags & OPTIF_CHANGED);
    // The memory's own choice now rules out the feeder.
    EXPECT_TRUE(sheet.item(kFeeder).pOptType->pOptParam[kInstalled].Flags & OPTPF_OVERLAY_WARNING_ICON);

    // Going back must undo both effects: the free memory rises to 2048 KB, and the feeder loses
    // its warning because 2 MB doesn't conflict with it.
    EXPECT_EQ(sheet.Change(kInstalledMemory, k2MB), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(sheet.item(kMemory).Sel, 2048);
    EXPECT_FALSE(sheet.item(kFeeder).pOptType->pOptParam[kInstalled].Flags & OPTPF_OVERLAY_WARNING_ICON);
}

TEST_F(PrinterConstraints, TheEnvelopeTrayFollowsItsFeeder) {
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    // A reference, so the checks below see what the callbacks do to this item while other items
    // change.
    OPTITEM& tray = sheet.item(kEnvelopeTray);
    // The feeder starts as not installed, which leaves its tray disabled. Without this state the
    // enabling below would prove nothing.
    ASSERT_TRUE(tray.Flags & OPTIF_DISABLED);

    sheet.Change(kFeeder, kInstalled);
    EXPECT_FALSE(tray.Flags & OPTIF_DISABLED);
    EXPECT_TRUE(tray.Flags & OPTIF_CHANGED);
    EXPECT_EQ(tray.Sel, 0) << "enabled with No Assignment";

    // Letter in the envelope tray too: three trays share it, the first stays checked.
    sheet.item(kUpperTray).Flags |= OPTIF_ECB_CHECKED;
    sheet.Change(kEnvelopeTray, ChoiceOf(tray, "Letter"));
    EXPECT_FALSE(tray.Flags & OPTIF_EXT_DISABLED);
    // Ticks the box by hand, as the library would, and then reports it. The callback has to clear
    // the other tray, since a form has one default tray at most.
    sheet.item(kEnvelopeTray).Flags |= OPTIF_ECB_CHECKED;
    sheet.Call(CPSUICB_REASON_ECB_CHANGED, &tray, tray.Sel);
    EXPECT_TRUE(tray.Flags & OPTIF_ECB_CHECKED) << "the tray just checked";
    EXPECT_FALSE(sheet.item(kUpperTray).Flags & OPTIF_ECB_CHECKED);

    // Removing the feeder has to undo everything the tray gained: it is disabled, its form goes
    // back to choice 0 and its tick is cleared.
    sheet.Change(kFeeder, kNotInstalled);
    EXPECT_TRUE(tray.Flags & OPTIF_DISABLED);
    EXPECT_EQ(tray.Sel, 0) << "its form is taken away";
    EXPECT_FALSE(tray.Flags & OPTIF_ECB_CHECKED);
    EXPECT_FALSE(sheet.item(kUpperTray).Flags & OPTIF_EXT_DISABLED) << "Letter is still in two trays";

    // A stored entry for a disabled tray is skipped on the next opening.
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_APPLYNOW), CPSUICB_ACTION_ITEMS_APPLIED);
    OpenedSheet again(printer_.handle());
    ASSERT_EQ(again.opened(), 1);
    EXPECT_EQ(again.item(kEnvelopeTray).Sel, 0);
}

// Runs whole sheets from scripts. Each "answer" line is queued for a dialog raised by the action
// after it. Ignoring a conflict on the change doesn't settle it: OK asks again, once for each of
// the two choices involved, which is why the second script has three answers.
TEST_F(PrinterConstraints, ConflictAnswersOnAChangeAndOnApply) {
    struct Case {
        const char* what;
        const char* script;
        // The feeder's expected index: 0 for installed, 1 for not installed.
        LONG feeder;  // stored afterwards; -1 when nothing is stored
    } cases[] = {
        {"Cancel puts the feeder back",
         "select \"Installed Memory\" \"64 KB\"\nanswer Cancel\nselect \"Envelope Feeder\" Installed\npress ok\n",
         kNotInstalled},
        {"Ignore, then Ignore on OK for both choices in conflict",
         "select \"Installed Memory\" \"64 KB\"\nanswer Ignore\nselect \"Envelope Feeder\" Installed\n"
         "answer Ignore\nanswer Ignore\npress ok\n",
         kInstalled},
        {"Ignore, then Cancel on OK: not applied",
         "select \"Installed Memory\" \"64 KB\"\nanswer Ignore\nselect \"Envelope Feeder\" Installed\n"
         "answer Cancel\npress ok\npress cancel\n",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new printer for each case, so that an empty PrinterData at the end of the third proves
        // that nothing was stored.
        ScratchPrinter printer(PrinterSheetPpd());
        HostRun run = RunScript(printer.handle(), c.script);
        EXPECT_EQ(run.error, "");
        // Cancel in the conflict dialog on OK leaves the sheet open, so the script still has to
        // cancel the sheet itself.
        if (c.feeder < 0) {
            EXPECT_EQ(run.result, DWORD{CPSUI_CANCEL});
            EXPECT_TRUE(StoredValue(printer.handle(), u"PrinterData").empty());
            continue;
        }
        EXPECT_EQ(run.result, DWORD{CPSUI_OK});
        const PRINTERDATA pd = StoredRecord(printer.handle());
        EXPECT_EQ(pd.aFeatures[0], c.feeder);
        EXPECT_EQ(pd.aFeatures[1], k64KB);
        EXPECT_EQ(pd.dwFreeMem, MIN_FREEMEM);
    }
}

// After Undo the items are right but the record and the dependent tray still reflect the change.
// The callback has to rebuild both from the items.
TEST_F(PrinterConstraints, UndoWritesTheItemsBack) {
    OpenedSheet sheet(printer_.handle());
    ASSERT_EQ(sheet.opened(), 1);
    sheet.Change(kFeeder, kInstalled);
    ASSERT_FALSE(sheet.item(kEnvelopeTray).Flags & OPTIF_DISABLED);
    // The library puts the items back as they were and says so.
    sheet.item(kFeeder).Sel = kNotInstalled;
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_ITEMS_REVERTED), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(sheet.ui()->printerData.aFeatures[0], kNotInstalled);
    EXPECT_TRUE(sheet.item(kEnvelopeTray).Flags & OPTIF_DISABLED);
}

}  // namespace
}  // namespace psui::test::printersheet

namespace psui::test::printersheet {
namespace {

// The record has room for MAX_PRINTER_FEATURES choices. An option past that has no slot, and
// writing its choice would run beyond the array into whatever follows it.
TEST(PrinterManyOptions, OptionsPastTheRecordsRoomAreShownButNotStored) {
    FontDir fonts({kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    std::string body = "*OpenGroup: InstallableOptions/Installable Options\n";
    // Four options too many, so the loop covers more than the first one past the limit.
    constexpr int kOptions = MAX_PRINTER_FEATURES + 4;
    for (int i = 0; i < kOptions; ++i) {
        const std::string name = "Opt" + std::to_string(i);
        body += "*OpenUI *" + name + ": Boolean\n*Default" + name + ": False\n*" + name + " True: \"\"\n*" + name +
                " False: \"\"\n*CloseUI: *" + name + "\n";
    }
    body += "*CloseGroup: InstallableOptions\n";
    ScratchPrinter printer(Ppd(std::string(psui::test::query::kPageSizes) + body));
    OpenedSheet sheet(printer.handle());
    ASSERT_EQ(sheet.opened(), 1);
    UIDATA* u = sheet.ui();
    ASSERT_EQ(u->cFeatureItems, kOptions);
    // Change takes a position among all the sheet's items. The pointer difference gives the first
    // option's position, and kOptions - 1 steps to the last.
    const int last = static_cast<int>(u->pFeatureItems - sheet.sheet()->pOptItem) + kOptions - 1;
    // Those past the room are disabled, and their one choice says why.
    for (WORD i = 0; i < kOptions; ++i) {
        const OPTITEM& item = u->pFeatureItems[i];
        const bool kept = i < MAX_PRINTER_FEATURES;
        EXPECT_EQ((item.Flags & OPTIF_DISABLED) != 0, !kept) << i;
        if (!kept) {
            ASSERT_EQ(item.pOptType->Count, 1);
            // The choice's text pointer carries a string resource number instead of an address, so
            // it is compared as an integer.
            EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item.pOptType->pOptParam[0].pData), ULONG_PTR{IDS_FEATURE_NOT_KEPT});
        }
    }
    // Snapshots of the record and its neighbour, taken before the change, to show a write past the
    // feature slots.
    const PRINTERDATA record = u->printerData;
    const DRVDEVMODE devmode = u->devmode;  // the field after the record in the instance
    EXPECT_EQ(sheet.Change(last, 0), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(std::memcmp(&u->printerData, &record, sizeof record), 0);
    EXPECT_EQ(std::memcmp(&u->devmode, &devmode, sizeof devmode), 0);
    // Reverting goes through the items again, including the four without a slot, so the neighbour
    // is compared a second time.
    EXPECT_EQ(sheet.Call(CPSUICB_REASON_ITEMS_REVERTED), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(std::memcmp(&u->devmode, &devmode, sizeof devmode), 0);
    // One within the room is stored as usual.
    sheet.Change(last - 4, 0);
    // The last option is number MAX_PRINTER_FEATURES + 3, so four back is MAX_PRINTER_FEATURES -
    // 1, the final slot in the record.
    EXPECT_EQ(u->printerData.aFeatures[MAX_PRINTER_FEATURES - 1], 0);
}

}  // namespace
}  // namespace psui::test::printersheet
