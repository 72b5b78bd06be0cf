// One run of CommonPropertySheetUIW: the entry's reasons, the page it added,
// and the loop that turns the front end's actions into item callbacks and
// the callbacks' answers into redraws.
#pragma once

#include "platform/sheets/front_end.h"
#include "platform/sheets/records.h"

#include <optional>
#include <string>
#include <vector>

namespace psui::platform::sheets {

class SheetSession {
public:
    SheetSession(HWND owner, PFNPROPSHEETUI entry, LPARAM lParam, FrontEnd& frontEnd);
    ~SheetSession();
    SheetSession(const SheetSession&) = delete;
    SheetSession& operator=(const SheetSession&) = delete;

    // The whole run: the entry's result (also stored in *pResult), or -1.
    LONG Run(DWORD* pResult);

    FrontEnd* frontEnd() { return &frontEnd_; }
    void EndByFrontEnd() { endedByFrontEnd_ = true; }

    // The innermost session running on this thread, or null.
    static SheetSession* Running();

private:
    enum class Phase { Init, Shown, Closing };
    struct Shown {
        LONG sel;
        bool checked;
    };

    static LONG_PTR Service(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);
    LONG_PTR AddSheet(COMPROPSHEETUI* sheet, DWORD* pAdded);

    std::optional<std::string> CheckRecords() const;
    std::string Caption(const PROPSHEETUI_INFO_HEADER& header) const;
    // One user action; false once the sheet is to close (result_ set).
    bool Perform(const UserAction& action);
    std::optional<std::string> Refusal(const UserAction& action) const;
    void Change(int index, WORD reason, LONG oldSel);
    LONG Callback(WORD reason, OPTITEM* current, LONG oldSel);
    void Report(WORD reason, int index, LONG oldSel, LONG action);
    // Applies a callback's answer; `all` redraws every item whatever it is.
    void Redraw(LONG action, bool all);
    bool Broken();
    HANDLE PageHandle() { return static_cast<HANDLE>(&sheet_); }

    HWND owner_;
    PFNPROPSHEETUI entry_;
    LPARAM lParam_;
    FrontEnd& frontEnd_;
    SheetSession* outer_;
    Phase phase_ = Phase::Init;
    COMPROPSHEETUI* sheet_ = nullptr;
    SheetView view_;
    std::vector<Shown> shown_;
    LRESULT result_ = CPSUI_CANCEL;
    bool aborted_ = false;
    bool endedByFrontEnd_ = false;
};

}  // namespace psui::platform::sheets
