// Small services of the sheet framework: the help file, message strings,
// form positions and icons, running the property-sheet library, changed
// items, and the About dialog.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "ui/framework/uidata.h"

constexpr DWORD CCH_MSGSTR = 64;  // GetMsgStr's buffer, UTF-16 units
constexpr UINT HELP_FILE_ID_NONE = 0;
inline constexpr const WCHAR* DEFAULT_HELP_FILE = u"orvane.hlp";

// The library pair through which GetMsgStr loads the library's own strings.
struct MSGSTRLIB {
    PFNCOMPROPSHEET pfnComPropSheet;
    HANDLE hComPropSheet;
};

// The help file named in the driver's information, else DEFAULT_HELP_FILE in
// the printer driver directory; a heap copy, or null.
PWSTR GetHelpFileName(HANDLE hPrinter, HANDLE hHeap);

// Id of 0x10000 or more: already a text, returned as it is. Else the text of
// the string id (below 64700 this module's, from there the library's) in
// pBuffer (CCH_MSGSTR units), empty when it can't be loaded; pBuffer returned.
PCWSTR GetMsgStr(PWSTR pBuffer, ULONG_PTR Id, const MSGSTRLIB* pLib);

// Position of the form in the instance's form list, 0 when not found.
WORD FindFormNameIndex(const UIDATA* pUiData, const WCHAR* pwstrFormName);

// Runs "compstui.dll"'s CommonPropertySheetUIW; -1 (pResult untouched) when
// the library or its entry is missing.
LONG CallCompstui(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, DWORD* pResult);

// TRUE when one of the cItems items carries OPTIF_CHANGEONCE.
BOOL OptItemSelectionsChanged(const OPTITEM* pItems, WORD cItems);

// IDI_CPSUI_ENVELOPE for a form whose name reads as an envelope, else
// IDI_CPSUI_STD_FORM.
ULONG_PTR GetFormIconID(const WCHAR* pwstrFormName);

// The About dialog's procedure (dialog IDD_ABOUT); ShowAboutDialog runs it
// owned by hWnd.
INT_PTR AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

namespace psui::ui {

void ShowAboutDialog(HWND hWnd);

// The module's instance handle for resources: the attached module's, else
// the handle the resources are always reachable through.
HINSTANCE ModuleInstance();

}  // namespace psui::ui
