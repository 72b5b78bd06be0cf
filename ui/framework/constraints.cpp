// Constraint marks on the option items and the "Conflicts" dialog. Whether a
// choice is ruled out is the PPD queries' answer; this file decides which
// items to ask about, how the answer shows, and what the dialog's answers do.
#include "ui/framework/constraints.h"

#include "resources/dialogs.h"
#include "resources/string_table.h"
#include "store/ppd_queries.h"
#include "ui/document/write_back.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr WORD kNoFeature = 0xFFFF;
constexpr WORD kNoPaperIndex = 255;

// The document items the marks cover: the built-in feature each stands for,
// and whether choice 0 stands for no PPD option (choice k is option k - 1).
struct DocumentItem {
    ULONG_PTR itemId;
    WORD builtinGroup;
    WORD firstChoice;
};
constexpr DocumentItem kDocumentItems[] = {
    {ITEMID_DUPLEX, UIGRP_DUPLEX, 0},         {ITEMID_RESOLUTION, UIGRP_RESOLUTION, 0},
    {ITEMID_INPUTSLOT, UIGRP_INPUTSLOT, 1},   {ITEMID_OUTPUTBIN, UIGRP_OUTPUTBIN, 0},
    {ITEMID_ADVSTAPLE, UIGRP_ADVSTAPLE, 0},   {ITEMID_FORMNAME, UIGRP_PAGESIZE, 0},
    {ITEMID_COVERPAGE, UIGRP_INPUTSLOT, 0},   {ITEMID_INSERTPAGE, UIGRP_INPUTSLOT, 0},
    {ITEMID_HEADERPAGE, UIGRP_INPUTSLOT, 1},  {ITEMID_FIRSTPAGE, UIGRP_INPUTSLOT, 1},
    {ITEMID_TRAILERPAGE, UIGRP_INPUTSLOT, 1},
};

const DocumentItem* FindDocumentItem(ULONG_PTR itemId) {
    for (const DocumentItem& d : kDocumentItems) {
        if (d.itemId == itemId) return &d;
    }
    return nullptr;
}

bool HasChoices(const OPTITEM* item) {
    return item->pOptType != nullptr && item->pOptType->pOptParam != nullptr &&
           item->pOptType->Type != TVOT_UDARROW;
}

OPTPARAM* CurrentChoice(const OPTITEM* item) {
    if (!HasChoices(item) || item->Sel < 0 || item->Sel >= item->pOptType->Count) return nullptr;
    return &item->pOptType->pOptParam[item->Sel];
}

// The selection arrays of the instance, one byte per feature of the PPD.
struct InstanceSelections {
    std::unique_ptr<BYTE[]> printer;
    std::unique_ptr<BYTE[]> document;
    bool Read(const UIDATA* u) {
        printer = psui::ui::WidenSelections(u->printerData.aFeatures, MAX_PRINTER_FEATURES,
                                            u->pPpd->cInstallableGroups);
        document = psui::ui::WidenSelections(u->devmode.dmPrivate.aFeatures, MAX_DEVMODE_FEATURES,
                                             u->pPpd->cGroups);
        return printer && document;
    }
    DWORD Ask(const PPDOBJ* ppd, WORD feature, WORD option) const {
        return PpdFeatureConstrained(ppd, printer.get(), document.get(), feature, option);
    }
};

void SetChoiceHidden(OPTITEM* item, OPTPARAM* param, bool hidden) {
    const BYTE flags = hidden ? (param->Flags | OPTPF_HIDE) : (param->Flags & ~OPTPF_HIDE);
    if (flags == param->Flags) return;
    param->Flags = flags;
    item->Flags |= OPTIF_CHANGED;
}

// The paper list: ruled-out papers disappear; a ruled-out selection moves to
// the first allowed paper, which is written into the devmode.
void MarkPaperSizes(UIDATA* u, OPTITEM* item, WORD feature, InstanceSelections* selections) {
    const WORD count = item->pOptType->Count;
    LONG firstAllowed = -1;
    for (WORD k = 0; k < count; ++k) {
        const WORD paperIndex = k < u->cForms ? u->pFormPpdIndex[k] : kNoPaperIndex;
        if (paperIndex == kNoPaperIndex) continue;
        MarkSelectionConstrained(item, k, selections->Ask(u->pPpd, feature, paperIndex));
        OPTPARAM* param = &item->pOptType->pOptParam[k];
        const bool marked = (param->Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
        SetChoiceHidden(item, param, marked);
        if (!marked && firstAllowed < 0) firstAllowed = k;
    }
    if (!psui::ui::SelectionConstrained(item) || firstAllowed < 0) return;
    item->Sel = firstAllowed;
    item->Flags |= OPTIF_CHANGED;
    UnpackDocumentPropertiesItems(u, &u->devmode, item, 1);
    selections->Read(u);  // the items after it see the paper now selected
}

// The duplex item shows none, short edge, long edge; a PPD lists its duplex
// options in its own order, so each choice stands for its option by keyword.
// kNoFeature when the PPD lacks that option.
WORD DuplexOption(const UIGROUP* group, WORD choice) {
    static const char* const kKeywords[] = {duplexNoneStr, duplexTumbleStr, duplexNoTumbleStr};
    if (choice >= std::size(kKeywords)) return kNoFeature;
    WORD index = 0;
    for (const UIOPTION* o = UIGROUP_GetOptions(group); o != nullptr; o = o->pNext, ++index)
        if (o->pstrName != nullptr && std::strcmp(o->pstrName, kKeywords[choice]) == 0) return index;
    return kNoFeature;
}

void MarkDocumentItem(UIDATA* u, OPTITEM* item, const DocumentItem& d, InstanceSelections* selections) {
    const UIGROUP* group = u->pPpd->apBuiltinGroups[d.builtinGroup];
    if (d.builtinGroup == UIGRP_PAGESIZE) {
        if (group != nullptr) MarkPaperSizes(u, item, group->wSortIndex, selections);
        return;
    }
    const WORD feature = group != nullptr ? group->wSortIndex : kNoFeature;
    for (WORD k = d.firstChoice; k < item->pOptType->Count; ++k) {
        const WORD option =
            d.builtinGroup == UIGRP_DUPLEX ? DuplexOption(group, k) : static_cast<WORD>(k - d.firstChoice);
        // A PPD without the feature or the option rules nothing out.
        const DWORD result =
            feature == kNoFeature || option == kNoFeature ? 0 : selections->Ask(u->pPpd, feature, option);
        MarkSelectionConstrained(item, k, result);
    }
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
    const MSGSTRLIB lib{ci->pfnComPropSheet, ci->hComPropSheet};
    const OPTITEM* item = ci->pItem;
    WCHAR buffer[CCH_MSGSTR];
    SetDlgItemTextW(hDlg, IDC_CONFLICT_ITEM, GetMsgStr(buffer, reinterpret_cast<ULONG_PTR>(item->pName), &lib));
    const OPTPARAM* choice = CurrentChoice(item);
    DWORD result = 0;
    if (choice != nullptr) {
        SetDlgItemTextW(hDlg, IDC_CONFLICT_ITEM_SEL,
                        GetMsgStr(buffer, reinterpret_cast<ULONG_PTR>(choice->pData), &lib));
        result = static_cast<DWORD>(choice->lParam);
    }

    const auto feature = static_cast<WORD>((result & CONSTRAINT_FEATURE_MASK) >> CONSTRAINT_FEATURE_SHIFT);
    const auto option = static_cast<WORD>(result & CONSTRAINT_OPTION_MASK);
    UIGROUP* group = nullptr;
    UIOPTION* ruling = nullptr;
    PpdFindFeatureSelection(ci->pPpd, feature, option, &group, &ruling);
    if (group != nullptr && ruling != nullptr) {
        SetPpdName(hDlg, IDC_CONFLICT_FEATURE, group->pstrName, group->pstrXlation);
        SetPpdName(hDlg, IDC_CONFLICT_OPTION, ruling->pstrName, ruling->pstrXlation);
    } else if (group != nullptr) {
        SetPpdName(hDlg, IDC_CONFLICT_FEATURE, group->pstrName, group->pstrXlation);
    }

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

bool SelectionConstrained(const OPTITEM* pItem) {
    const OPTPARAM* choice = CurrentChoice(pItem);
    return choice != nullptr && (choice->Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
}

}  // namespace psui::ui

void MarkSelectionConstrained(OPTITEM* pItem, WORD Sel, DWORD dwResult) {
    if (!HasChoices(pItem) || Sel >= pItem->pOptType->Count) return;
    OPTPARAM* param = &pItem->pOptType->pOptParam[Sel];
    const bool marked = (param->Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
    if (dwResult != 0 && !marked) {
        param->Flags |= OPTPF_OVERLAY_WARNING_ICON;
        pItem->Flags |= OPTIF_CHANGED;
    } else if (dwResult == 0 && marked) {
        param->Flags &= ~OPTPF_OVERLAY_WARNING_ICON;
        pItem->Flags |= OPTIF_CHANGED;
    }
    param->lParam = static_cast<LPARAM>(dwResult);
}

void DocPropShowConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems) {
    InstanceSelections selections;
    if (!selections.Read(pUiData)) return;  // out of memory: the marks stay as they were
    for (WORD i = 0; i < cItems; ++i) {
        OPTITEM* item = &pItems[i];
        const DocumentItem* d = FindDocumentItem(item->UserData);
        if (d != nullptr && HasChoices(item)) MarkDocumentItem(pUiData, item, *d, &selections);
    }
}

INT_PTR CheckConstraintsDlg(UIDATA* pUiData, OPTITEM* pItems, WORD cItems, BOOL bFinalCheck) {
    INT_PTR answer = CONFLICT_NONE;
    for (WORD i = 0; i < cItems; ++i) {
        if (answer == CONFLICT_CANCEL || (pUiData->bIgnoreConflicts && !bFinalCheck)) break;
        OPTITEM* item = &pItems[i];
        if (!psui::ui::SelectionConstrained(item)) continue;
        CONFLICTINFO info{pUiData->pfnComPropSheet, pUiData->hComPropSheet, pUiData->pPpd, bFinalCheck, item};
        answer = DialogBoxParamW(psui::ui::ModuleInstance(), MAKEINTRESOURCEW(IDD_CONFLICTS), pUiData->hwndSheet,
                                 ConflictsDlgProc, reinterpret_cast<LPARAM>(&info));
        if (answer == CONFLICT_RESOLVE) {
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

INT_PTR CheckDocumentConstraints(UIDATA* pUiData, OPTITEM* pItems, WORD cItems) {
    for (WORD i = 0; i < cItems; ++i) {
        if (FindDocumentItem(pItems[i].UserData) == nullptr) continue;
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
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDCANCEL || id == IDC_IGNORE || id == IDC_RESOLVE) {
            EndDialog(hDlg, id);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
