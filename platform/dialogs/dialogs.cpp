// The dialog manager.
#include "platform/dialogs/dialogs.h"

#include "platform/sheets/front_end.h"
#include "platform/strings.h"

INT_PTR DialogBoxParamW(HINSTANCE, PCWSTR, HWND, DLGPROC, LPARAM) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}
BOOL EndDialog(HWND, INT_PTR) { return FALSE; }
HWND GetDlgItem(HWND, int) { return nullptr; }
BOOL SetDlgItemTextW(HWND, int, PCWSTR) { return FALSE; }
UINT GetDlgItemTextW(HWND, int, PWSTR, int) { return 0; }
BOOL ShowWindow(HWND, int) { return FALSE; }
int MessageBoxW(HWND, PCWSTR, PCWSTR, UINT) { return 0; }
