// Constraint conflicts on the sheets: marking the choices the PPD's
// constraints rule out, and the "Conflicts" dialog with its answers.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "ui/framework/uidata.h"

// Answers of the conflicts dialog and of CheckConstraintsDlg.
constexpr INT_PTR CONFLICT_NONE = 1;      // no dialog was shown
constexpr INT_PTR CONFLICT_CANCEL = 2;    // IDCANCEL
constexpr INT_PTR CONFLICT_IGNORE = 101;  // IDC_IGNORE
constexpr INT_PTR CONFLICT_RESOLVE = 108; // IDC_RESOLVE

// Document item identifiers the constraint marks and the check on Apply know.
constexpr ULONG_PTR ITEMID_DUPLEX = 14;
constexpr ULONG_PTR ITEMID_RESOLUTION = 25;
constexpr ULONG_PTR ITEMID_INPUTSLOT = 26;
constexpr ULONG_PTR ITEMID_OUTPUTBIN = 27;
constexpr ULONG_PTR ITEMID_ADVSTAPLE = 30;
constexpr ULONG_PTR ITEMID_FORMNAME = 34;
constexpr ULONG_PTR ITEMID_COVERPAGE = 41;
constexpr ULONG_PTR ITEMID_INSERTPAGE = 42;
constexpr ULONG_PTR ITEMID_HEADERPAGE = 65;
constexpr ULONG_PTR ITEMID_FIRSTPAGE = 66;
constexpr ULONG_PTR ITEMID_TRAILERPAGE = 67;

// The conflicts dialog's creation parameter.
struct CONFLICTINFO {
    PFNCOMPROPSHEET pfnComPropSheet;
    HANDLE hComPropSheet;
    const PPDOBJ* pPpd;
    BOOL bFinalCheck;
    OPTITEM* pItem;  // the item whose current selection is constrained
};

// Records constraint result dwResult (0: allowed) for choice Sel of pItem.
void MarkSelectionConstrained(OPTITEM* pItem, WORD Sel, DWORD dwResult);

// Re-marks the document items among the cItems items from pItems.
void DocPropShowConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems);

// Shows the conflicts dialog for each item whose selection is constrained;
// the last answer (CONFLICT_*), CONFLICT_NONE when no dialog was shown.
INT_PTR CheckConstraintsDlg(UIDATA* pUiData, OPTITEM* pItems, WORD cItems, BOOL bFinalCheck);

// The document sheet's check on Apply: CONFLICT_CANCEL when the user
// cancelled, else CONFLICT_NONE.
INT_PTR CheckDocumentConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems);

INT_PTR ConflictsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

namespace psui::ui {

// TRUE when the item's current choice carries the warning overlay.
bool SelectionConstrained(const OPTITEM* pItem);

}  // namespace psui::ui
