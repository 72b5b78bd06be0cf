// One run of CommonPropertySheetUIW: the entry's reasons, the page it added,
// and the loop that turns the front end's actions into item callbacks.
#pragma once

#include "platform/sheets/front_end.h"
#include "platform/sheets/records.h"

namespace psui::sheets {

class SheetSession {
public:
    SheetSession(HWND owner, PFNPROPSHEETUI entry, LPARAM lParam, FrontEnd& frontEnd);
    ~SheetSession();
    SheetSession(const SheetSession&) = delete;
    SheetSession& operator=(const SheetSession&) = delete;

    // The whole run; the result for *pResult, or -1.
    LONG Run(DWORD* pResult);

    FrontEnd* frontEnd() { return &frontEnd_; }
    void EndByFrontEnd() { endedByFrontEnd_ = true; }

    // The session running on this thread, or null.
    static SheetSession* Running();

private:
    HWND owner_;
    PFNPROPSHEETUI entry_;
    LPARAM lParam_;
    FrontEnd& frontEnd_;
    SheetSession* outer_;
    bool endedByFrontEnd_ = false;
};

}  // namespace psui::sheets
