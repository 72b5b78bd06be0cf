// The property-sheet host driven through the scripted front end with a small
// sheet entry of our own: reasons, callbacks and their answers, Undo, the
// read-only sheet, refusals, and the view model.
#include "sheet_fixture.h"

#include "platform/module/library_registry.h"
#include "platform/sheets/listing_front_end.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in use (its header ships with clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace sheet_test;
using psui::platform::sheets::ScriptedFrontEnd;

// AddressSanitizer replaces malloc, so glibc's own statistics wouldn't count the program's blocks
// there and its runtime is asked instead. Only the difference between two readings from the same
// build means anything.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Expects one JSON object per line. A line that doesn't parse throws, which fails the test that
// asked for the events.
std::vector<nlohmann::json> Events(const std::string& transcript) {
    std::vector<nlohmann::json> events;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

TEST(SheetHost, RunsTheEntryThroughItsReasonsAndHandsBackItsResult) {
    // The expected result, the callback reasons in order, and the name of the result in the
    // transcript's last event.
    struct Case {
        const char* script;
        LRESULT setResult;
        std::vector<WORD> callbacks;
        const char* last;
    };
    const Case cases[] = {
        {"press ok\n", CPSUI_OK, {CPSUICB_REASON_APPLYNOW}, "ok"},
        {"press cancel\n", CPSUI_CANCEL, {}, "cancel"},
        {"# the end of the script cancels\n", CPSUI_CANCEL, {}, "cancel"},
    };
    for (const Case& c : cases) {
        TestSheet sheet;
        SheetRun run = RunSheet(sheet, c.script);
        EXPECT_EQ(run.error, "") << c.script;
        // The same four reasons come for OK and for Cancel; the difference lies in the result
        // delivered and in the apply callback.
        EXPECT_EQ(sheet.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                                    PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}))
            << c.script;
        EXPECT_EQ(sheet.setResult, c.setResult) << c.script;
        // The result leaves the host three ways that have to agree: with SET_RESULT to the entry,
        // through the DWORD pointer, and as the return value.
        EXPECT_EQ(run.result, static_cast<DWORD>(c.setResult)) << c.script;
        EXPECT_EQ(run.returned, static_cast<LONG>(c.setResult)) << c.script;
        std::vector<WORD> reasons;
        for (const auto& call : sheet.calls) reasons.push_back(call.reason);
        // Only OK asks the module to apply; a cancelled sheet closes without one callback.
        EXPECT_EQ(reasons, c.callbacks) << c.script;
        EXPECT_NE(sheet.added, 0) << c.script;
        EXPECT_EQ(sheet.addedCount, 1u) << c.script;
        EXPECT_EQ(Events(run.transcript).back(), (nlohmann::json{{"event", "result"}, {"result", c.last}}));
    }
}

TEST(SheetHost, ServiceFunctionLoadsTheHostsStringsCutToTheBuffer) {
    TestSheet sheet;
    RunSheet(sheet, "");
    EXPECT_EQ(sheet.loadedString, u"Portrai");  // "Portrait" in 8 units with the terminator
    // The length leaves out the terminator: 7 characters and the terminator fill the 8 units.
    EXPECT_EQ(sheet.loadedLength, 7);
}

TEST(SheetHost, FailsWithoutTouchingTheResultWhenTheSheetCannotRun) {
    {
        TestSheet sheet;
        // A value that is no sheet result, so a write by the host on a failing path would be
        // visible.
        DWORD result = 0xDEAD;
        // Installs no front end for the length of this block, whatever was in place before.
        psui::platform::sheets::ScopedFrontEnd none(nullptr);
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, &TestSheet::Entry, reinterpret_cast<LPARAM>(&sheet), &result), -1);
        EXPECT_EQ(result, 0xDEADu);
        EXPECT_TRUE(sheet.reasons.empty()) << "the entry is not called without a front end";
    }
    // Each case breaks one thing through setUp; the reasons list then tells how far the run got
    // before the host gave up.
    struct Case {
        const char* what;
        std::function<void(TestSheet&)> setUp;
        std::vector<WORD> reasons;
    };
    // An entry that fails INIT hears nothing more, while one whose INIT succeeded still gets
    // DESTROY so it can free what it set up. None of the cases reaches SET_RESULT.
    const Case cases[] = {
        {"init fails", [](TestSheet& s) { s.failInit = true; }, {PROPSHEETUI_REASON_INIT}},
        {"no page added", [](TestSheet& s) { s.addPage = false; },
         {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}},
        {"item of the wrong size",
         [](TestSheet& s) { s.tweak = [](COMPROPSHEETUI& c) { c.pOptItem[kPaper].cbSize = 72; }; },
         {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}},
        {"choice of the wrong size",
         [](TestSheet& s) { s.tweak = [](COMPROPSHEETUI& c) { c.pOptItem[kPaper].pOptType->pOptParam[2].cbSize = 40; }; },
         {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}},
        {"unknown page set", [](TestSheet& s) { s.pageSet = 7; },
         {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}},
    };
    for (const Case& c : cases) {
        TestSheet sheet;
        c.setUp(sheet);
        // The script would press OK, but the sheet is refused before any of its lines can take
        // effect.
        SheetRun run = RunSheet(sheet, "press ok\n");
        EXPECT_EQ(run.returned, -1) << c.what;
        // RunSheet starts from the same marker value, so this shows the result was left alone here
        // too.
        EXPECT_EQ(run.result, 0xDEADu) << c.what;
        EXPECT_EQ(sheet.reasons, c.reasons) << c.what;
    }
}

TEST(SheetHost, IsReachedThroughTheLibraryRegistry) {
    HMODULE lib = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(lib, nullptr);
    // Taking the type from the declaration keeps the cast in step with the function's real
    // signature.
    auto entry = reinterpret_cast<decltype(&CommonPropertySheetUIW)>(GetProcAddress(lib, "CommonPropertySheetUIW"));
    // The registry hands out the very function this test is linked with, so the other tests'
    // direct calls cover that route as well.
    EXPECT_EQ(entry, &CommonPropertySheetUIW);
    FreeLibrary(lib);
}

TEST(SheetHost, ChangesCallBackWithOldSelectionAndMarkTheItemChanged) {
    TestSheet sheet;
    // Five lines but four callbacks: Paper, Copies, the Copies check box and the apply. Quiet
    // changes without one.
    SheetRun run = RunSheet(sheet, "select Paper A4\nset Copies 5\ncheck Copies off\nselect Quiet No\npress ok\n");
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(sheet.calls.size(), 4u);
    const auto& sel = sheet.calls[0];
    EXPECT_EQ(sel.reason, CPSUICB_REASON_SEL_CHANGED);
    EXPECT_EQ(sel.index, kPaper);
    EXPECT_EQ(sel.oldSel, 0);
    EXPECT_EQ(sel.sels[kPaper], 1) << "the item holds the new choice when the callback runs";
    EXPECT_TRUE(sel.flags[kPaper] & OPTIF_CHANGEONCE);
    EXPECT_FALSE(sel.flags[kCopies] & OPTIF_CHANGEONCE);
    EXPECT_EQ(sheet.calls[1].reason, CPSUICB_REASON_SEL_CHANGED);
    // Copies goes from 1 to 5, so for a number the old selection is the old value, not the index
    // of a choice.
    EXPECT_EQ(sheet.calls[1].oldSel, 1);
    EXPECT_EQ(sheet.calls[1].sels[kCopies], 5);
    EXPECT_EQ(sheet.calls[2].reason, CPSUICB_REASON_ECB_CHANGED);
    // As with a selection, the check box already has its new state when its callback runs.
    EXPECT_FALSE(sheet.calls[2].flags[kCopies] & OPTIF_ECB_CHECKED);
    // The item without OPTIF_CALLBACK changes silently, but is still marked.
    EXPECT_EQ(sheet.calls[3].reason, CPSUICB_REASON_APPLYNOW);
    // Applying concerns no single item, hence the index -1.
    EXPECT_EQ(sheet.calls[3].index, -1);
    EXPECT_EQ(sheet.finalSels[kQuiet], 1);
    EXPECT_TRUE(sheet.finalFlags[kQuiet] & OPTIF_CHANGEONCE);

    auto events = Events(run.transcript);
    // Three change callbacks, the apply and the result. The silent change of Quiet leaves no
    // event.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], (nlohmann::json{{"event", "callback"}, {"reason", "CPSUICB_REASON_SEL_CHANGED"},
                                         {"item", "Paper"}, {"index", kPaper}, {"sel", 1}, {"oldSel", 0},
                                         {"action", "CPSUICB_ACTION_NONE"}}));
    EXPECT_EQ(events[2]["reason"], "CPSUICB_REASON_ECB_CHANGED");
    // The whole object is compared, so an apply event that carried item, index or selection fields
    // would fail.
    EXPECT_EQ(events[3], (nlohmann::json{{"event", "callback"}, {"reason", "CPSUICB_REASON_APPLYNOW"},
                                         {"action", "CPSUICB_ACTION_NONE"}}));
}

TEST(SheetHost, SelectingTheCurrentChoiceChangesNothing) {
    TestSheet sheet;
    // Letter is already selected and Collate already checked, so both lines are accepted without
    // an error, a callback or a mark.
    SheetRun run = RunSheet(sheet, "select Paper Letter\ncheck Copies on\npress cancel\n");
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(sheet.calls.empty());
    EXPECT_FALSE(sheet.finalFlags[kPaper] & OPTIF_CHANGEONCE);
}

TEST(SheetHost, RedrawsWhatTheCallbackAnswerAsksFor) {
    // The callback moves Duplex to its second choice and flags it changed;
    // only an answer that asks for a redraw shows that.
    struct Case {
        // What the callback returns, the Duplex selection the second view must show, and the items
        // the front end is told to redraw.
        LONG answer;
        LONG duplexShown;
        std::vector<int> redrawn;
    };
    // The answers go from nothing, through the one item flagged OPTIF_CHANGED, to all seven items
    // whether flagged or not.
    const Case cases[] = {
        {CPSUICB_ACTION_NONE, 0, {}},
        {CPSUICB_ACTION_OPTIF_CHANGED, 1, {kDuplex}},
        {CPSUICB_ACTION_REINIT_ITEMS, 1, {kGroup, kPaper, kCopies, kDuplex, kHidden, kDisabled, kQuiet}},
    };
    for (const Case& c : cases) {
        TestSheet sheet;
        sheet.onCallback = [&](CPSUICBPARAM& p) {
            // Other reasons pass through untouched, so Duplex moves just once, on the selection of
            // Paper.
            if (p.Reason != CPSUICB_REASON_SEL_CHANGED) return CPSUICB_ACTION_NONE;
            // Writes straight into the sheet's own records; the host learns of it only through the
            // answer.
            p.pOptItem[kDuplex].Sel = 1;
            p.pOptItem[kDuplex].Flags |= OPTIF_CHANGED;
            return c.answer;
        };
        SheetRun run = RunSheet(sheet, "select Paper A4\npress cancel\n");
        ASSERT_EQ(run.error, "") << c.answer;
        // The second view holds the state after the selection, which is the one the cases differ
        // in.
        ASSERT_EQ(run.views.size(), 2u);
        EXPECT_EQ(run.views[1].items[kDuplex].sel, c.duplexShown) << c.answer;
        EXPECT_EQ(run.views[1].items[kPaper].sel, 1) << "the user's own change is always shown";
        if (c.redrawn.empty()) {
            EXPECT_TRUE(run.redrawn.empty()) << c.answer;
            // With the answer NONE the module's record and the view part ways: the record says 1
            // while the view still shows 0.
            EXPECT_TRUE(sheet.finalFlags[kDuplex] & OPTIF_CHANGED) << "left for a later redraw";
        } else {
            ASSERT_EQ(run.redrawn.size(), 1u) << c.answer;
            EXPECT_EQ(run.redrawn[0], c.redrawn) << c.answer;
            EXPECT_FALSE(sheet.finalFlags[kDuplex] & OPTIF_CHANGED) << "cleared once drawn";
        }
    }
}

TEST(SheetHost, ShowsTheUsersChangeBeforeTheModuleHearsOfIt) {
    // A dialog the callback opens must show over the new choice, not the old.
    TestSheet sheet;
    // The answer asks for no redraw, so what the front end sees comes from the user's change
    // itself.
    sheet.onCallback = [](CPSUICBPARAM&) { return CPSUICB_ACTION_NONE; };
    SheetRun run = RunSheet(sheet, "select Paper A4\nselect Paper A4\nselect Paper Letter\npress cancel\n");
    ASSERT_EQ(run.error, "");
    using Change = sheet_test::Recorder::ItemChange;
    // Three lines give two entries: the second line selects A4 again, which is already selected,
    // and the third goes back to Letter.
    EXPECT_EQ(run.itemChanges, (std::vector<Change>{{kPaper, 1, 0}, {kPaper, 0, 1}}))
        << "once per real change, each before its callback";
}

TEST(SheetHost, NoApplyExitKeepsTheSheetOpen) {
    TestSheet sheet;
    int applies = 0;
    sheet.onCallback = [&](CPSUICBPARAM& p) {
        if (p.Reason != CPSUICB_REASON_APPLYNOW) return CPSUICB_ACTION_NONE;
        p.Result = CPSUI_OK;
        // The first apply is refused and the second accepted, so both paths are taken in one run
        // on the same sheet.
        return ++applies == 1 ? CPSUICB_ACTION_NO_APPLY_EXIT : CPSUICB_ACTION_ITEMS_APPLIED;
    };
    SheetRun run = RunSheet(sheet, "press ok\nselect Paper A4\npress ok\n");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(sheet.setResult, CPSUI_OK);
    EXPECT_EQ(sheet.finalSels[kPaper], 1) << "the sheet took actions after the refused apply";

    TestSheet stubborn;
    // This one refuses every apply, so OK can't close the sheet and the end of the script has to.
    stubborn.onCallback = [](CPSUICBPARAM& p) {
        return p.Reason == CPSUICB_REASON_APPLYNOW ? CPSUICB_ACTION_NO_APPLY_EXIT : CPSUICB_ACTION_NONE;
    };
    run = RunSheet(stubborn, "press ok\n");
    // Running out of lines counts as Cancel, even though the last action was OK.
    EXPECT_EQ(stubborn.setResult, CPSUI_CANCEL) << "the script ended while the sheet stayed open";
}

TEST(SheetHost, UndoRestoresTheShownSelectionsBeforeReportingTheRevert) {
    TestSheet sheet;
    sheet.onCallback = [](CPSUICBPARAM& p) {
        // Answers the revert like a module that recomputes its items, which makes the front end
        // refresh after the undo.
        return p.Reason == CPSUICB_REASON_ITEMS_REVERTED ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
    };
    SheetRun run = RunSheet(sheet, "select Paper A4\nset Copies 7\ncheck Copies off\npress undo\npress ok\n");
    ASSERT_EQ(run.error, "");
    ASSERT_EQ(sheet.calls.size(), 5u);
    // Calls 0 to 2 are the three changes, 3 is the revert and 4 the apply.
    const auto& revert = sheet.calls[3];
    EXPECT_EQ(revert.reason, CPSUICB_REASON_ITEMS_REVERTED);
    EXPECT_EQ(revert.index, -1);
    // The callback already finds the values from before the script: Paper back from 1 to 0, Copies
    // from 7 to 1, and the box checked again.
    EXPECT_EQ(revert.sels[kPaper], 0);
    EXPECT_EQ(revert.sels[kCopies], 1);
    EXPECT_TRUE(revert.flags[kCopies] & OPTIF_ECB_CHECKED);
    // The undo clears the changed mark on every item, so a module that looks at it sees an
    // untouched sheet.
    for (DWORD f : revert.flags) EXPECT_FALSE(f & OPTIF_CHANGEONCE);
    ASSERT_FALSE(run.views.empty());
    EXPECT_EQ(run.views.back().items[kPaper].sel, 0) << "the front end sees the restored items";
    // Each callback adds one event, so the transcript has the revert at the same position as the
    // list of calls.
    EXPECT_EQ(Events(run.transcript)[3]["reason"], "CPSUICB_REASON_ITEMS_REVERTED");
}

TEST(SheetHost, ReadOnlySheetChangesNothingAndAppliesNothing) {
    TestSheet sheet;
    // Assigning the flags instead of adding to them drops the permission to change items and
    // leaves only the About box.
    sheet.sheetFlags = CPSUIF_ABOUT_CALLBACK;
    SheetRun run = RunSheet(sheet, "select Paper A4\n");
    // The refused line ends the run as a failure, not just as a line without effect.
    EXPECT_EQ(run.returned, -1);
    EXPECT_EQ(run.error, "line 1: the sheet is read-only: item \"Paper\" (#1) can't be changed");
    EXPECT_TRUE(sheet.calls.empty());
    EXPECT_EQ(sheet.finalSels[kPaper], 0);
    // A run ended by a script error still closes the sheet in order: the entry gets Cancel as its
    // result and then DESTROY.
    EXPECT_EQ(sheet.setResult, CPSUI_CANCEL);
    EXPECT_EQ(sheet.reasons.back(), PROPSHEETUI_REASON_DESTROY);

    TestSheet looked;
    looked.sheetFlags = CPSUIF_ABOUT_CALLBACK;
    // None of these three changes an item, so the script runs through; undo and OK are accepted
    // but call nothing.
    run = RunSheet(looked, "press undo\npress about\npress ok\n");
    EXPECT_EQ(run.error, "");
    ASSERT_EQ(looked.calls.size(), 1u) << "only the About box is asked for";
    EXPECT_EQ(looked.calls[0].reason, CPSUICB_REASON_ABOUT);
    EXPECT_EQ(looked.setResult, CPSUI_OK) << "OK on a read-only sheet closes it without applying";
    EXPECT_EQ(run.returned, 1);
}

TEST(SheetHost, RefusesWhatTheUserCannotDoAndEndsTheRun) {
    using Tweak = std::function<void(COMPROPSHEETUI&)>;
    // The error is compared as a whole, so the wording, the line number and the item index are all
    // fixed here. An empty tweak leaves the sheet as it is.
    struct Case {
        const char* script;
        const char* error;
        Tweak tweak;
    };
    const Case cases[] = {
        {"select Secret No", "line 1: item \"Secret\" (#4) is hidden", {}},
        {"select Paper A4", "line 1: item \"Paper\" (#1) is hidden",
         [](COMPROPSHEETUI& s) { s.pOptItem[kGroup].Flags |= OPTIF_HIDE; }},  // under a hidden heading
        {"select Locked No", "line 1: item \"Locked\" (#5) is disabled", {}},
        {"select #4 #0", "line 1: item \"Say \\\"no\\\"\\n\\x01\" (#4) is hidden",  // kept on one line
         [](COMPROPSHEETUI& s) { s.pOptItem[kHidden].pName = const_cast<PWSTR>(u"Say \"no\"\n\x01"); }},
        {"select Duplex \"Long Side\"", "line 1: choice \"Long Side\" of item \"Duplex\" (#3) is hidden", {}},
        {"select Duplex #1", "line 1: choice \"Short Side\" of item \"Duplex\" (#3) is disabled",
         [](COMPROPSHEETUI& s) { s.pOptItem[kDuplex].pOptType->pOptParam[1].Flags |= OPTPF_DISABLED; }},
        {"set Copies 100", "line 1: 100 is out of range for item \"Copies\" (#2): 1 to 99", {}},
        {"set Copies 0", "line 1: 0 is out of range for item \"Copies\" (#2): 1 to 99", {}},
        {"select Copies #1", "line 1: item \"Copies\" (#2) is a number; use set", {}},
        {"set Paper 1", "line 1: item \"Paper\" (#1) is not a number; use select", {}},
        {"check Paper on", "line 1: item \"Paper\" (#1) has no check box", {}},
        {"check Copies off", "line 1: item \"Copies\" (#2) has no check box",
         [](COMPROPSHEETUI& s) { s.pOptItem[kCopies].Flags |= OPTIF_EXT_HIDE; }},
        {"check Copies off", "line 1: the check box of item \"Copies\" (#2) is disabled",
         [](COMPROPSHEETUI& s) { s.pOptItem[kCopies].Flags |= OPTIF_EXT_DISABLED; }},
        {"select \"Paper Handling\" #0", "line 1: item \"Paper Handling\" (#0) is a heading", {}},
        {"select Paper #3", "line 1: item \"Paper\" has no choice \"#3\"", {}},
        {"select Paper Tabloid", "line 1: item \"Paper\" has no choice \"Tabloid\"", {}},
        {"\nselect Tray Upper", "line 2: no item \"Tray\"", {}},
        {"select #7 #0", "line 1: no item \"#7\"", {}},
        {"select dm:3 #0", "line 1: no item \"dm:3\"", {}},
        {"press ok\nselect Paper A4", "line 2: the sheet closed before this line", {}},
        {"answer OK\npress ok", "line 1: answer \"OK\" was never used: no dialog or message box came up for it", {}},
    };
    for (const Case& c : cases) {
        TestSheet sheet;
        // Runs on the finished sheet description, first for what the cases share and then for the
        // case's own change, so a case can override the shared part.
        sheet.tweak = [&c](COMPROPSHEETUI& s) {
            s.Flags &= ~CPSUIF_ABOUT_CALLBACK;
            if (c.tweak) c.tweak(s);
        };
        SheetRun run = RunSheet(sheet, c.script);
        EXPECT_EQ(run.error, c.error) << c.script;
        // Whatever the refusal, the items keep their opening values: a line is checked before it
        // changes anything.
        EXPECT_EQ(sheet.finalSels[kPaper], 0) << c.script;
        EXPECT_EQ(sheet.finalSels[kDuplex], 0) << c.script;
        EXPECT_TRUE(sheet.finalFlags[kCopies] & OPTIF_ECB_CHECKED) << c.script;
        EXPECT_EQ(sheet.reasons.back(), PROPSHEETUI_REASON_DESTROY) << c.script;
    }
    TestSheet sheet;
    // Without this flag the sheet offers no About box, so pressing it is an error and not a
    // callback.
    sheet.tweak = [](COMPROPSHEETUI& s) { s.Flags &= ~CPSUIF_ABOUT_CALLBACK; };
    SheetRun run = RunSheet(sheet, "press about\n");
    EXPECT_EQ(run.error, "line 1: the sheet has no About box");
    EXPECT_EQ(run.returned, -1);
    EXPECT_EQ(sheet.setResult, CPSUI_CANCEL);
    // The transcript ends with the same text the caller gets, so a reader of the transcript alone
    // also learns why the run stopped.
    EXPECT_EQ(Events(run.transcript).back()["error"], run.error);
}

TEST(SheetHost, FindsItemsAndChoicesByNameIndexOrPublicId) {
    // The item index and the selection it must end with after OK.
    struct Case {
        const char* script;
        int item;
        LONG sel;
    };
    // Paper, "paper", #1 and dm:9 all reach the same item. The last two cases also show that names
    // are matched by their resolved text when the record holds a string id.
    const Case cases[] = {
        {"select Paper A4", kPaper, 1},
        {"select paper a4", kPaper, 1},               // case ignored when nothing matches exactly
        {"select \"  Paper \" \"A4\"", kPaper, 1},    // quotes, blanks around ignored
        {"select #1 #1", kPaper, 1},
        {"select dm:9 Envelope", kPaper, 2},
        {"select Duplex \"short side\"", kDuplex, 1},  // host strings by their text
        {"set copies 42", kCopies, 42},                // module string id through hInstCaller
    };
    for (const Case& c : cases) {
        TestSheet sheet;
        SheetRun run = RunSheet(sheet, std::string(c.script) + "\npress ok\n");
        EXPECT_EQ(run.error, "") << c.script;
        EXPECT_EQ(sheet.finalSels[c.item], c.sel) << c.script;
    }
    TestSheet twins;
    // Gives two items the name Paper, and Paper two choices that differ only in case: "Letter" at
    // 0 and "letter" at 1.
    twins.tweak = [](COMPROPSHEETUI& s) {
        s.pOptItem[kQuiet].pName = const_cast<PWSTR>(u"Paper");
        s.pOptItem[kPaper].pOptType->pOptParam[1].pData = const_cast<PWSTR>(u"letter");
    };
    SheetRun run = RunSheet(twins, "select Paper #0\n");
    // Two equally good matches are refused instead of taking the first; the indices in the message
    // are what a script can use to tell them apart.
    EXPECT_EQ(run.error, "line 1: item \"Paper\" is ambiguous: #1, #6");
    // The index avoids the doubled name, leaving only the choice to resolve.
    run = RunSheet(twins, "select #1 Letter\npress ok\n");
    EXPECT_EQ(run.error, "");
    // Had case been ignored from the start, "Letter" could have matched choice 1 as well.
    EXPECT_EQ(twins.finalSels[kPaper], 0) << "an exact match wins over a case-insensitive one";
}

TEST(SheetHost, ScriptSyntaxErrorsNameTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"jump Paper", "line 1: unknown action \"jump\""},
        {"\n\nselect \"Paper A4", "line 3: unterminated quote"},
        {"select Paper", "line 1: \"select\" takes 2 words"},
        {"press", "line 1: \"press\" takes 1 word"},
        {"set Copies many", "line 1: \"many\" is not a number"},
        {"set Copies 99999999999", "line 1: \"99999999999\" is not a number"},
        {"check Copies maybe", "line 1: check takes on or off"},
        {"press apply", "line 1: press takes ok, cancel, undo or about"},
    };
    for (const Case& c : cases) {
        TestSheet sheet;
        SheetRun run = RunSheet(sheet, c.script);
        // A script that can't be parsed gives -2, which sets it apart from the -1 of a run that
        // started and failed.
        EXPECT_EQ(run.returned, -2) << c.script;
        EXPECT_EQ(run.error, c.error) << c.script;
    }
    std::ostringstream out;
    ScriptedFrontEnd big(out, ScriptedFrontEnd::Format::Text);
    // One byte over the limit. A text of '#' alone is a comment and would otherwise be valid, so
    // its length is the only thing to refuse.
    EXPECT_FALSE(big.Load(std::string(ScriptedFrontEnd::kMaxScriptBytes + 1, '#')));
    EXPECT_NE(big.Error().find("longer than"), std::string::npos);
}

TEST(SheetHost, ModuleThatBreaksItsRecordsEndsTheRun) {
    TestSheet sheet;
    sheet.onCallback = [](CPSUICBPARAM& p) {
        // The record was valid when the sheet opened, so this is caught only if the host checks
        // the records again after a callback.
        p.pOptItem[kDuplex].pOptType->cbSize = 0;
        return CPSUICB_ACTION_OPTIF_CHANGED;
    };
    SheetRun run = RunSheet(sheet, "select Paper A4\npress ok\n");
    EXPECT_EQ(run.returned, -1);
    // The fault is the module's and not the script's, so it is reported as a failure without a
    // line number.
    EXPECT_EQ(run.failure, "item #3 has an option type of size 0");
    // The \"press ok\" on the second line no longer counts: the entry is told Cancel.
    EXPECT_EQ(sheet.setResult, CPSUI_CANCEL);
}

TEST(SheetHost, MessageBoxWhileDeliveringTheResultIsAnsweredOrFailsTheRun) {
    int answer = -1;
    TestSheet sheet;
    // The box comes up while SET_RESULT is being handled, after OK has already closed the sheet.
    sheet.onSetResult = [&] { answer = MessageBoxW(nullptr, u"Sure?", u"Restore", MB_OKCANCEL); };
    // The answer is queued ahead of the action that brings up the box, because nothing can be
    // added once the script's last line has run.
    SheetRun run = RunSheet(sheet, "answer Cancel\npress ok\n");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(answer, IDCANCEL);
    // Cancelling the box concerns the module alone; the sheet's own result stays OK.
    EXPECT_EQ(run.returned, 1);
    // Event 0 is the apply callback, so the box is recorded after it.
    EXPECT_EQ(Events(run.transcript)[1]["event"], "messagebox");

    // The same sheet without a queued answer: MessageBoxW returns 0, which is no button, and the
    // run fails although OK was pressed.
    run = RunSheet(sheet, "press ok\n");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(run.error, "line 1: message box \"Restore\" came up without a queued answer");
    EXPECT_EQ(run.returned, -1);
    // The result is written only once its delivery went through, so this late failure leaves the
    // caller's value alone.
    EXPECT_EQ(run.result, 0xDEADu);
    EXPECT_EQ(sheet.reasons.back(), PROPSHEETUI_REASON_DESTROY);
}

TEST(SheetHost, ListingShowsTheSheetOnceAndCancels) {
    TestSheet sheet;
    std::ostringstream out;
    psui::platform::sheets::ListingFrontEnd listing(out, psui::platform::sheets::ListingFrontEnd::Format::Text);
    psui::platform::sheets::ScopedFrontEnd installed(&listing);
    DWORD result = 0xDEAD;
    // No script is involved: the listing front end writes the sheet and closes it as Cancel, which
    // returns 0.
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, &TestSheet::Entry, reinterpret_cast<LPARAM>(&sheet), &result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    // The hidden item #4 is left out and the others keep their own indices, so a number read here
    // can be used in a script as #5 or #6. The indentation follows the item's level.
    EXPECT_EQ(out.str(),
              "Test Printer Properties (document)\n"
              "#0\tPaper Handling\n"
              "#1\t  Paper: Letter\n"
              "#2\tCopies: 1 copies [x] Collate\n"
              "#3\tDuplex: None\n"
              "#5\tLocked: Yes (disabled)\n"
              "#6\tQuiet: Yes\n");
}

TEST(SheetHost, TextTranscriptReadsAsSentences) {
    TestSheet sheet;
    SheetRun run = RunSheet(sheet, "select Paper A4\npress ok\n", ScriptedFrontEnd::Format::Text);
    // The parts that name an item are present only for a change; the apply has just its reason and
    // the answer.
    EXPECT_EQ(run.transcript,
              "callback SEL_CHANGED \"Paper\" #1 sel 1 (was 0) -> NONE\n"
              "callback APPLYNOW -> NONE\n"
              "result ok\n");
}

TEST(SheetViewModel, ShowsTheTreeWithResolvedTextsAndOnlyTheFieldsThatApply) {
    TestSheet sheet;
    SheetRun run = RunSheet(sheet, "");
    // The sheet is shown even when the script is empty, so there is a view of the opening state to
    // look at.
    ASSERT_FALSE(run.views.empty());
    nlohmann::json view = psui::platform::sheets::SheetViewJson(run.views[0]);
    EXPECT_EQ(view["pageSet"], "document");
    EXPECT_EQ(view["caption"], "Test Printer Properties");
    EXPECT_EQ(view["permission"], true);
    const nlohmann::json& items = view["items"];
    // Hidden items are part of the model too, marked as such, so that positions in the array equal
    // item indices.
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kItemCount));

    // Comparing the whole object also fixes what a heading doesn't have: no type, choices or
    // parent.
    EXPECT_EQ(items[kGroup], (nlohmann::json{{"index", 0}, {"level", 1}, {"name", "Paper Handling"}, {"sel", 64078},
                                             {"flags", {"OPTIF_COLLAPSE"}}, {"kind", "heading"}, {"collapsed", true},
                                             {"hidden", false}, {"disabled", false}, {"helpIndex", 1000},
                                             {"icon", 64078}, {"shown", true}}));
    const nlohmann::json& paper = items[kPaper];
    EXPECT_EQ(paper["type"], "TVOT_LISTBOX");
    // Paper is one level below the heading before it and so belongs to it; Copies is on the
    // heading's own level and has no parent.
    EXPECT_EQ(paper["parent"], kGroup);
    EXPECT_EQ(paper["dmPubID"], 9);
    EXPECT_EQ(paper["page"], "standard");
    EXPECT_EQ(paper["choices"][2], (nlohmann::json{{"name", "Envelope"}, {"icon", IDI_CPSUI_ENVELOPE},
                                                   {"flags", {"OPTPF_OVERLAY_WARNING_ICON"}}, {"ruledOut", true}}));
    EXPECT_EQ(paper["choices"][0].contains("ruledOut"), false) << "meanings only where they hold";
    EXPECT_EQ(paper["kind"], "list");
    // The order lists choice indices and leaves the choices where they are, so a selection keeps
    // its meaning: position 0 shows choice 1, A4.
    EXPECT_EQ(paper["order"], (nlohmann::json{1, 2, 0})) << "A4, Envelope, Letter";
    EXPECT_FALSE(paper.contains("range"));
    EXPECT_FALSE(paper.contains("ext"));

    const nlohmann::json& copies = items[kCopies];
    EXPECT_EQ(copies["name"], "Copies");
    EXPECT_EQ(copies["type"], "TVOT_UDARROW");
    // A number has a range and a suffix in place of choices, while Paper above has choices and no
    // range.
    EXPECT_EQ(copies["range"], (nlohmann::json{1, 99}));
    EXPECT_EQ(copies["suffix"], " copies");
    EXPECT_FALSE(copies.contains("choices"));
    EXPECT_FALSE(copies.contains("parent"));
    // The check box beside an item has its own name, flags and state, apart from those of the
    // item.
    EXPECT_EQ(copies["ext"], (nlohmann::json{{"name", "Collate"}, {"checkedName", "Collated"},
                                             {"icon", IDI_CPSUI_COLLATE}, {"checked", true}, {"flags", nlohmann::json::array()},
                                             {"hidden", false}, {"disabled", false}}));
    EXPECT_EQ(copies["kind"], "number");
    EXPECT_EQ(items[kDuplex]["type"], "TVOT_3STATES");
    EXPECT_EQ(items[kDuplex]["choices"][1]["name"], "Short Side");
    // A hidden choice stays in the list as well, which keeps the indices of the choices equal to
    // their selection values.
    EXPECT_EQ(items[kDuplex]["choices"][2]["flags"], (nlohmann::json{"OPTPF_HIDE"}));
    EXPECT_EQ(items[kDuplex]["choices"][2]["hidden"], true);
    EXPECT_EQ(items[kDuplex]["kind"], "radios");
    // \"shown\" sums up whether the item is visible, while \"hidden\" reports its state.
    EXPECT_EQ(items[kHidden]["shown"], false);
    EXPECT_EQ(items[kHidden]["hidden"], true);
    EXPECT_EQ(items[kHidden]["type"], "TVOT_2STATES");

    TestSheet printer;
    printer.pageSet = CPSUI_PDLGPAGE_PRINTERPROP;
    // Without any flags the sheet lacks the permission to change items, which the view reports as
    // false.
    printer.sheetFlags = 0;
    run = RunSheet(printer, "");
    view = psui::platform::sheets::SheetViewJson(run.views[0]);
    EXPECT_EQ(view["pageSet"], "printer");
    EXPECT_EQ(view["permission"], false);
    EXPECT_FALSE(view["items"][kPaper].contains("page")) << "only the document set has a standard page";
}

// A sorted list is shown with the numbers in its names by value: "20" before
// "199", "Label 2" before "Label 10".
TEST(SheetViewModel, SortedListsOrderNumbersByValue) {
    // No two neighbours are in their final order, and the numbers stand both alone and after a
    // common word.
    const char16_t* names[] = {u"Label 10", u"199", u"Label 2", u"20", u"A4"};
    // The records are zeroed and their sizes left unset: BuildItemView is called directly here,
    // without the host that checks them.
    OPTPARAM params[5] = {};
    for (int i = 0; i < 5; ++i) params[i].pData = const_cast<PWSTR>(names[i]);
    OPTTYPE type = {};
    type.Type = TVOT_LISTBOX;
    type.Count = 5;
    // Asks for the sorted order; the choices themselves stay where they are in params.
    type.Style = OTS_LBCB_SORT;
    type.pOptParam = params;
    OPTITEM item = {};
    item.Level = 1;
    item.pName = const_cast<PWSTR>(u"Paper");
    item.pOptType = &type;
    COMPROPSHEETUI sheet = {};
    sheet.cOptItem = 1;
    sheet.pOptItem = &item;
    // By index this reads 20, 199, A4, Label 2, Label 10. Comparing digit by digit would put 199
    // before 20 and Label 10 before Label 2.
    EXPECT_EQ(psui::platform::sheets::BuildItemView(sheet, 0).order, (std::vector<int>{3, 1, 4, 2, 0}));
}

TEST(SheetHost, ThousandRunsReleaseEverything) {
    // A second thousand runs leave memory in use where the first thousand
    // left it: a run that keeps even one byte shows as a thousand. (Caches of
    // the text libraries and registries fill once, during the first batch.)
    // Under AddressSanitizer a leak shows at exit as well.
    std::size_t before = 0;
    for (int i = 0; i < 2000; ++i) {
        // Read before run 1000 starts, when the first thousand sheets and their results have been
        // destroyed, so the two readings enclose exactly a thousand runs.
        if (i == 1000) before = AllocatedBytes();
        TestSheet sheet;
        // Opens a message box and asks for a full redraw, so that the runs cover dialogs, undo,
        // apply and rebuilt views, not just opening and closing.
        sheet.onCallback = [](CPSUICBPARAM& p) {
            // Limited to the selection of Paper because the script queues a single answer; a
            // second box, for Copies or the undo, would fail the run.
            if (p.Reason == CPSUICB_REASON_SEL_CHANGED && p.pCurItem == &p.pOptItem[kPaper])
                MessageBoxW(p.hDlg, u"Changed.", u"Test", MB_OK);
            return CPSUICB_ACTION_REINIT_ITEMS;
        };
        SheetRun run = RunSheet(sheet, "answer OK\nselect Paper A4\nset Copies 3\npress undo\npress ok\n");
        // Stops at the first failing run, since a run that ended early would make the memory
        // comparison meaningless.
        ASSERT_EQ(run.error, "") << i;
        ASSERT_EQ(run.returned, 1) << i;
    }
    // Equality is exact on purpose: there is no allowance for growth, however small.
    EXPECT_EQ(AllocatedBytes(), before);
}

}  // namespace
