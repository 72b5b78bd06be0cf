// Constraint conflicts on a real sheet: a small sheet entry built with the
// framework (the installable options and a paper-source item of a PPD with
// constraints), run by the property-sheet host through the scripted front
// end. The marks, the "Conflicts" dialog and what its answers do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/dialogs.h"
#include "resources/string_table.h"
#include "store/ppd_queries.h"
#include "tests/platform/sheet_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/document/constraint_marks.h"
#include "ui/document/items.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

namespace psui::test::ui {
namespace {

using psui::platform::sheets::DialogView;
using psui::platform::sheets::SheetView;

constexpr int kFeatureItemsStart = 1;  // after the heading

// What a run of the test sheet leaves behind for the assertions.
struct Request {
    // Goes to FillUiData together with pdmIn, which stays null unless a test supplies its own
    // devmode.
    HANDLE hPrinter = nullptr;
    const DEVMODEW* pdmIn = nullptr;
    bool permission = true;
    // Filled when the instance ends.
    BYTE installed[2] = {0xEE, 0xEE};
    // The tests expect option 0, option 1 or NO_SELECTION here, so a leftover 0xEE shows that the
    // destroy step never copied its values.
    BYTE inputSlot = 0xEE;
    BOOL ignored = FALSE;
    std::vector<WORD> reasons;
};

// The group list holds the cGroups document groups first and the installable ones after them, so
// cGroups steps lead to the first installable group: with cGroups = 2 it is the third node.
// Returns null when the list ends before that.
UIGROUP* FirstInstallableGroup(const PPDOBJ* ppd) {
    UIGROUP* g = ppd->pUiGroups;
    for (WORD i = 0; i < ppd->cGroups && g != nullptr; ++i) g = g->pNext;
    return g;
}

// The index of the paper source in dmPrivate.aFeatures. The built-in group is dereferenced
// unchecked, so the PPD must define InputSlot.
WORD InputSlotFeature(const UIDATA* u) { return u->pPpd->apBuiltinGroups[UIGRP_INPUTSLOT]->wSortIndex; }

// Packs the heading, the installable options and the paper source, in that order. It also works
// without an item array: when pItem is null it fills in no paper source but still raises the
// counts. The paper source must stay last, because Callback finds it at cOptItem - 1.
BOOL PackItems(ITEMPACK* pPack) {
    UIDATA* u = pPack->pUiData;
    PackOptItemGroupHeader(pPack, IDS_INSTALLABLE_OPTIONS, IDI_CPSUI_INSTALLABLE_OPTION, 1032);
    // Taken after the heading is packed, since MarkInstallable and StoreFeature read the UserData
    // of each item in this range as a UIGROUP pointer, which a heading does not have.
    if (pPack->pItem != nullptr) u->pFeatureItems = pPack->pItem;
    const WORD before = pPack->cItems;
    auto selections = psui::ui::WidenSelections(u->printerData.aFeatures, MAX_PRINTER_FEATURES,
                                                u->pPpd->cInstallableGroups);
    if (!selections || !PackPrinterFeatureItems(pPack, FirstInstallableGroup(u->pPpd),
                                                u->pPpd->cInstallableGroups, selections.get(), u->hHeap))
        return FALSE;
    // A difference of counts rather than of pointers, so it also holds when there is no item
    // array.
    u->cFeatureItems = static_cast<WORD>(pPack->cItems - before);

    // The paper source, as the document sheet lists it.
    if (OPTITEM* item = pPack->pItem) {
        item->cbSize = kCbOptItem;
        item->Flags = OPTIF_CALLBACK;
        item->pOptType = pPack->pOptType;
        item->pName = psui::ui::StringIdOrText(IDS_CPSUI_SOURCE);
        item->Level = 1;
        // A small item id instead of a group pointer; SelectionChanged tells the two apart by
        // ITEMID_LIMIT.
        item->UserData = psui::ui::docitem::InputSlot;
        const BYTE slot = u->devmode.dmPrivate.aFeatures[InputSlotFeature(u)];
        // Choice 0 is automatic selection, so each tray sits one place after its option number:
        // option 1, the envelope tray, becomes choice 2. WriteInputSlot does the reverse.
        item->Sel = slot == NO_SELECTION ? 0 : slot + 1;
        OPTPARAM* params = FillOutOptType(pPack->pOptType, TVOT_LISTBOX, static_cast<WORD>(u->cInputSlots), u->hHeap);
        if (params == nullptr) return FALSE;
        for (DWORD k = 0; k < u->cInputSlots; ++k) {
            params[k].cbSize = kCbOptParam;
            // The names lie in one block of fixed-size entries, so entry k starts at k *
            // CCH_NAME_ENTRY; entry 0 is the automatic choice.
            params[k].pData = u->pInputSlotNames + k * CCH_NAME_ENTRY;
            params[k].IconID = IDI_CPSUI_PAPER_TRAY;
        }
        ++pPack->pItem;
        ++pPack->pOptType;
    }
    // Outside the block above, so that the paper source is counted even when there was no array to
    // write it to.
    ++pPack->cItems;
    ++pPack->cOptTypes;
    return TRUE;
}

// The installable options' marks, as the printer sheet makes them.
void MarkInstallable(UIDATA* u) {
    // Works from the stored bytes in printerData, not from the items' Sel, so a new selection has
    // to go through StoreFeature before the marks are made.
    auto selections = psui::ui::WidenSelections(u->printerData.aFeatures, MAX_PRINTER_FEATURES,
                                                u->pPpd->cInstallableGroups);
    for (WORD i = 0; i < u->cFeatureItems; ++i) {
        OPTITEM* item = &u->pFeatureItems[i];
        const auto* group = reinterpret_cast<const UIGROUP*>(item->UserData);
        // Asks about each choice of the item, not just the selected one. The null argument leaves
        // the document's selections out, so installable options are judged against each other
        // alone.
        for (WORD k = 0; k < item->pOptType->Count; ++k)
            MarkSelectionConstrained(item, k, PpdFeatureConstrained(u->pPpd, selections.get(), nullptr,
                                                                    group->wSortIndex, k));
    }
}

// Both groups are marked again after any accepted change, because a change in one can alter the
// other: fitting the feeder, for instance, frees the envelope tray in the paper source.
void MarkAll(UIDATA* u, OPTITEM* items, WORD count) {
    MarkInstallable(u);
    DocPropShowConstraints(u, items, count);
}

// Turns the list choice back into an option number: choice 0 gives NO_SELECTION, choice 2 gives
// option 1.
void WriteInputSlot(UIDATA* u, const OPTITEM* item) {
    u->devmode.dmPrivate.aFeatures[InputSlotFeature(u)] =
        item->Sel == 0 ? NO_SELECTION : static_cast<BYTE>(item->Sel - 1);
}

// The item must be a feature item, whose UserData is its UIGROUP. A group numbered
// MAX_PRINTER_FEATURES or higher has no place in the array and is left unstored.
void StoreFeature(UIDATA* u, const OPTITEM* item) {
    const auto* group = reinterpret_cast<const UIGROUP*>(item->UserData);
    if (group->wSortIndex < MAX_PRINTER_FEATURES) u->printerData.aFeatures[group->wSortIndex] = BYTE(item->Sel);
}

// The two kinds of item differ in order. An installable option is checked first and stored once
// accepted; the paper source is written to the devmode before the check and written again
// afterwards, whatever the answer.
LONG SelectionChanged(UIDATA* u, CPSUICBPARAM* p) {
    OPTITEM* item = p->pCurItem;
    // Values from ITEMID_LIMIT up are group pointers, hence installable options; smaller ones are
    // item ids, here the paper source.
    if (item->UserData >= ITEMID_LIMIT) {
        if (CheckConstraintsDlg(u, item, 1, FALSE) == CONFLICT_CANCEL) {
            // Nothing has been stored yet, so putting the old choice back in the item is enough.
            // The flag and the return value together tell the host which item to show afresh.
            item->Sel = p->OldSel;
            item->Flags |= OPTIF_CHANGED;
            return CPSUICB_ACTION_OPTIF_CHANGED;
        }
        StoreFeature(u, item);
        // Comes after StoreFeature, as the marks are worked out from the stored selections.
        MarkAll(u, p->pOptItem, p->cOptItem);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    WriteInputSlot(u, item);
    if (CheckConstraintsDlg(u, item, 1, FALSE) == CONFLICT_CANCEL) {
        item->Sel = p->OldSel;
        item->Flags |= OPTIF_CHANGED;
        // Sel already holds the old choice again, so this takes back the write made before the
        // check: moving from the upper to the envelope tray and cancelling takes the devmode from
        // 0 to 1 and back to 0.
        WriteInputSlot(u, item);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    WriteInputSlot(u, item);  // a resolved choice as well
    MarkAll(u, p->pOptItem, p->cOptItem);
    return CPSUICB_ACTION_REINIT_ITEMS;
}

LONG Callback(CPSUICBPARAM* p) {
    auto* u = reinterpret_cast<UIDATA*>(p->UserData);
    u->hwndSheet = p->hDlg;
    // A read-only sheet stops here for every reason, so no selection is stored and no conflict
    // dialog opens from this callback.
    if (!u->bUpdatePermission) return CPSUICB_ACTION_NONE;
    switch (p->Reason) {
    case CPSUICB_REASON_SEL_CHANGED: return SelectionChanged(u, p);
    case CPSUICB_REASON_APPLYNOW:
        // With unchanged selections there is no check at all. Otherwise the installable options
        // come first, and a Cancel there skips the document check, so one press of OK shows no
        // second dialog after a Cancel. Either Cancel keeps the sheet open.
        if (OptItemSelectionsChanged(p->pOptItem, p->cOptItem) &&
            (CheckConstraintsDlg(u, u->pFeatureItems, u->cFeatureItems, TRUE) == CONFLICT_CANCEL ||
             CheckDocumentConstraints(u, p->pOptItem, p->cOptItem) == CONFLICT_CANCEL))
            return CPSUICB_ACTION_NO_APPLY_EXIT;
        p->Result = CPSUI_OK;
        return CPSUICB_ACTION_ITEMS_APPLIED;
    case CPSUICB_REASON_ITEMS_REVERTED:
        // By now the items hold their earlier selections again, but printerData and the devmode
        // still have the undone ones. Both are refilled from the items before the marks are made
        // from them.
        for (WORD i = 0; i < u->cFeatureItems; ++i) StoreFeature(u, &u->pFeatureItems[i]);
        WriteInputSlot(u, &p->pOptItem[p->cOptItem - 1]);
        MarkAll(u, p->pOptItem, p->cOptItem);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    case CPSUICB_REASON_ABOUT:
        psui::ui::ShowAboutDialog(p->hDlg);
        return CPSUICB_ACTION_NONE;
    default: return CPSUICB_ACTION_NONE;
    }
}

// The sheet's entry function, called once per reason. INIT builds the UIDATA and leaves it in
// info->UserData, SET_RESULT passes the result on, and DESTROY copies the final selections into
// the Request and frees the UIDATA. The Request must therefore outlive the whole CallCompstui
// call.
LONG Entry(PROPSHEETUI_INFO* info, LPARAM lParam) {
    auto* request = reinterpret_cast<Request*>(info->lParamInit);
    request->reasons.push_back(info->Reason);
    auto* u = reinterpret_cast<UIDATA*>(info->UserData);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        u = FillUiData(request->hPrinter, request->pdmIn);
        if (u == nullptr) return -1;
        // The test's choice replaces whatever FillUiData set, before the sheet is prepared.
        u->bUpdatePermission = request->permission;
        COMPROPSHEETUI* sheet = PrepareDataForCommonUi(u, CPSUI_PDLGPAGE_PRINTERPROP, PackItems);
        if (sheet == nullptr) {
            // info->UserData is not set yet, so DESTROY could not find this UIDATA; each failure
            // after FillUiData has to free it here.
            psui::ui::FreeUiData(u);
            return -1;
        }
        sheet->pfnCallBack = Callback;
        u->pfnComPropSheet = info->pfnComPropSheet;
        u->hComPropSheet = info->hComPropSheet;
        // Has to precede MarkAll, so that a paper size given in the devmode, such as Legal, counts
        // when the choices are marked.
        DevModeFieldsToOptions(&u->devmode, u->devmode.dmPublic.dmFields, u->pPpd);
        MarkAll(u, sheet->pOptItem, sheet->cOptItem);
        DWORD pages = 0;
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                  reinterpret_cast<LPARAM>(sheet), reinterpret_cast<LPARAM>(&pages)) == 0) {
            psui::ui::FreeUiData(u);
            return -1;
        }
        // From here on the instance owns the UIDATA, and DESTROY releases it.
        info->UserData = reinterpret_cast<ULONG_PTR>(u);
        info->Result = 0;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        // Hands the page's result up to the caller; the tests see it as sheet.result.
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result);
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        // Refuses when there is no valid UIDATA, as after a failed INIT; the Request then keeps
        // its 0xEE bytes.
        if (!psui::ui::ValidUiData(u)) return -1;
        // Copied before FreeUiData, which ends the life of the source. Entry 0 is the duplex unit
        // and entry 1 the feeder.
        std::copy_n(u->printerData.aFeatures, 2, request->installed);
        request->inputSlot = u->devmode.dmPrivate.aFeatures[InputSlotFeature(u)];
        request->ignored = u->bIgnoreConflicts;
        psui::ui::FreeUiData(u);
        return 1;
    default: return 1;
    }
}

struct SheetResult {
    sheet_test::SheetRun sheet;
    Request request;
};

// Runs one sheet from start to finish under a script. The recorder wraps the scripted front end
// and is installed for this scope only; when CallCompstui returns, the sheet is closed and the
// Request filled.
SheetResult RunScript(const ScratchPrinter& printer, const std::string& script, bool permission = true,
              const DEVMODEW* pdmIn = nullptr) {
    SheetResult run;
    run.request.hPrinter = printer.handle();
    run.request.permission = permission;
    run.request.pdmIn = pdmIn;
    std::ostringstream out;
    psui::platform::sheets::ScriptedFrontEnd frontEnd(out, psui::platform::sheets::ScriptedFrontEnd::Format::Json);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(frontEnd.Load(script)) << frontEnd.Error();
    sheet_test::Recorder recorder(frontEnd);
    psui::platform::sheets::ScopedFrontEnd installed(&recorder);
    run.sheet.returned =
        CallCompstui(nullptr, Entry, reinterpret_cast<LPARAM>(&run.request), &run.sheet.result);
    run.sheet.transcript = out.str();
    run.sheet.error = frontEnd.Error();
    run.sheet.views = std::move(recorder.views);
    run.sheet.dialogs = std::move(recorder.dialogs);
    return run;
}

// Returns a reference into the view, so the view must outlive it. A missing name throws, which
// fails the test with that name in the message.
const psui::platform::sheets::ItemView& Item(const SheetView& view, const std::string& name) {
    for (const auto& item : view.items)
        if (item.name == name) return item;
    throw std::runtime_error("no item " + name);
}

bool Visible(const DialogView& dialog, int id) { return Control(dialog, id).visible; }

// Reads the transcript as one JSON object per line and keeps the reasons of the callback events in
// the order they came.
std::vector<std::string> Callbacks(const std::string& transcript) {
    std::vector<std::string> reasons;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        auto event = nlohmann::json::parse(line);
        if (event["event"] == "callback") reasons.push_back(event["reason"]);
    }
    return reasons;
}

// Takes the choice's place in the list, not an option number; a place past the end throws.
bool Marked(const psui::platform::sheets::ItemView& item, int choice) {
    return item.choices.at(choice).flags & OPTPF_OVERLAY_WARNING_ICON;
}

// Option numbers as stored. For installable options they equal the list choice; for trays the
// choice is one higher.
constexpr BYTE kInstalled = 0, kNotInstalled = 1;
constexpr BYTE kUpperTray = 0, kEnvelopeTray = 1;

TEST(ConflictMarks, RuledOutChoicesCarryTheWarningOverlay) {
    ScratchPrinter printer(ConstrainedPpd());
    SheetResult run = RunScript(printer, "press cancel\n");
    ASSERT_EQ(run.sheet.error, "");
    ASSERT_FALSE(run.sheet.views.empty());
    const SheetView& view = run.sheet.views.front();
    // The feeder needs the duplex unit, which is not installed.
    EXPECT_TRUE(Marked(Item(view, "Envelope Feeder"), kInstalled));
    EXPECT_FALSE(Marked(Item(view, "Envelope Feeder"), kNotInstalled));
    EXPECT_FALSE(Marked(Item(view, "Duplex Unit"), kInstalled));
    // Without the feeder there is no envelope tray; automatic selection is never marked.
    const auto& source = Item(view, "Paper Source");
    // Automatic selection and the two trays.
    ASSERT_EQ(source.choices.size(), 3u);
    EXPECT_FALSE(Marked(source, 0));
    EXPECT_FALSE(Marked(source, 1));
    EXPECT_TRUE(Marked(source, 2));
}

TEST(ConflictsDialog, ShowsTheItemTheConflictAndAllThreeAnswers) {
    ScratchPrinter printer(ConstrainedPpd());
    // The answer is queued before the selection that opens the dialog, since the dialog needs it
    // at once.
    SheetResult run = RunScript(printer, "answer Cancel\nselect \"Envelope Feeder\" Installed\npress cancel\n");
    ASSERT_EQ(run.sheet.error, "");
    ASSERT_EQ(run.sheet.dialogs.size(), 1u);
    const DialogView& d = run.sheet.dialogs[0];
    EXPECT_EQ(d.id, IDD_CONFLICTS);
    EXPECT_EQ(d.caption, "Conflicts");
    EXPECT_EQ(Control(d, IDC_CONFLICT_ITEM).text, "Envelope Feeder");
    EXPECT_EQ(Control(d, IDC_CONFLICT_ITEM_SEL).text, "Installed");
    EXPECT_EQ(Control(d, IDC_CONFLICT_FEATURE).text, "Duplex Unit");
    EXPECT_EQ(Control(d, IDC_CONFLICT_OPTION).text, "Not Installed");
    for (int id : {IDC_RESOLVE, IDCANCEL, IDC_IGNORE}) EXPECT_TRUE(Visible(d, id)) << id;
    EXPECT_EQ(Control(d, IDC_CANCEL_HINT).text, "Click CANCEL to return to the previous selection.");
}

TEST(ConflictsDialog, AnswersDoWhatTheySay) {
    ScratchPrinter printer(ConstrainedPpd());
    struct Case {
        const char* answer;
        BYTE inputSlot;  // where the paper source ends
        BOOL ignored;
    };
    // From the upper tray to the ruled-out envelope tray: Cancel goes back,
    // Resolve takes the first allowed choice (automatic), Ignore stays.
    for (const Case& c : {Case{"Cancel", kUpperTray, FALSE}, Case{"Resolve", NO_SELECTION, FALSE},
                          Case{"Ignore", kEnvelopeTray, TRUE}}) {
        // Starting from the upper tray keeps the outcomes apart: from automatic, Cancel and
        // Resolve would both end at automatic. The single dialog also shows that choosing the
        // upper tray raised no conflict.
        SheetResult run = RunScript(printer, std::string("select \"Paper Source\" \"Upper Tray\"\nanswer ") +
                                                 c.answer + "\nselect \"Paper Source\" \"Envelope Tray\"\n"
                                                 "press cancel\n");
        ASSERT_EQ(run.sheet.error, "") << c.answer;
        EXPECT_EQ(run.sheet.dialogs.size(), 1u) << c.answer;
        EXPECT_EQ(run.request.inputSlot, c.inputSlot) << c.answer;
        EXPECT_EQ(run.request.ignored, c.ignored) << c.answer;
        const auto& source = Item(run.sheet.views.back(), "Paper Source");
        EXPECT_EQ(source.sel, c.inputSlot == NO_SELECTION ? 0 : c.inputSlot + 1) << c.answer;
    }
}

TEST(ConflictsDialog, IgnoreSilencesLaterChangesButNotTheCheckOnOk) {
    ScratchPrinter printer(ConstrainedPpd());
    // No answer is queued for a second dialog: one would end the run with an error.
    SheetResult run = RunScript(printer,
                        "answer Ignore\nselect \"Paper Source\" \"Envelope Tray\"\n"
                        "select \"Envelope Feeder\" Installed\n"
                        "answer Cancel\npress ok\npress cancel\n");
    ASSERT_EQ(run.sheet.error, "");
    // The feeder was stored although it conflicts, because Ignore was in force.
    EXPECT_EQ(run.request.installed[1], kInstalled);
    // One from choosing the tray and one from OK; choosing the feeder opened none.
    ASSERT_EQ(run.sheet.dialogs.size(), 2u);
    // The check on OK: the feeder still conflicts with the missing duplex unit,
    // an installable option, so Ignore stays and Resolve goes.
    // Both options now stand in each other's way; the walk meets the duplex unit first.
    const DialogView& final = run.sheet.dialogs[1];
    EXPECT_EQ(Control(final, IDC_CONFLICT_ITEM).text, "Duplex Unit");
    EXPECT_EQ(Control(final, IDC_CONFLICT_FEATURE).text, "Envelope Feeder");
    EXPECT_FALSE(Visible(final, IDC_RESOLVE));
    EXPECT_EQ(Control(final, IDC_RESOLVE_HINT).text, "");
    EXPECT_TRUE(Visible(final, IDC_IGNORE));
    EXPECT_EQ(Control(final, IDC_IGNORE_HINT).text, "Click IGNORE to stay with the conflicting selection.");
    EXPECT_EQ(Control(final, IDC_CANCEL_HINT).text, "Click CANCEL to return to the dialog.");
    // Cancel kept the sheet open; the script then closed it.
    EXPECT_EQ(run.sheet.result, static_cast<DWORD>(CPSUI_CANCEL));
}

TEST(ConflictsDialog, FinalCheckOfADocumentConflictOffersOnlyCancel) {
    ScratchPrinter printer(ConstrainedPpd());
    DRVDEVMODE legal{};
    {
        // Open is used just to get a complete default devmode, copied out before the block ends
        // and the UIDATA goes.
        auto u = Open(printer.handle());
        ASSERT_NE(u.get(), nullptr);
        legal = u->devmode;
    }
    // The field bits mark the form name and paper size below as set.
    legal.dmPublic.dmFields |= DM_FORMNAME | DM_PAPERSIZE;
    legal.dmPublic.dmPaperSize = 5;  // Legal in the standard forms
    // Five letters and the terminating zero.
    std::copy_n(u"Legal", 6, legal.dmPublic.dmFormName);
    // With the feeder fitted, only the Legal paper rules out the envelope tray.
    SheetResult run = RunScript(printer,
                        "select \"Duplex Unit\" Installed\nselect \"Envelope Feeder\" Installed\n"
                        "answer Ignore\nselect \"Paper Source\" \"Envelope Tray\"\n"
                        "answer Cancel\npress ok\npress cancel\n",
                        true, &legal.dmPublic);
    ASSERT_EQ(run.sheet.error, "") << run.sheet.transcript;
    // Choosing the tray gives the first and OK the second. Duplex unit and feeder are both fitted,
    // so the installable check passes silently and the document check is the one that asks.
    ASSERT_EQ(run.sheet.dialogs.size(), 2u);
    EXPECT_EQ(Control(run.sheet.dialogs[0], IDC_CONFLICT_FEATURE).text, "PageSize");  // no translation: the keyword
    EXPECT_EQ(Control(run.sheet.dialogs[0], IDC_CONFLICT_OPTION).text, "Legal");
    const DialogView& final = run.sheet.dialogs[1];
    EXPECT_FALSE(Visible(final, IDC_RESOLVE));
    EXPECT_FALSE(Visible(final, IDC_IGNORE));
    EXPECT_TRUE(Visible(final, IDCANCEL));
    EXPECT_EQ(Control(final, IDC_IGNORE_HINT).text, "");
    EXPECT_EQ(Control(final, IDC_RESOLVE_HINT).text, "");
}

TEST(ConflictSheet, UndoRestoresTheItemsAndReportsThem) {
    ScratchPrinter printer(ConstrainedPpd());
    SheetResult run = RunScript(printer, "select \"Duplex Unit\" Installed\npress undo\npress cancel\n");
    ASSERT_EQ(run.sheet.error, "");
    EXPECT_EQ(Callbacks(run.sheet.transcript),
              (std::vector<std::string>{"CPSUICB_REASON_SEL_CHANGED", "CPSUICB_REASON_ITEMS_REVERTED"}));
    // Shows that the revert reached printerData and not just the items on screen.
    EXPECT_EQ(run.request.installed[0], kNotInstalled);
    // And with the duplex unit gone again, the feeder is ruled out once more.
    EXPECT_TRUE(Marked(Item(run.sheet.views.back(), "Envelope Feeder"), kInstalled));
}

TEST(ConflictSheet, WithoutUpdatePermissionNothingChanges) {
    ScratchPrinter printer(ConstrainedPpd());
    // Needs no closing press, because the refused selection already ends the run with an error.
    SheetResult refused = RunScript(printer, "select \"Duplex Unit\" Installed\n", false);
    EXPECT_NE(refused.sheet.error, "");  // the host refuses a change on a read-only sheet
    SheetResult closed = RunScript(printer, "press ok\n", false);
    EXPECT_EQ(closed.sheet.error, "");
    EXPECT_FALSE(closed.sheet.views.front().permission);
    EXPECT_EQ(Callbacks(closed.sheet.transcript), std::vector<std::string>{});
    // Not 0xEE, so the instance was still destroyed in the normal way and reported its unchanged
    // option.
    EXPECT_EQ(closed.request.installed[0], kNotInstalled);
    EXPECT_TRUE(closed.sheet.dialogs.empty());
}

}  // namespace
}  // namespace psui::test::ui
