// Constraint marks on the option items and the "Conflicts" dialog. Whether a
// choice is ruled out is the PPD queries' answer, and which items to ask
// about the sheet's; this file decides how the answer shows and what the
// dialog's answers do.
#include "ui/framework/constraints.h"

#include "resources/dialogs.h"
#include "resources/string_table.h"
#include "store/ppd_queries.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"


namespace {

// Shows which choices the PPD rules out and asks the user what to do about them. A mark has two
// parts on the choice's parameter: the warning overlay flag, and the raw PPD answer in lParam.
// ShowConstraintMarks has the sheet's callbacks examine its items; the checks then trust those
// flags and do not ask the PPD again, so marks must be current before CheckConstraintsDlg or
// CheckConstraintsOnApply runs. Up-down items are excluded because their Sel is a number such as a
// copy count, not a row.
bool HasChoicesInternal(const OPTITEM* item) {
    return item->pOptType != nullptr && item->pOptType->pOptParam != nullptr &&
           item->pOptType->Type != TVOT_UDARROW;
}

// Gives null for an item without choices or with Sel outside its rows, so callers need no range
// test and such an item counts as unconstrained.
OPTPARAM* CurrentChoice(const OPTITEM* item) {
    if (!HasChoicesInternal(item) || item->Sel < 0 || item->Sel >= item->pOptType->Count) return nullptr;
    return &item->pOptType->pOptParam[item->Sel];
}

// Text of a PPD feature or option for the dialog, cut to 63 units.
void SetPpdName(HWND hDlg, int id, const char* pstrName, const char* pstrXlation) {
    WCHAR text[CCH_MSGSTR];
    CopyStr2Unicode(text, psui::ui::DisplayName(pstrName, pstrXlation), CCH_MSGSTR);
    SetDlgItemTextW(hDlg, id, text);
}

void SetStringText(HWND hDlg, int id, UINT stringId) {
    WCHAR text[CCH_MSGSTR];
    GetMsgStr(text, stringId, nullptr);
    SetDlgItemTextW(hDlg, id, text);
}

void HideControl(HWND hDlg, int id) {
    if (HWND control = GetDlgItem(hDlg, id)) ShowWindow(control, SW_HIDE);
}

void InitConflictsDialog(HWND hDlg, const CONFLICTINFO* ci) {
    // Item and choice names may be string identifiers of the property sheet library as well as
    // text, so the library goes along for resolving them.
    const MSGSTRLIB lib{ci->pfnComPropSheet, ci->hComPropSheet};
    const OPTITEM* item = ci->pItem;
    WCHAR buffer[CCH_MSGSTR];
    SetDlgItemTextW(hDlg, IDC_CONFLICT_ITEM, GetMsgStr(buffer, reinterpret_cast<ULONG_PTR>(item->pName), &lib));
    const OPTPARAM* choice = CurrentChoice(item);
    DWORD result = 0;
    if (choice != nullptr) {
        SetDlgItemTextW(hDlg, IDC_CONFLICT_ITEM_SEL,
                        GetMsgStr(buffer, reinterpret_cast<ULONG_PTR>(choice->pData), &lib));
        // This is the answer MarkSelectionConstrained stored; it names the feature and option that
        // rule the choice out.
        result = static_cast<DWORD>(choice->lParam);
    }

    // Both numbers are packed in one DWORD: the feature is masked and shifted down, the option
    // sits in the lowest bits and needs the mask only.
    const auto feature = static_cast<WORD>((result & CONSTRAINT_FEATURE_MASK) >> CONSTRAINT_FEATURE_SHIFT);
    const auto option = static_cast<WORD>(result & CONSTRAINT_OPTION_MASK);
    UIGROUP* group = nullptr;
    UIOPTION* ruling = nullptr;
    // The option may not be found even though its group is; then just the feature is named.
    PpdFindFeatureSelection(ci->pPpd, feature, option, &group, &ruling);
    if (group != nullptr && ruling != nullptr) {
        SetPpdName(hDlg, IDC_CONFLICT_FEATURE, group->pstrName, group->pstrXlation);
        SetPpdName(hDlg, IDC_CONFLICT_OPTION, ruling->pstrName, ruling->pstrXlation);
    } else if (group != nullptr) {
        SetPpdName(hDlg, IDC_CONFLICT_FEATURE, group->pstrName, group->pstrXlation);
    }

    // Outside the final check the dialog keeps all its buttons. On the final check resolving is
    // withdrawn, and for a CONSTRAINT_DOCUMENT conflict ignoring is too, which leaves cancel.
    if (!ci->bFinalCheck) return;
    HideControl(hDlg, IDC_RESOLVE);
    SetDlgItemTextW(hDlg, IDC_RESOLVE_HINT, u"");
    if (result & CONSTRAINT_DOCUMENT) {
        HideControl(hDlg, IDC_IGNORE);
        SetDlgItemTextW(hDlg, IDC_IGNORE_HINT, u"");
    } else {
        SetStringText(hDlg, IDC_IGNORE_HINT, IDS_IGNORE_CONSTRAINT);
    }
    SetStringText(hDlg, IDC_CANCEL_HINT, IDS_CANCEL_CONSTRAINT);
}

}  // namespace

namespace psui::ui {

// Expands the stored printer and document selections to one array each, sized by different group
// counts: installable groups for the printer, ordinary groups for the document. Ask may be used
// only after this returned true, since it passes both arrays on.
bool InstanceSelections::Read(const UIDATA* u) {
    printer = WidenSelections(u->printerData.aFeatures, MAX_PRINTER_FEATURES, u->pPpd->cInstallableGroups);
    document = WidenSelections(u->devmode.dmPrivate.aFeatures, MAX_DEVMODE_FEATURES, u->pPpd->cGroups);
    return printer && document;
}

DWORD InstanceSelections::Ask(const PPDOBJ* ppd, WORD feature, WORD option) const {
    return PpdFeatureConstrained(ppd, printer.get(), document.get(), feature, option);
}

bool HasChoices(const OPTITEM* pItem) {
    return HasChoicesInternal(pItem);
}

// Reads the mark, not the PPD, so the answer is as old as the last marking.
bool SelectionConstrained(const OPTITEM* pItem) {
    const OPTPARAM* choice = CurrentChoice(pItem);
    return choice != nullptr && (choice->Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
}

}  // namespace psui::ui

void MarkSelectionConstrained(OPTITEM* pItem, WORD Sel, DWORD dwResult) {
    if (!HasChoicesInternal(pItem) || Sel >= pItem->pOptType->Count) return;
    OPTPARAM* param = &pItem->pOptType->pOptParam[Sel];
    const bool marked = (param->Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
    // OPTIF_CHANGED is raised only when the icon appears or disappears, which spares unchanged
    // items a redraw.
    if (dwResult != 0 && !marked) {
        param->Flags |= OPTPF_OVERLAY_WARNING_ICON;
        pItem->Flags |= OPTIF_CHANGED;
    } else if (dwResult == 0 && marked) {
        param->Flags &= ~OPTPF_OVERLAY_WARNING_ICON;
        pItem->Flags |= OPTIF_CHANGED;
    }
    // Stored even when the icon stays, because a choice can remain ruled out for a different
    // reason and the dialog must name the current one.
    param->lParam = static_cast<LPARAM>(dwResult);
}

void ShowConstraintMarks(UIDATA* pUiData, const SHEETCONSTRAINTS& sheet, OPTITEM* pItems, WORD cItems) {
    psui::ui::InstanceSelections selections;
    if (!selections.Read(pUiData)) return;  // out of memory: the marks stay as they were
    for (WORD i = 0; i < cItems; ++i) {
        OPTITEM* item = &pItems[i];
        if (sheet.pfnCovers(item) && HasChoicesInternal(item)) sheet.pfnMark(pUiData, item, &selections);
    }
}

// Walks the items and opens one dialog for each marked selection. The return value is the last
// dialog's answer, or CONFLICT_NONE if none was shown. Marks are not recomputed between items.
INT_PTR CheckConstraintsDlg(UIDATA* pUiData, OPTITEM* pItems, WORD cItems, BOOL bFinalCheck) {
    INT_PTR answer = CONFLICT_NONE;
    for (WORD i = 0; i < cItems; ++i) {
        // Cancel ends the walk at once. An earlier ignore silences further dialogs, except on the
        // final check, which asks regardless.
        if (answer == CONFLICT_CANCEL || (pUiData->bIgnoreConflicts && !bFinalCheck)) break;
        OPTITEM* item = &pItems[i];
        if (!psui::ui::SelectionConstrained(item)) continue;
        CONFLICTINFO info{pUiData->pfnComPropSheet, pUiData->hComPropSheet, pUiData->pPpd, bFinalCheck, item};
        // The call is modal, so passing the address of the local info is valid for the dialog's
        // whole life.
        answer = DialogBoxParamW(psui::ui::ModuleInstance(), MAKEINTRESOURCEW(IDD_CONFLICTS), pUiData->hwndSheet,
                                 ConflictsDlgProc, reinterpret_cast<LPARAM>(&info));
        if (answer == CONFLICT_RESOLVE) {
            // Moves to the first unmarked row: with rows 0 and 1 marked and row 2 free, Sel
            // becomes 2. If all rows are marked, the selection stays.
            for (WORD k = 0; k < item->pOptType->Count; ++k) {
                if (!(item->pOptType->pOptParam[k].Flags & OPTPF_OVERLAY_WARNING_ICON)) {
                    item->Sel = k;
                    item->Flags |= OPTIF_CHANGED;
                    break;
                }
            }
        } else if (answer == CONFLICT_IGNORE) {
            pUiData->bIgnoreConflicts = TRUE;
        }
    }
    return answer;
}

INT_PTR CheckConstraintsOnApply(UIDATA* pUiData, const SHEETCONSTRAINTS& sheet, OPTITEM* pItems, WORD cItems) {
    for (WORD i = 0; i < cItems; ++i) {
        if (!sheet.pfnCovers(&pItems[i])) continue;
        // One item per call lets uncovered items be skipped. An ignored conflict goes on to the
        // next item; the first cancel stops the apply.
        if (CheckConstraintsDlg(pUiData, &pItems[i], 1, TRUE) == CONFLICT_CANCEL) return CONFLICT_CANCEL;
    }
    return CONFLICT_NONE;
}

INT_PTR ConflictsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_INITDIALOG:
        InitConflictsDialog(hDlg, reinterpret_cast<const CONFLICTINFO*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        // The control identifier is in the low word; the high word carries a notification code and
        // would spoil the comparison.
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDCANCEL || id == IDC_IGNORE || id == IDC_RESOLVE) {
            // The identifier itself becomes the dialog's result, which CheckConstraintsDlg
            // compares with its CONFLICT_ values. Escape and the close box arrive as IDCANCEL too.
            EndDialog(hDlg, id);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
