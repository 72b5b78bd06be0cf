// Modal dialogs and message boxes. A dialog is data: the manager copies the
// module's template resource, runs the module's dialog procedure on that
// copy and asks the property-sheet front end which command the user gives.
// Everything runs on the caller's thread; the call blocks until the answer.
#pragma once

#include "platform/dialogs/dialog_template.h"
#include "platform/wintypes.h"

using HINSTANCE = HANDLE;

// A dialog procedure: TRUE when it handled the message.
using DLGPROC = INT_PTR (*)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

constexpr UINT WM_INITDIALOG = 0x0110;  // lParam: the creation parameter
constexpr UINT WM_COMMAND = 0x0111;     // low word of wParam: the control id

// Standard command ids; also the answers of MessageBoxW.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;  // also Escape and the close box
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message box buttons (low four bits of the style).
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
// Icons and modality: shown to the front end as they are.
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// A resource named by number rather than by text.
inline PCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<PCWSTR>(static_cast<ULONG_PTR>(id));
}
inline bool IS_INTRESOURCE(PCWSTR name) {
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// Runs dialog lpTemplateName (MAKEINTRESOURCEW(id)) of hInstance modally:
// WM_INITDIALOG with dwInitParam, then WM_COMMAND for each command the front
// end chooses, until the procedure calls EndDialog. Returns EndDialog's
// result; -1 when the template is unknown (ERROR_RESOURCE_NAME_NOT_FOUND), no
// front end is running (ERROR_NOT_SUPPORTED) or it gives no answer
// (ERROR_CANCELLED; the sheet running on this thread then ends). Every
// control starts visible and enabled unless its style has WS_DISABLED.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, PCWSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends the modal dialog hDlg with nResult once its procedure returns.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// The control nIDDlgItem of an open dialog, or null (ERROR_INVALID_HANDLE).
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, PCWSTR lpString);
// Copies the control's text (at most cchMax - 1 characters, terminated);
// returns the characters copied.
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, PWSTR lpString, int cchMax);
// For a control of an open dialog: SW_HIDE or SW_SHOW. Returns whether it
// was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);

// Asks the front end; returns the chosen ID* of the style's buttons, or 0
// when no front end is running (ERROR_NOT_SUPPORTED) or it gives no answer
// (ERROR_CANCELLED; the sheet running on this thread then ends).
int MessageBoxW(HWND hWnd, PCWSTR lpText, PCWSTR lpCaption, UINT uType);
