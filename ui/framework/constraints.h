// Constraint conflicts on the sheets: marking the choices the PPD's
// constraints rule out, and the "Conflicts" dialog with its answers. Which
// items stand for PPD features and how their choices map to options is the
// sheet's knowledge, which it hands in as a SHEETCONSTRAINTS.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "ui/framework/uidata.h"

#include <memory>

// Answers of the conflicts dialog and of CheckConstraintsDlg.
constexpr INT_PTR CONFLICT_NONE = 1;      // no dialog was shown
constexpr INT_PTR CONFLICT_CANCEL = 2;    // IDCANCEL
constexpr INT_PTR CONFLICT_IGNORE = 101;  // IDC_IGNORE
constexpr INT_PTR CONFLICT_RESOLVE = 108; // IDC_RESOLVE

// The conflicts dialog's creation parameter.
struct CONFLICTINFO {
    PFNCOMPROPSHEET pfnComPropSheet;
    HANDLE hComPropSheet;
    const PPDOBJ* pPpd;
    BOOL bFinalCheck;
    OPTITEM* pItem;  // the item whose current selection is constrained
};

namespace psui::ui {

// The selection arrays of the instance, one byte per feature of the PPD,
// as the constraint questions take them.
struct InstanceSelections {
    std::unique_ptr<BYTE[]> printer;
    std::unique_ptr<BYTE[]> document;
    // FALSE when memory runs out.
    bool Read(const UIDATA* u);
    DWORD Ask(const PPDOBJ* ppd, WORD feature, WORD option) const;
};

}  // namespace psui::ui

// How a sheet's items stand for PPD features.
struct SHEETCONSTRAINTS {
    // TRUE for an item whose choices stand for a PPD feature's options: its
    // choices are marked, and its selection is checked on Apply.
    BOOL (*pfnCovers)(const OPTITEM* pItem);
    // Marks the ruled-out choices of such an item (it has choices).
    void (*pfnMark)(UIDATA* pUiData, OPTITEM* pItem, psui::ui::InstanceSelections* pSelections);
};

// Records constraint result dwResult (0: allowed) for choice Sel of pItem.
void MarkSelectionConstrained(OPTITEM* pItem, WORD Sel, DWORD dwResult);

// Re-marks the items the sheet covers among the cItems items from pItems.
void ShowConstraintMarks(UIDATA* pUiData, const SHEETCONSTRAINTS& sheet, OPTITEM* pItems, WORD cItems);

// Shows the conflicts dialog for each item whose selection is constrained;
// the last answer (CONFLICT_*), CONFLICT_NONE when no dialog was shown.
INT_PTR CheckConstraintsDlg(UIDATA* pUiData, OPTITEM* pItems, WORD cItems, BOOL bFinalCheck);

// The check on Apply of the items the sheet covers, one at a time:
// CONFLICT_CANCEL when the user cancelled, else CONFLICT_NONE.
INT_PTR CheckConstraintsOnApply(UIDATA* pUiData, const SHEETCONSTRAINTS& sheet, OPTITEM* pItems, WORD cItems);

INT_PTR ConflictsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

namespace psui::ui {

// TRUE when the item's current choice carries the warning overlay.
bool SelectionConstrained(const OPTITEM* pItem);

// TRUE when the item has a list of choices (not a number).
bool HasChoices(const OPTITEM* pItem);

}  // namespace psui::ui
