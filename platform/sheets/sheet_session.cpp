// The property-sheet host: drives a sheet entry through its reasons and plays
// the user's actions on the one page set it adds.
#include "platform/sheets/sheet_session.h"

#include "platform/sheets/host_resources.h"
#include "platform/text/string_resources.h"

#include <algorithm>
#include <string>

namespace psui::platform::sheets {

namespace {

// Innermost session running on this thread, or null. Each session keeps the one it displaced in
// outer_, so the live sessions form a stack linked from here, and a thread sees only its own.
thread_local SheetSession* t_running = nullptr;

// Names an item in refusal messages by its quoted name and its index, since two items may share a
// displayed name.
std::string Quoted(const ItemView& item) {
    return QuotedText(item.name) + " (#" + std::to_string(item.index) + ")";
}

}  // namespace

// Pushes the session onto this thread's stack. If session A is running and B is constructed,
// t_running becomes B and B's outer_ is A; destroying B makes A current again. Sessions must
// therefore be destroyed on the thread that made them, in reverse order, as a local variable
// ensures.
SheetSession::SheetSession(HWND owner, PFNPROPSHEETUI entry, LPARAM lParam, FrontEnd& frontEnd)
    : owner_(owner), entry_(entry), lParam_(lParam), frontEnd_(frontEnd), outer_(t_running) {
    t_running = this;
}

SheetSession::~SheetSession() { t_running = outer_; }

SheetSession* SheetSession::Running() { return t_running; }

// The entry receives this function's address in info.pfnComPropSheet and calls back through it
// with the handle from info.hComPropSheet. The handle is the session's own address, looked up
// along the outer_ chain, so an outer session can still be addressed while a nested one runs.
// Failures return 0 with the last error set.
LONG_PTR SheetSession::Service(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
    // Only a session running on this thread answers; a stale or foreign
    // handle is never dereferenced.
    SheetSession* session = t_running;
    while (session != nullptr && static_cast<HANDLE>(session) != hComPropSheet) session = session->outer_;
    if (session == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (function) {
        case CPSFUNC_ADD_PCOMPROPSHEETUIW:
            return session->AddSheet(reinterpret_cast<COMPROPSHEETUI*>(lParam1),
                                     reinterpret_cast<DWORD*>(lParam2));
        case CPSFUNC_LOAD_CPSUI_STRINGW: {
            auto* buffer = reinterpret_cast<WCHAR*>(lParam1);
            // lParam2 packs two words: the buffer size in characters below, the string id above.
            // 0x00050010 means id 5 and room for 16 characters, the terminator included.
            auto size = static_cast<UINT>(lParam2 & 0xFFFF);
            auto id = static_cast<UINT>((lParam2 >> 16) & 0xFFFF);
            if (buffer == nullptr || size == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            // Emptied before the lookup, so a caller that ignores the failure still reads a
            // terminated string.
            buffer[0] = 0;
            const WCHAR* text = HostString(id);
            if (text == nullptr) {
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
                return 0;
            }
            UINT n = 0;
            // Stops one short of size to leave room for the terminator. With size 4, a five-letter
            // text is cut to three letters and 3 is returned.
            while (n + 1 < size && text[n] != 0) {
                buffer[n] = text[n];
                ++n;
            }
            buffer[n] = 0;
            return n;
        }
        default:
            SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
    }
}

// Reached through Service while the entry handles its INIT reason. The session keeps the caller's
// pointer, not a copy, so the record and its arrays must stay valid until the entry has been told
// to destroy.
LONG_PTR SheetSession::AddSheet(COMPROPSHEETUI* sheet, DWORD* pAdded) {
    // One page set per run, added while the entry initialises.
    if (phase_ != Phase::Init || sheet_ != nullptr || sheet == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Set before the check because CheckRecords reads sheet_. On failure it goes back to null,
    // which lets the entry try again and lets Run see that no sheet was added.
    sheet_ = sheet;
    if (CheckRecords()) {
        sheet_ = nullptr;
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    if (pAdded != nullptr) *pAdded = 1;
    return reinterpret_cast<LONG_PTR>(PageHandle());
}

// What is wrong with the sheet's records, if anything: sizes as published,
// arrays present where counted, a known page set and option types.
std::optional<std::string> SheetSession::CheckRecords() const {
    const COMPROPSHEETUI& s = *sheet_;
    // Sizes are compared before other fields of the same record are read, since a record of
    // another size may have another layout.
    if (s.cbSize != kCbComPropSheetUi) return "the sheet record has size " + std::to_string(s.cbSize);
    auto pageSet = reinterpret_cast<ULONG_PTR>(s.pDlgPage);
    if (pageSet < CPSUI_PDLGPAGE_DOCPROP || pageSet > CPSUI_PDLGPAGE_PRINTERPROP)
        return "the sheet asks for an unknown page set";
    if (s.cOptItem > 0 && s.pOptItem == nullptr) return "the sheet has no item array";
    for (int i = 0; i < s.cOptItem; ++i) {
        const OPTITEM& item = s.pOptItem[i];
        std::string which = "item #" + std::to_string(i);
        if (item.cbSize != kCbOptItem) return which + " has size " + std::to_string(item.cbSize);
        if (const EXTCHKBOX* box = item.pExtChkBox; box != nullptr && box->cbSize != kCbExtChkBox)
            return which + " has a check box of size " + std::to_string(box->cbSize);
        const OPTTYPE* type = item.pOptType;
        // An item without an option type is valid and has no choices to check.
        if (type == nullptr) continue;
        if (type->cbSize != kCbOptType) return which + " has an option type of size " + std::to_string(type->cbSize);
        if (type->Type != TVOT_2STATES && type->Type != TVOT_3STATES && type->Type != TVOT_UDARROW &&
            type->Type != TVOT_LISTBOX)
            return which + " has the unknown option type " + std::to_string(type->Type);
        if (type->Count > 0 && type->pOptParam == nullptr) return which + " has no choices array";
        // Least number of choices per type; a list box may even have none. A TVOT_3STATES item
        // with Count 2 is rejected because it needs 3.
        WORD needed = type->Type == TVOT_2STATES ? 2 : type->Type == TVOT_3STATES ? 3 : type->Type == TVOT_UDARROW ? 2 : 0;
        if (type->Count < needed) return which + " has " + std::to_string(type->Count) + " choices, too few for its type";
        for (WORD k = 0; k < type->Count; ++k) {
            if (type->pOptParam[k].cbSize != kCbOptParam)
                return which + " has choice " + std::to_string(k) + " of size " + std::to_string(type->pOptParam[k].cbSize);
        }
    }
    return std::nullopt;
}

// Takes the title from the header, or the caller's name when that comes out empty, then adds the
// properties suffix if the header asks for it. With no title at all the suffix stands alone,
// without a leading blank.
std::string SheetSession::Caption(const PROPSHEETUI_INFO_HEADER& header) const {
    std::string title = ResolveText(header.hInst, header.pTitle);
    if (title.empty()) title = ResolveText(sheet_->hInstCaller, sheet_->pCallerName);
    if (header.Flags & PSUIHDRF_PROPTITLE) {
        std::string suffix = ResolveText(nullptr, reinterpret_cast<const WCHAR*>(ULONG_PTR{IDS_CPSUI_PROPERTIES}));
        title = title.empty() ? suffix : title + " " + suffix;
    }
    return title;
}

// Takes the entry through INIT, GET_INFO_HEADER, SET_RESULT and DESTROY, with the user's actions
// played between the second and the third. One info record serves all the calls, so what the entry
// stores in it during one reason is still there at the next. Returns -1 with the last error set on
// failure, else the result the entry left in info.
LONG SheetSession::Run(DWORD* pResult) {
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof(PROPSHEETUI_INFO);
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.hComPropSheet = static_cast<HANDLE>(this);
    info.pfnComPropSheet = &SheetSession::Service;
    info.lParamInit = lParam_;

    // An entry that fails to initialise has cleaned up after itself.
    if (entry_(&info, lParam_) <= 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return -1;
    }
    // From here AddSheet refuses further sheets, because it accepts them only in the Init phase.
    phase_ = Phase::Shown;
    // Initialisation succeeded but added no sheet, so the entry still needs its DESTROY call to
    // release what it set up.
    if (sheet_ == nullptr) {
        info.Reason = PROPSHEETUI_REASON_DESTROY;
        entry_(&info, 0);
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }

    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof(PROPSHEETUI_INFO_HEADER);
    header.hWndParent = owner_;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    entry_(&info, reinterpret_cast<LPARAM>(&header));

    view_ = BuildSheetView(*sheet_, Caption(header));
    // Snapshot of each selection and check box as the sheet opens. Undo restores this state, not
    // the one before the last action.
    for (int i = 0; i < sheet_->cOptItem; ++i) {
        const OPTITEM& item = sheet_->pOptItem[i];
        shown_.push_back({item.Sel, (item.Flags & OPTIF_ECB_CHECKED) != 0});
    }
    frontEnd_.SheetOpened(view_);

    while (!aborted_) {
        UserAction action = frontEnd_.NextAction(view_);
        if (action.kind == ActionKind::Abort) {
            aborted_ = true;
            break;
        }
        if (std::optional<std::string> why = Refusal(action)) {
            // A refused action changes nothing. The front end decides whether the run goes on:
            // false sets aborted_, and the loop condition then ends it.
            if (!frontEnd_.ActionRefused(action, *why)) aborted_ = true;
            continue;
        }
        if (!Perform(action)) break;
    }
    // An aborted run is reported to the entry as cancelled, whatever result_ held before.
    if (aborted_) result_ = CPSUI_CANCEL;

    phase_ = Phase::Closing;
    SETRESULT_INFO setResult{};
    setResult.cbSize = sizeof(SETRESULT_INFO);
    setResult.hSetResult = PageHandle();
    setResult.Result = result_;
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    entry_(&info, reinterpret_cast<LPARAM>(&setResult));
    // Read before the DESTROY call, which gets the same info record and could overwrite Result.
    ULONG_PTR finalResult = info.Result;
    // A message box of the result step that got no answer fails the run too.
    if (endedByFrontEnd_) aborted_ = true;

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    entry_(&info, 0);
    frontEnd_.SheetClosed(result_, aborted_);
    if (aborted_) {
        SetLastError(ERROR_CANCELLED);
        return -1;
    }
    if (pResult != nullptr) *pResult = static_cast<DWORD>(finalResult);
    return static_cast<LONG>(finalResult);
}

// Gives the reason an action can't be performed, or nullopt if it can. The first failing test
// supplies the message. Perform indexes the item array without checks of its own, so each action
// must pass here first.
std::optional<std::string> SheetSession::Refusal(const UserAction& action) const {
    switch (action.kind) {
        case ActionKind::Select:
        case ActionKind::Set:
        case ActionKind::Check:
            break;
        case ActionKind::About:
            if (!view_.about) return std::string("the sheet has no About box");
            return std::nullopt;
        default:
            return std::nullopt;
    }
    // The index must fit both arrays: view_.items is read below, and the module's own item array
    // is written in Perform.
    if (action.item < 0 || action.item >= static_cast<int>(view_.items.size()) ||
        action.item >= sheet_->cOptItem)
        return "there is no item #" + std::to_string(action.item);
    const ItemView& item = view_.items[action.item];
    if (!item.shown) return "item " + Quoted(item) + " is hidden";
    if (!view_.permission) return "the sheet is read-only: item " + Quoted(item) + " can't be changed";
    if (item.flags & OPTIF_DISABLED) return "item " + Quoted(item) + " is disabled";
    // Decided before the heading test, so the check box of a heading can still be switched.
    if (action.kind == ActionKind::Check) {
        if (!item.ext || (item.ext->flags & OPTIF_EXT_HIDE)) return "item " + Quoted(item) + " has no check box";
        if (item.ext->flags & OPTIF_EXT_DISABLED) return "the check box of item " + Quoted(item) + " is disabled";
        return std::nullopt;
    }
    if (item.heading) return "item " + Quoted(item) + " is a heading";
    if (action.kind == ActionKind::Set) {
        if (!item.hasRange) return "item " + Quoted(item) + " is not a number; use select";
        // Both limits are allowed: with a range of 1 to 99, 1 and 99 pass while 0 and 100 are
        // refused.
        if (action.value < item.low || action.value > item.high)
            return std::to_string(action.value) + " is out of range for item " + Quoted(item) + ": " +
                   std::to_string(item.low) + " to " + std::to_string(item.high);
        return std::nullopt;
    }
    if (item.hasRange) return "item " + Quoted(item) + " is a number; use set";
    if (action.value < 0 || action.value >= static_cast<LONG>(item.choices.size()))
        return "item " + Quoted(item) + " has no choice #" + std::to_string(action.value);
    const ChoiceView& choice = item.choices[action.value];
    if (choice.flags & OPTPF_HIDE) return "choice " + QuotedText(choice.name) + " of item " + Quoted(item) + " is hidden";
    if (choice.flags & OPTPF_DISABLED)
        return "choice " + QuotedText(choice.name) + " of item " + Quoted(item) + " is disabled";
    return std::nullopt;
}

// Carries out an action that Refusal let through. True keeps the sheet open for the next action;
// false closes it, with result_ or aborted_ telling how.
bool SheetSession::Perform(const UserAction& action) {
    switch (action.kind) {
        case ActionKind::Select:
        case ActionKind::Set: {
            OPTITEM& item = sheet_->pOptItem[action.item];
            // Choosing the current value is no change: the item isn't marked and the module isn't
            // called.
            if (item.Sel == action.value) return true;
            LONG old = item.Sel;
            // Stored before Change runs, so the callback finds the new selection in the item and
            // the former one in OldSel. Going from choice 0 to 2, it sees Sel 2 and OldSel 0.
            item.Sel = action.value;
            Change(action.item, CPSUICB_REASON_SEL_CHANGED, old);
            return !Broken();
        }
        case ActionKind::Check: {
            OPTITEM& item = sheet_->pOptItem[action.item];
            bool on = action.value != 0;
            if (((item.Flags & OPTIF_ECB_CHECKED) != 0) == on) return true;
            item.Flags = on ? item.Flags | OPTIF_ECB_CHECKED : item.Flags & ~OPTIF_ECB_CHECKED;
            // A check box change leaves the selection alone, so the current Sel is passed as the
            // old one.
            Change(action.item, CPSUICB_REASON_ECB_CHANGED, item.Sel);
            return !Broken();
        }
        case ActionKind::Undo: {
            if (!view_.permission) return true;
            // The module may have changed the number of items since the snapshot; only indexes
            // present in both are restored.
            int count = std::min<int>(sheet_->cOptItem, static_cast<int>(shown_.size()));
            for (int i = 0; i < count; ++i) {
                OPTITEM& item = sheet_->pOptItem[i];
                item.Sel = shown_[i].sel;
                item.Flags = shown_[i].checked ? item.Flags | OPTIF_ECB_CHECKED : item.Flags & ~OPTIF_ECB_CHECKED;
                item.Flags &= ~OPTIF_CHANGEONCE;
            }
            LONG answer = Callback(CPSUICB_REASON_ITEMS_REVERTED, nullptr, 0);
            Report(CPSUICB_REASON_ITEMS_REVERTED, -1, 0, answer);
            // Redraws all items whatever the module answers, because the loop above may have
            // altered any of them.
            Redraw(answer, true);
            return !Broken();
        }
        case ActionKind::About: {
            LONG answer = Callback(CPSUICB_REASON_ABOUT, nullptr, 0);
            Report(CPSUICB_REASON_ABOUT, -1, 0, answer);
            Redraw(answer, false);
            return !Broken();
        }
        case ActionKind::Ok: {
            // A read-only sheet is not asked to apply: OK closes it, and the
            // caller gets back what it handed in.
            if (!view_.permission) {
                result_ = CPSUI_OK;
                return false;
            }
            LONG answer = Callback(CPSUICB_REASON_APPLYNOW, nullptr, 0);
            Report(CPSUICB_REASON_APPLYNOW, -1, 0, answer);
            if (Broken()) return false;
            // The module declined to close, so the sheet stays open and further actions follow.
            // Other answers, including the CPSUICB_ACTION_NONE that Callback gives for a sheet
            // without a callback, close it with CPSUI_OK.
            if (answer == CPSUICB_ACTION_NO_APPLY_EXIT) return true;
            result_ = CPSUI_OK;
            return false;
        }
        case ActionKind::Cancel:
        case ActionKind::Abort:
            result_ = CPSUI_CANCEL;
            return false;
    }
    return false;
}

// The user changed item `index`: it is marked changed, the module hears of
// it when it asked to, and its answer is drawn.
void SheetSession::Change(int index, WORD reason, LONG oldSel) {
    OPTITEM& item = sheet_->pOptItem[index];
    item.Flags |= OPTIF_CHANGEONCE;
    // The view is rebuilt and shown before the module is called, so the front end sees the user's
    // change first and the module's reaction afterwards, through Redraw.
    view_.items[index] = BuildItemView(*sheet_, index);
    LinkItemTree(view_.items, view_.pageSet);
    frontEnd_.ItemChanged(view_, index);
    if ((item.Flags & OPTIF_CALLBACK) == 0) return;
    LONG answer = Callback(reason, &item, oldSel);
    Report(reason, index, oldSel, answer);
    Redraw(answer, false);
}

// Calls the module synchronously with a parameter record that lives only for this call. current is
// null for reasons that concern the whole sheet: undo, About and apply.
LONG SheetSession::Callback(WORD reason, OPTITEM* current, LONG oldSel) {
    if (sheet_->pfnCallBack == nullptr) return CPSUICB_ACTION_NONE;
    CPSUICBPARAM param{};
    param.cbSize = sizeof(CPSUICBPARAM);
    param.Reason = reason;
    param.cOptItem = sheet_->cOptItem;
    param.OldSel = oldSel;
    // Carries the session's address, not a window created here.
    param.hDlg = reinterpret_cast<HWND>(this);
    param.pOptItem = sheet_->pOptItem;
    param.pCurItem = current;
    param.UserData = sheet_->UserData;
    return sheet_->pfnCallBack(&param);
}

// Tells the front end about a callback that has returned; a sheet without a callback function
// produces no event. An index of -1 marks a whole-sheet reason and leaves the item's name and
// selection unset.
void SheetSession::Report(WORD reason, int index, LONG oldSel, LONG action) {
    if (sheet_->pfnCallBack == nullptr) return;
    CallbackEvent event;
    event.reason = reason;
    event.item = index;
    event.oldSel = oldSel;
    event.action = action;
    if (index >= 0) {
        event.itemName = view_.items[index].name;
        event.sel = sheet_->pOptItem[index].Sel;
    }
    frontEnd_.CallbackDone(event);
}

// Brings view_ in line with the records after a callback. The records are checked even when the
// module answers that nothing changed, and a fault aborts the run before the view is rebuilt from
// them.
void SheetSession::Redraw(LONG action, bool all) {
    // The module's records must still read right before they are drawn.
    if (std::optional<std::string> fault = CheckRecords()) {
        frontEnd_.SheetFailed(*fault);
        aborted_ = true;
        return;
    }
    // A module that changed the number of items gets them all redrawn.
    all = all || action == CPSUICB_ACTION_REINIT_ITEMS ||
          static_cast<int>(view_.items.size()) != sheet_->cOptItem;
    // Without a full redraw, only CPSUICB_ACTION_OPTIF_CHANGED leads on, and then just for items
    // flagged OPTIF_CHANGED. If only item 1 of three is flagged, redrawn is {1}.
    if (!all && action != CPSUICB_ACTION_OPTIF_CHANGED) return;
    std::vector<int> redrawn;
    for (int i = 0; i < sheet_->cOptItem; ++i) {
        OPTITEM& item = sheet_->pOptItem[i];
        if (!all && (item.Flags & OPTIF_CHANGED) == 0) continue;
        // Cleared once noted, so that a later answer doesn't redraw the item again unless the
        // module flags it anew.
        item.Flags &= ~OPTIF_CHANGED;
        redrawn.push_back(i);
    }
    if (redrawn.empty()) return;
    if (all) {
        view_ = BuildSheetView(*sheet_, view_.caption);
    } else {
        for (int i : redrawn) view_.items[i] = BuildItemView(*sheet_, i);
        // The tree links run between items, so they are set again over the whole list once single
        // entries have been replaced.
        LinkItemTree(view_.items, view_.pageSet);
    }
    frontEnd_.ViewChanged(view_, redrawn);
}

// The run ends once the front end gave no answer to a dialog, or the
// module's records went wrong.
bool SheetSession::Broken() {
    // Folds the front end's flag into aborted_, the one Run tests. Perform asks after its
    // callbacks, so a dialog left unanswered inside a callback ends the run.
    if (endedByFrontEnd_) aborted_ = true;
    return aborted_;
}

}  // namespace psui::platform::sheets

// Runs a sheet on the installed front end and blocks until it closes. Returns -1 with the last
// error set if the entry is null, no front end can run, or the run fails.
LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                            DWORD* pResult) {
    psui::platform::sheets::FrontEnd* frontEnd = psui::platform::sheets::InstalledFrontEnd();
    if (pfnPropSheetUI == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (frontEnd == nullptr || !frontEnd->CanRun()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    // A local, so the session leaves the thread's stack on return, also when this call is nested
    // inside another sheet's callback.
    psui::platform::sheets::SheetSession session(hWndOwner, pfnPropSheetUI, lParam, *frontEnd);
    return session.Run(pResult);
}
