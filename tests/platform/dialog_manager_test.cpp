// The dialog manager and message boxes, run from a sheet's callback as the
// module runs them, and on their own; and the host's and a module's images.
#include "sheet_fixture.h"

#include "platform/sheets/host_resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace sheet_test;
using psui::platform::sheets::ScriptedFrontEnd;

// Handed to the procedure as a pointer in lParam. It can live on the caller's stack because
// DialogBoxParamW returns only once the dialog is over.
struct ConflictsParam {
    const WCHAR* itemName;
    bool finalCheck;
};

INT_PTR ConflictsProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* param = reinterpret_cast<ConflictsParam*>(lParam);
        SetDlgItemTextW(hDlg, 102, param->itemName);
        // In the final check the conflict can no longer be resolved from here: the Resolve button
        // is hidden and the hint that mentions it is emptied.
        if (param->finalCheck) {
            ShowWindow(GetDlgItem(hDlg, 108), SW_HIDE);
            SetDlgItemTextW(hDlg, 109, u"");
        }
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        // The low word of wParam holds the control's id. Each of the three buttons ends the dialog
        // with its own id, so the caller learns the choice from the return value.
        int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDCANCEL || id == 101 || id == 108) {
            EndDialog(hDlg, id);
            return TRUE;
        }
    }
    return FALSE;
}

// Only OK ends this dialog. Cancel returns FALSE and leaves it open, which the tests below use to
// make it ask twice.
INT_PTR AboutProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && (wParam & 0xFFFF) == IDOK) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    return FALSE;
}

// The transcript holds one JSON object per line. A malformed line throws and fails the test.
std::vector<nlohmann::json> Events(const std::string& transcript) {
    std::vector<nlohmann::json> events;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

// A sheet whose Paper callback shows the conflicts dialog and keeps its answer.
struct ConflictSheet {
    TestSheet sheet;
    // Collects what DialogBoxParamW returned, in order; -1 stands for a dialog that failed.
    std::vector<INT_PTR> answers;
    explicit ConflictSheet(bool finalCheck) {
        // The lambda holds this object's address, so a ConflictSheet must stay where it was
        // constructed.
        sheet.onCallback = [this, finalCheck](CPSUICBPARAM& p) {
            // Other reasons, such as the apply after OK, pass through without a dialog, so one
            // selection gives one answer.
            if (p.Reason != CPSUICB_REASON_SEL_CHANGED) return CPSUICB_ACTION_NONE;
            ConflictsParam param{u"Paper", finalCheck};
            answers.push_back(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(100), p.hDlg, &ConflictsProc,
                                              reinterpret_cast<LPARAM>(&param)));
            return CPSUICB_ACTION_NONE;
        };
    }
};

TEST(DialogManager, RunsTheModulesProcedureWithTheCommandTheScriptAnswers) {
    struct Case {
        const char* answer;
        INT_PTR result;
        const char* shown;
    };
    // An answer is matched to a button without regard to case or the ampersand, and "Escape"
    // counts as Cancel. The transcript shows the button's own label, not the script's spelling.
    const Case cases[] = {
        {"Resolve", 108, "Resolve"}, {"&Ignore", 101, "Ignore"}, {"cancel", IDCANCEL, "Cancel"},
        {"Escape", IDCANCEL, "Cancel"},
    };
    for (const Case& c : cases) {
        ConflictSheet s(false);
        // The answer must stand before the selection: it is queued first and used when the
        // selection brings up the dialog.
        SheetRun run = RunSheet(s.sheet, std::string("answer \"") + c.answer + "\"\nselect Paper A4\npress ok\n");
        EXPECT_EQ(run.error, "") << c.answer;
        EXPECT_EQ(s.answers, std::vector<INT_PTR>{c.result}) << c.answer;
        auto events = Events(run.transcript);
        ASSERT_GE(events.size(), 1u);
        // The texts are those after WM_INITDIALOG, since 102 already reads "Paper". The pairs
        // under "controls" form an object keyed by id, with five of the dialog's six controls.
        EXPECT_EQ(events[0], (nlohmann::json{{"event", "dialog"},
                                             {"id", 100},
                                             {"caption", "Conflicts"},
                                             {"controls",
                                              {{"102", "Paper"},
                                               {"109", "Click RESOLVE to resolve."},
                                               {"108", "&Resolve"},
                                               {"2", "&Cancel"},
                                               {"101", "&Ignore"}}},
                                             {"visible", {102, 109, 108, 2, 101}},
                                             {"answer", c.shown}}))
            << c.answer;
        EXPECT_EQ(events[1]["event"], "callback") << "the dialog comes up inside the callback";
    }
}

TEST(DialogManager, HiddenButtonsStayHiddenAndCannotBePressed) {
    ConflictSheet s(true);
    SheetRun run = RunSheet(s.sheet, "answer Resolve\nselect Paper A4\npress ok\n");
    EXPECT_EQ(run.error, "line 1: dialog \"Conflicts\" (100) has no button \"Resolve\"");
    // The failed answer reaches the callback as -1, which is no button's id. The callback still
    // returns normally, and only then does the sheet end as cancelled.
    EXPECT_EQ(s.answers, std::vector<INT_PTR>{-1});
    EXPECT_EQ(run.returned, -1) << "the sheet ends once the callback returns";
    EXPECT_EQ(s.sheet.setResult, CPSUI_CANCEL);
    ASSERT_EQ(run.dialogs.size(), 1u);
    nlohmann::json dialog = psui::platform::sheets::DialogViewJson(run.dialogs[0]);
    EXPECT_EQ(dialog["position"], (nlohmann::json{35, 26, 234, 136}));
    // The index counts all controls of the dialog, including the first one, which the transcript
    // doesn't list. A hidden button stays in this view, with visible set to false and its text
    // unchanged.
    const nlohmann::json& resolve = dialog["controls"][3];
    EXPECT_EQ(resolve, (nlohmann::json{{"id", 108}, {"kind", "button"}, {"text", "&Resolve"},
                                       {"position", {96, 116, 40, 14}}, {"visible", false}, {"enabled", true}}));
    EXPECT_EQ(dialog["controls"][1]["text"], "Paper");
    EXPECT_EQ(dialog["controls"][2]["text"], "") << "the emptied hint";
    EXPECT_EQ(Events(run.transcript)[0]["visible"], (nlohmann::json{102, 109, 2, 101}));

    // A fresh sheet, because the first run has ended in an error. It shows that hiding Resolve
    // leaves the other buttons usable.
    ConflictSheet ignored(true);
    run = RunSheet(ignored.sheet, "answer Ignore\nselect Paper A4\npress ok\n");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(ignored.answers, std::vector<INT_PTR>{101});
}

TEST(DialogManager, DialogWithoutAQueuedAnswerEndsTheRun) {
    ConflictSheet s(false);
    SheetRun run = RunSheet(s.sheet, "select Paper A4\npress ok\n");
    // The line named is that of the selection that raised the dialog, as there is no answer line
    // to blame.
    EXPECT_EQ(run.error, "line 1: dialog \"Conflicts\" (100) came up without a queued answer");
    EXPECT_EQ(s.answers, std::vector<INT_PTR>{-1});
    EXPECT_EQ(run.returned, -1);
    std::vector<WORD> reasons;
    for (const auto& call : s.sheet.calls) reasons.push_back(call.reason);
    // The script's "press ok" is never carried out, so a run that failed can't apply settings.
    EXPECT_EQ(reasons, std::vector<WORD>{CPSUICB_REASON_SEL_CHANGED}) << "no apply after the failure";
    // Even a failed run must let the sheet clean up: destroy is still the last reason it receives.
    EXPECT_EQ(s.sheet.reasons.back(), PROPSHEETUI_REASON_DESTROY);
    auto events = Events(run.transcript);
    // The dialog is recorded although nobody answered it, and the run's error follows as the last
    // event.
    EXPECT_FALSE(events[0].contains("answer"));
    EXPECT_EQ(events.back()["error"], run.error);
}

TEST(DialogManager, CommandsTheProcedureIgnoresLeaveTheDialogOpen) {
    std::ostringstream out;
    ScriptedFrontEnd script(out, ScriptedFrontEnd::Format::Json);
    ASSERT_TRUE(script.Load("answer Cancel\nanswer OK\n"));
    // No sheet is running to read the script, so this call has to move the answers into the queue
    // before the dialog is opened.
    script.NextAction({});  // queues both answers; the end of the script follows
    psui::platform::sheets::ScopedFrontEnd installed(&script);
    // Cancel is taken first and ignored by AboutProc, so the dialog asks again; OK then ends it
    // with 1. That makes two events for one dialog.
    EXPECT_EQ(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(300), nullptr, &AboutProc, 0), 1);
    auto events = Events(out.str());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["answer"], "Cancel");
    EXPECT_EQ(events[1]["answer"], "OK");
    EXPECT_EQ(events[1]["controls"]["301"], "LOGO");
    EXPECT_EQ(script.Error(), "");

    ASSERT_TRUE(script.Load("answer Cancel\n"));
    script.NextAction({});
    // The only answer leaves the dialog open, and the second question finds the queue empty. The
    // call fails instead of waiting forever.
    EXPECT_EQ(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(300), nullptr, &AboutProc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    EXPECT_EQ(script.Error(), "line 1: dialog \"About\" (300) came up without a queued answer");
}

TEST(DialogManager, RefusesWhatItCannotRun) {
    std::ostringstream out;
    ScriptedFrontEnd script(out, ScriptedFrontEnd::Format::Text);
    {
        // Takes the front end away for this block only. Without one, a dialog fails with -1 and a
        // message box with 0, each being the failure value of its function.
        psui::platform::sheets::ScopedFrontEnd none(nullptr);
        EXPECT_EQ(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(300), nullptr, &AboutProc, 0), -1);
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OK), 0);
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    }
    psui::platform::sheets::ScopedFrontEnd installed(&script);
    // From here a front end is present, so each refusal comes from the arguments: an unknown id, a
    // template given by name, a module handle that isn't registered, and a missing procedure.
    EXPECT_EQ(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(999), nullptr, &AboutProc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(DialogBoxParamW(ModuleHandle(), u"ABOUT", nullptr, &AboutProc, 0), -1);
    int otherModule = 0;
    EXPECT_EQ(DialogBoxParamW(&otherModule, MAKEINTRESOURCEW(300), nullptr, &AboutProc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(300), nullptr, nullptr, 0), -1);
    EXPECT_TRUE(out.str().empty()) << "nothing was shown";
}

// Handles of a dialog that has closed, or that never existed, are refused.
HWND g_closed = nullptr;
// Tries the control functions while the handle is valid, then ends the dialog from within
// WM_INITDIALOG and keeps the handle for the test to use after closing.
INT_PTR KeepHandleProc(HWND hDlg, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        g_closed = hDlg;
        WCHAR small[4];
        EXPECT_EQ(GetDlgItemTextW(hDlg, IDOK, small, 4), 2u);
        EXPECT_EQ(std::u16string(small), u"OK");
        SetDlgItemTextW(hDlg, IDOK, u"Close");
        // A buffer of 4 holds 3 characters and the terminator, so "Close" is cut to "Clo". The
        // count returned leaves the terminator out.
        EXPECT_EQ(GetDlgItemTextW(hDlg, IDOK, small, 4), 3u);
        EXPECT_EQ(std::u16string(small), u"Clo");
        EXPECT_EQ(GetDlgItem(hDlg, IDC_STATIC), nullptr) << "unnamed controls can't be addressed";
        // ShowWindow returns whether the control was visible before the call, so hiding it twice
        // gives TRUE and then FALSE.
        EXPECT_EQ(ShowWindow(GetDlgItem(hDlg, 301), SW_HIDE), TRUE);
        EXPECT_EQ(ShowWindow(GetDlgItem(hDlg, 301), SW_HIDE), FALSE);
        EndDialog(hDlg, 42);
    }
    return FALSE;
}

TEST(DialogManager, StaleHandlesAreRefused) {
    std::ostringstream out;
    ScriptedFrontEnd script(out, ScriptedFrontEnd::Format::Text);
    psui::platform::sheets::ScopedFrontEnd installed(&script);
    EXPECT_EQ(DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(300), nullptr, &KeepHandleProc, 0), 42)
        << "a dialog that ends while initialising asks nothing";
    EXPECT_TRUE(out.str().empty());
    // Makes sure the procedure ran; with a null handle the refusals below would prove nothing
    // about closed dialogs.
    ASSERT_NE(g_closed, nullptr);
    EXPECT_EQ(GetDlgItem(g_closed, IDOK), nullptr);
    EXPECT_EQ(SetDlgItemTextW(g_closed, IDOK, u"x"), FALSE);
    EXPECT_EQ(EndDialog(g_closed, 1), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The address of an object that was never a window must be refused without being treated as
    // one.
    EXPECT_EQ(ShowWindow(reinterpret_cast<HWND>(&out), SW_SHOW), FALSE);
}

TEST(MessageBox, OffersTheButtonsOfItsStyle) {
    struct Case {
        UINT style;
        const char* answer;
        int result;
    };
    // The modal and icon bits are combined with the button style and must not change which buttons
    // are offered. In the last two cases the answer names a button the style lacks, which gives 0
    // and a script error.
    const Case cases[] = {
        {MB_OK, "OK", IDOK},
        {MB_OKCANCEL | MB_SYSTEMMODAL, "Cancel", IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, "no", IDNO},
        {MB_YESNOCANCEL, "Yes", IDYES},
        {MB_ABORTRETRYIGNORE, "Ignore", IDIGNORE},
        {MB_RETRYCANCEL, "Retry", IDRETRY},
        {MB_YESNO, "OK", 0},
        {MB_OK, "Cancel", 0},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        ScriptedFrontEnd script(out, ScriptedFrontEnd::Format::Json);
        ASSERT_TRUE(script.Load(std::string("answer ") + c.answer));
        // Queues the answer, as in the dialog tests, since the message box is opened outside a
        // sheet.
        script.NextAction({});
        psui::platform::sheets::ScopedFrontEnd installed(&script);
        EXPECT_EQ(MessageBoxW(nullptr, u"Restoring Defaults.  Are you sure?", u"Restore driver Defaults", c.style),
                  c.result)
            << c.style << " " << c.answer;
        nlohmann::json expected = {{"event", "messagebox"},
                                   {"caption", "Restore driver Defaults"},
                                   {"text", "Restoring Defaults.  Are you sure?"},
                                   {"style", c.style}};
        // The transcript gives the button's label, so "no" is expected as "No". A failed answer is
        // left out, though the box itself is still recorded.
        if (c.result != 0) expected["answer"] = c.answer == std::string("no") ? "No" : c.answer;
        EXPECT_EQ(nlohmann::json::parse(out.str()), expected) << c.style << " " << c.answer;
        EXPECT_EQ(script.Error().empty(), c.result != 0) << script.Error();
    }
}

TEST(SheetResources, EveryHostIdHasItsTextOrImage) {
    const UINT strings[] = {
        IDS_CPSUI_PROPERTIES, IDS_CPSUI_PERCENT, IDS_CPSUI_NO, IDS_CPSUI_YES, IDS_CPSUI_NONE,
        IDS_CPSUI_ORIENTATION, IDS_CPSUI_SCALING, IDS_CPSUI_RESOLUTION, IDS_CPSUI_DUPLEX, IDS_CPSUI_TTOPTION,
        IDS_CPSUI_FORMNAME, IDS_CPSUI_PORTRAIT, IDS_CPSUI_LANDSCAPE, IDS_CPSUI_ROT_LAND, IDS_CPSUI_COLLATE,
        IDS_CPSUI_COLLATED, IDS_CPSUI_FORMSOURCE, IDS_CPSUI_LONG_SIDE, IDS_CPSUI_SHORT_SIDE,
        IDS_CPSUI_TT_DOWNLOADSOFT, IDS_CPSUI_TT_SUBDEV, IDS_CPSUI_FORM_TRAY_ASSIGN, IDS_CPSUI_SOURCE,
        IDS_CPSUI_COPIES,
    };
    for (UINT id : strings) {
        const WCHAR* text = psui::platform::sheets::HostString(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_NE(text[0], 0) << id;
    }
    // An id without a text gives null, so the checks above can't be passing on a catch-all string.
    EXPECT_EQ(psui::platform::sheets::HostString(64699), nullptr);
    const UINT icons[] = {
        IDI_CPSUI_EMPTY, IDI_CPSUI_NO, IDI_CPSUI_YES, IDI_CPSUI_ENVELOPE, IDI_CPSUI_MEM,
        IDI_CPSUI_TT_DOWNLOADSOFT, IDI_CPSUI_TT_SUBDEV, IDI_CPSUI_PORTRAIT, IDI_CPSUI_LANDSCAPE,
        IDI_CPSUI_ROT_LAND, IDI_CPSUI_PAPER_TRAY, IDI_CPSUI_COLLATE, IDI_CPSUI_DUPLEX_NONE,
        IDI_CPSUI_DUPLEX_HORZ, IDI_CPSUI_DUPLEX_VERT, IDI_CPSUI_RES_DRAFT, IDI_CPSUI_RES_LOW,
        IDI_CPSUI_RES_MEDIUM, IDI_CPSUI_RES_HIGH, IDI_CPSUI_SCALING, IDI_CPSUI_COPY, IDI_CPSUI_STD_FORM,
        IDI_CPSUI_FORMTRAYASSIGN, IDI_CPSUI_FORMSOURCE, IDI_CPSUI_INSTALLABLE_OPTION, IDI_CPSUI_FONTSUB,
        IDI_CPSUI_POSTSCRIPT,
    };
    for (UINT id : icons) {
        const char* svg = psui::platform::sheets::HostIconSvg(id);
        ASSERT_NE(svg, nullptr) << id;
        std::string image(svg);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix. The next check takes the last 6 characters, the length of the closing tag.
        EXPECT_EQ(image.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << id;
        EXPECT_EQ(image.substr(image.size() - 6), "</svg>") << id;
    }
}

TEST(SheetResources, ModuleImagesAreFoundThroughItsHandle) {
    EXPECT_STREQ(psui::platform::resources::FindIconSvg(ModuleHandle(), 600), "<svg/>");
    EXPECT_EQ(psui::platform::resources::FindIconSvg(ModuleHandle(), 601), nullptr);
    EXPECT_STREQ(psui::platform::resources::FindBitmapSvg(ModuleHandle(), u"logo"), "<svg id=\"logo\"/>");
    // Names must match in full: neither a shorter nor a longer name finds the bitmap.
    EXPECT_EQ(psui::platform::resources::FindBitmapSvg(ModuleHandle(), u"LOG"), nullptr);
    EXPECT_EQ(psui::platform::resources::FindBitmapSvg(ModuleHandle(), u"LOGOS"), nullptr);
    EXPECT_EQ(psui::platform::resources::FindDialog(ModuleHandle(), 100)->cControls, 6u);
    int unknown = 0;
    EXPECT_EQ(psui::platform::resources::FindDialog(&unknown, 100), nullptr);
    EXPECT_STREQ(psui::platform::sheets::IconSvg(ModuleHandle(), 600), "<svg/>");
    // The module has no image with this id, so the lookup falls back to the host's. Comparing
    // pointers shows it is the very same image.
    EXPECT_EQ(psui::platform::sheets::IconSvg(ModuleHandle(), IDI_CPSUI_POSTSCRIPT), psui::platform::sheets::HostIconSvg(IDI_CPSUI_POSTSCRIPT));
    // An id above 16 bits is refused. Cut down to its low word it would be 600 and wrongly find
    // the module's icon.
    EXPECT_EQ(psui::platform::sheets::IconSvg(ModuleHandle(), 0x10000 + 600), nullptr);
}

}  // namespace
