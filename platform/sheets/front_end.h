// The user's side of a property sheet. The host (CommonPropertySheetUIW) asks
// the front end, on the host's own thread and blocking until it answers, what
// the user does next and how the user answers a dialog or message box; it
// tells the front end what changed. The scripted front end answers from a
// script; a browser front end would wait on its page.
#pragma once

#include "platform/sheets/view_model.h"

#include <optional>
#include <string>
#include <vector>

namespace psui::platform::sheets {

enum class ActionKind {
    Select,   // item, value = choice index
    Set,      // item, value = the number (TVOT_UDARROW)
    Check,    // item, value = 1 on, 0 off (the item's extended check box)
    Ok,       // apply and close; the module may keep the sheet open
    Cancel,   // close without applying (also the close box)
    Undo,     // back to the selections the items had when the sheet was shown
    About,
    Abort,    // the front end cannot go on; its own error says why
};

struct UserAction {
    ActionKind kind = ActionKind::Cancel;
    int item = -1;
    LONG value = 0;
};

// One call of the sheet's item callback, for the transcript.
struct CallbackEvent {
    WORD reason = 0;         // CPSUICB_REASON_*
    int item = -1;           // -1 when the reason concerns no single item
    std::string itemName;
    LONG sel = 0;            // the item's selection when the callback returned
    LONG oldSel = 0;         // SEL_CHANGED
    LONG action = 0;         // CPSUICB_ACTION_*
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Asked before the sheet entry is called at all: false fails the call.
    virtual bool CanRun() { return true; }
    // The sheet is built and about to be shown.
    virtual void SheetOpened(const SheetView& view) { (void)view; }
    // The user's next action on the view as shown.
    virtual UserAction NextAction(const SheetView& view) = 0;
    // The host refused `action` (hidden or disabled item or choice, a number
    // out of range, a read-only sheet ...). true: ask for the next action;
    // false: the run ends (as cancelled, the call failing).
    virtual bool ActionRefused(const UserAction& action, const std::string& reason) = 0;
    // The command (control id, or ID* of a message box) the user gives the
    // open dialog. No answer ends the run once the module returns.
    virtual std::optional<int> AnswerDialog(const DialogView& dialog) = 0;
    // The user changed item `index` (a selection, a number or its check box)
    // and it is drawn so, before the module hears of it: a dialog the module
    // opens from its callback shows over the new choice.
    virtual void ItemChanged(const SheetView& view, int index) {
        (void)view;
        (void)index;
    }
    // Items were redrawn (`redrawn` their indices) after a callback or Undo.
    virtual void ViewChanged(const SheetView& view, const std::vector<int>& redrawn) {
        (void)view;
        (void)redrawn;
    }
    virtual void CallbackDone(const CallbackEvent& event) { (void)event; }
    // The module broke the sheet (a record it changed no longer reads
    // right); the run ends as cancelled, the call failing.
    virtual void SheetFailed(const std::string& reason) { (void)reason; }
    // The sheet has closed: CPSUI_OK or CPSUI_CANCEL; `aborted` when the
    // front end or a refused action ended it.
    virtual void SheetClosed(LRESULT result, bool aborted) {
        (void)result;
        (void)aborted;
    }
};

// Installs the front end that the next CommonPropertySheetUIW calls use
// (process-wide; null uninstalls). It must outlive those calls; one sheet at a
// time per front end.
void SetFrontEnd(FrontEnd* frontEnd);
FrontEnd* InstalledFrontEnd();

class ScopedFrontEnd {
public:
    explicit ScopedFrontEnd(FrontEnd* frontEnd) : previous_(InstalledFrontEnd()) {
        SetFrontEnd(frontEnd);
    }
    ~ScopedFrontEnd() { SetFrontEnd(previous_); }
    ScopedFrontEnd(const ScopedFrontEnd&) = delete;
    ScopedFrontEnd& operator=(const ScopedFrontEnd&) = delete;

private:
    FrontEnd* previous_;
};

// For the dialog manager: the front end of the sheet running on this thread,
// else the installed one (dialogs outside a sheet), else null.
FrontEnd* ActiveFrontEnd();
// A dialog or message box got no answer: the sheet running on this thread
// ends as cancelled as soon as the module's callback returns.
void EndRunningSheet();

}  // namespace psui::platform::sheets
