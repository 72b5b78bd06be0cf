// The printer sheet's callback. Installed options take effect in the
// instance at once, since they decide which trays and choices are ruled out;
// everything else is read from the items on Apply. A sheet without update
// permission changes nothing.
#include "ui/printer/printer_properties.h"

#include "platform/dialogs/dialogs.h"
#include "resources/string_table.h"
#include "settings/printer_data.h"
#include "store/ppd_queries.h"
#include "ui/framework/constraints.h"
#include "ui/printer/font_items.h"
#include "ui/printer/form_tray_items.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <algorithm>
#include <memory>

namespace {

bool IsFeatureItem(const OPTITEM* item) { return item->UserData >= ITEMID_LIMIT; }

// Apply could not store everything: the user is told, and the sheet stays
// open with the choices made, so that nothing is reported applied that the
// store did not keep.
void ShowNotStoredMessage(const UIDATA* u) {
    constexpr int kCchMessage = 256;
    WCHAR text[kCchMessage] = {};
    WCHAR caption[kCchMessage] = {};
    LoadStringW(psui::ui::ModuleInstance(), IDS_NOT_STORED, text, kCchMessage);
    LoadStringW(psui::ui::ModuleInstance(), IDS_NOT_STORED_CAPTION, caption, kCchMessage);
    MessageBoxW(u->hwndSheet, text, caption, MB_OK | MB_SYSTEMMODAL);
}

const UIGROUP* FeatureOf(const OPTITEM* item) { return reinterpret_cast<const UIGROUP*>(item->UserData); }

// The record keeps the first MAX_PRINTER_FEATURES selections; features past
// them can be shown but not stored.
void StoreSelection(PRINTERDATA* pd, const OPTITEM* item) {
    const WORD index = FeatureOf(item)->wSortIndex;
    if (index < MAX_PRINTER_FEATURES) pd->aFeatures[index] = static_cast<BYTE>(item->Sel & 0xFF);
}

const UIOPTION* OptionAt(const UIGROUP* group, LONG k) {
    if (k < 0) return nullptr;
    const UIOPTION* option = UIGROUP_GetOptions(group);
    for (LONG i = 0; option != nullptr && i < k; ++i) option = option->pNext;
    return option;
}

// Choosing how much memory is installed also says how much is free.
void TakeInstalledMemory(UIDATA* u, const OPTITEM* item, OPTITEM* memoryItem) {
    const UIGROUP* group = FeatureOf(item);
    if (group != u->pPpd->apBuiltinGroups[UIGRP_VMOPTION]) return;
    const auto* option = static_cast<const VMOPTION*>(OptionAt(group, item->Sel));
    if (option == nullptr) return;
    u->printerData.dwFreeMem = std::max(option->dwFreeVM, MIN_FREEMEM);
    memoryItem->Sel = static_cast<LONG>(u->printerData.dwFreeMem / 1024);
    memoryItem->Flags |= OPTIF_CHANGED;
}

LONG ItemsReverted(UIDATA* u) {
    for (WORD i = 0; i < u->cFeatureItems; ++i) StoreSelection(&u->printerData, &u->pFeatureItems[i]);
    PrnPropShowConstraints(u);
    return CPSUICB_ACTION_OPTIF_CHANGED;
}

// Whether an installed option rules out tray t (option t of InputSlot).
bool TrayRuledOut(const UIDATA* u, const BYTE* selections, WORD inputSlot, WORD tray) {
    const PPDOBJ* ppd = u->pPpd;
    for (WORD j = 0; j < ppd->cInstallableGroups; ++j) {
        if (SearchUiConstraints(ppd, static_cast<WORD>(ppd->cGroups + j), selections[j], inputSlot, tray))
            return true;
    }
    return false;
}

void MarkTrays(UIDATA* u, const BYTE* selections) {
    const UIGROUP* inputSlot = u->pPpd->apBuiltinGroups[UIGRP_INPUTSLOT];
    if (inputSlot == nullptr) return;
    for (WORD t = 0; t < u->cFormTrayItems; ++t) {
        OPTITEM* item = &u->pFormTrayItems[t];
        const bool disabled = (item->Flags & OPTIF_DISABLED) != 0;
        if (TrayRuledOut(u, selections, inputSlot->wSortIndex, t)) {
            if (disabled) continue;
            if (item->Sel != 0) {
                item->Sel = 0;
                item->Flags &= ~OPTIF_ECB_CHECKED;
                UpdateDefaultTrayFlags(u, NO_TRAY);
            }
            item->Flags |= OPTIF_DISABLED | OPTIF_CHANGED;
        } else if (disabled) {
            item->Flags = (item->Flags & ~OPTIF_DISABLED) | OPTIF_CHANGED;
        }
    }
}

}  // namespace

void PrnPropShowConstraints(UIDATA* u) {
    const PPDOBJ* ppd = u->pPpd;
    std::unique_ptr<BYTE[]> selections =
        psui::ui::WidenSelections(u->printerData.aFeatures, MAX_PRINTER_FEATURES, ppd->cInstallableGroups);
    if (!selections) return;  // out of memory: the marks stay as they were
    MarkTrays(u, selections.get());
    for (WORD i = 0; i < u->cFeatureItems; ++i) {
        OPTITEM* item = &u->pFeatureItems[i];
        if (item->Flags & OPTIF_DISABLED) continue;  // past the kept features: its one choice is no option
        const WORD feature = FeatureOf(item)->wSortIndex;
        for (WORD k = 0; item->pOptType != nullptr && k < item->pOptType->Count; ++k)
            MarkSelectionConstrained(item, k, PpdFeatureConstrained(ppd, selections.get(), nullptr, feature, k));
    }
}

void UnpackPrinterPropertiesItems(UIDATA*, PRINTERDATA* pd, const OPTITEM* pItems, WORD cItems) {
    for (WORD i = 0; i < cItems; ++i) {
        const OPTITEM& item = pItems[i];
        if (item.pOptType == nullptr) continue;  // headings
        switch (item.UserData) {
            case ITEMID_FREEMEM:
                pd->dwFreeMem = static_cast<DWORD>(item.Sel) * 1024;
                break;
            case ITEMID_IGNORE_DEVFONT:
                pd->dwFlags = item.Sel != 0 ? (pd->dwFlags | PDF_IGNOREDEVFONT) : (pd->dwFlags & ~PDF_IGNOREDEVFONT);
                break;
            case ITEMID_FONTSUB_MODE:
                pd->dwFlags = item.Sel != 0 ? (pd->dwFlags | PDF_SLOWFONTSUBST) : (pd->dwFlags & ~PDF_SLOWFONTSUBST);
                pd->dwFlags &= ~PDF_IGNOREDEVFONT;
                break;
            case ITEMID_JOB_TIMEOUT:
                pd->dwJobTimeout = static_cast<DWORD>(item.Sel);
                break;
            case ITEMID_WAIT_TIMEOUT:
                pd->dwWaitTimeout = static_cast<DWORD>(item.Sel);
                break;
            default:
                break;
        }
    }
}

LONG PrnPropSelChange(UIDATA* u, CPSUICBPARAM* p) {
    OPTITEM* item = p->pCurItem;
    if (item == nullptr) return CPSUICB_ACTION_NONE;
    if (item->UserData >= ITEMID_FORMTRAY_FIRST && item->UserData <= ITEMID_FORMTRAY_LAST) {
        const int tray = static_cast<int>(item->UserData - ITEMID_FORMTRAY_FIRST);
        UpdateDefaultTrayFlags(u, p->Reason == CPSUICB_REASON_ECB_CHANGED ? tray : NO_TRAY);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    if (!IsFeatureItem(item)) return CPSUICB_ACTION_NONE;

    if (CheckConstraintsDlg(u, item, 1, FALSE) == CONFLICT_CANCEL) {
        item->Sel = p->OldSel;
        item->Flags |= OPTIF_CHANGED;
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    StoreSelection(&u->printerData, item);
    if (p->pOptItem != nullptr && p->cOptItem > 0) TakeInstalledMemory(u, item, &p->pOptItem[0]);
    PrnPropShowConstraints(u);
    return CPSUICB_ACTION_OPTIF_CHANGED;
}

LONG PrnPropApplyNow(CPSUICBPARAM* p, UIDATA* u) {
    if (OptItemSelectionsChanged(p->pOptItem, p->cOptItem) &&
        CheckConstraintsDlg(u, u->pFeatureItems, u->cFeatureItems, TRUE) == CONFLICT_CANCEL)
        return CPSUICB_ACTION_NO_APPLY_EXIT;
    UnpackPrinterPropertiesItems(u, &u->printerData, p->pOptItem, p->cOptItem);
    // Each table and the record are written on their own, and only what the
    // user changed: a failed one leaves what was stored before, and another
    // sheet's changes stay. A failure keeps the sheet open and says so.
    const bool traysChanged = OptItemSelectionsChanged(u->pFormTrayItems, u->cFormTrayItems);
    const bool stored = (!traysChanged || UnpackItemFormTrayTable(u)) & UnpackItemFontOptions(u) &
                        SaveChangedPrinterProperties(u->hPrinter, u->pPpd, u->printerDataOpened, u->printerData);
    if (!stored) {
        ShowNotStoredMessage(u);
        return CPSUICB_ACTION_NO_APPLY_EXIT;
    }
    u->printerDataOpened = u->printerData;
    p->Result = CPSUI_OK;
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

LONG PrinterPropertyCallback(CPSUICBPARAM* pCBParam) {
    if (pCBParam == nullptr) return CPSUICB_ACTION_NONE;
    auto* u = reinterpret_cast<UIDATA*>(pCBParam->UserData);
    if (!psui::ui::ValidUiData(u)) return CPSUICB_ACTION_NONE;
    u->hwndSheet = pCBParam->hDlg;
    if (!u->bUpdatePermission) return CPSUICB_ACTION_NONE;

    switch (pCBParam->Reason) {
        case CPSUICB_REASON_SEL_CHANGED:
        case CPSUICB_REASON_ECB_CHANGED:
            return PrnPropSelChange(u, pCBParam);
        case CPSUICB_REASON_APPLYNOW:
            return PrnPropApplyNow(pCBParam, u);
        case CPSUICB_REASON_ITEMS_REVERTED:
            return ItemsReverted(u);
        case CPSUICB_REASON_ABOUT:
            psui::ui::ShowAboutDialog(pCBParam->hDlg);
            return CPSUICB_ACTION_NONE;
        default:
            return CPSUICB_ACTION_NONE;
    }
}
