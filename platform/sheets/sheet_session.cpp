#include "platform/sheets/sheet_session.h"

namespace psui::sheets {

namespace {
thread_local SheetSession* t_running = nullptr;
}  // namespace

SheetSession::SheetSession(HWND owner, PFNPROPSHEETUI entry, LPARAM lParam, FrontEnd& frontEnd)
    : owner_(owner), entry_(entry), lParam_(lParam), frontEnd_(frontEnd), outer_(t_running) {
    t_running = this;
}

SheetSession::~SheetSession() { t_running = outer_; }

SheetSession* SheetSession::Running() { return t_running; }

LONG SheetSession::Run(DWORD* pResult) {
    (void)pResult;
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

}  // namespace psui::sheets

LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                            DWORD* pResult) {
    psui::sheets::FrontEnd* frontEnd = psui::sheets::InstalledFrontEnd();
    if (pfnPropSheetUI == nullptr || frontEnd == nullptr || !frontEnd->CanRun()) {
        SetLastError(frontEnd == nullptr ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return -1;
    }
    psui::sheets::SheetSession session(hWndOwner, pfnPropSheetUI, lParam, *frontEnd);
    return session.Run(pResult);
}
