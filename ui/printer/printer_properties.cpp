// The printer sheet's entry points and its items. The instance edits a copy
// of the printer-sticky record; only Apply writes the store (and the default
// form-to-tray table, written once when a printer has none).
#include "ui/printer/printer_properties.h"

#include "platform/spooler/spooler.h"
#include "resources/string_table.h"
#include "settings/form_tray.h"
#include "store/spooler_info.h"
#include "ui/printer/font_items.h"
#include "ui/printer/form_tray_items.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <cstdlib>
#include <memory>

namespace {

// Frees the block MyGetPrinter returns, which comes from the C heap and so needs free rather than
// delete.
struct FreeDelete {
    void operator()(void* p) const { std::free(p); }
};

// The highest value of an up-down item packed from its template, the item
// just packed.
void SetUpperBound(ITEMPACK* pPack, LONG highest) {
    // Packing has already moved pItem past the new item, hence the index -1. The template gives an
    // up-down item only its lowest value, so the highest is written into the second parameter
    // here. While items are only being counted pItem is null and there is nothing to write.
    if (pPack->pItem != nullptr) pPack->pItem[-1].pOptType->pOptParam[1].lParam = highest;
}

// The installable features follow the cGroups document features in the list.
UIGROUP* FirstInstallableGroup(const PPDOBJ* ppd) {
    UIGROUP* group = ppd->pUiGroups;
    // With cGroups = 3 the walk stops at the fourth node. A list that ends early gives null.
    for (WORD i = 0; i < ppd->cGroups && group != nullptr; ++i) group = group->pNext;
    return group;
}

// The permission flag has to be set before the tray set-up, which may save a default table when
// the user may change the printer. Until the page is added, a failure frees the instance here;
// afterwards it lives until PROPSHEETUI_REASON_DESTROY.
LONG InitSheet(PROPSHEETUI_INFO* info, const DEVICEPROPERTYHEADER* h) {
    UIDATA* u = FillUiData(h->hPrinter, nullptr);
    if (!psui::ui::ValidUiData(u)) return -1;
    u->bUpdatePermission = (h->Flags & DPS_NOPERMISSION) == 0;
    COMPROPSHEETUI* sheet = PrepareDataForCommonUi(u, CPSUI_PDLGPAGE_PRINTERPROP, PackPrinterPropertyItems);
    if (sheet != nullptr) {
        sheet->pfnCallBack = PrinterPropertyCallback;
        u->pfnComPropSheet = info->pfnComPropSheet;
        u->hComPropSheet = info->hComPropSheet;
        // Ruled-out trays are disabled before the stored forms are selected, because marking them
        // afterwards would clear the forms in those trays. The check boxes come last, since they
        // depend on the forms selected.
        PrnPropShowConstraints(u);
        SetupFormTrayAssignments(u, u->pFormTrayItems, CurrentFormTrayTable(u->hPrinter));
        UpdateDefaultTrayFlags(u, NO_TRAY);
        return psui::ui::AddSheetPage(info, u, sheet);
    }
    psui::ui::FreeUiData(u);
    return -1;
}

LONG InfoHeader(const DEVICEPROPERTYHEADER* h, LPARAM lParam) {
    return psui::ui::FillSheetInfoHeader(lParam, h->pszPrinterName);
}

}  // namespace

LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
    if (pPSUIInfo == nullptr) return -1;
    // The header is read again on each call, so the caller must keep it alive as long as the
    // sheet.
    const auto* h = reinterpret_cast<const DEVICEPROPERTYHEADER*>(pPSUIInfo->lParamInit);
    if (h == nullptr) return -1;
    // Initialization is handled first because UserData holds no instance yet.
    if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) return InitSheet(pPSUIInfo, h);

    auto* u = reinterpret_cast<UIDATA*>(pPSUIInfo->UserData);
    if (!psui::ui::ValidUiData(u)) return -1;
    switch (pPSUIInfo->Reason) {
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            return InfoHeader(h, lParam);
        case PROPSHEETUI_REASON_DESTROY:
            // Cleared before the instance is freed, so that UserData never points to released
            // memory.
            pPSUIInfo->UserData = 0;
            psui::ui::FreeUiData(u);
            return 1;
        case PROPSHEETUI_REASON_SET_RESULT: {
            const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            if (result == nullptr) return -1;
            pPSUIInfo->Result = static_cast<ULONG_PTR>(result->Result);
            return 1;
        }
        default:
            return -1;
    }
}

BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = kCbDevicePropertyHeader;
    header.hPrinter = hPrinter;
    // The caption names the printer, as the spooler knows it.
    std::unique_ptr<void, FreeDelete> info(MyGetPrinter(hPrinter, 2));
    // The name points into the block held by info, which therefore has to outlive CallCompstui. If
    // the query fails, the name stays null and the sheet is still shown.
    if (const auto* printer = static_cast<const PRINTER_INFO_2W*>(info.get()))
        header.pszPrinterName = printer->pPrinterName;
    // Writing a value is the access check: a caller that can't write the
    // printer's data gets a sheet it can only look at.
    const DWORD granted = 1;
    if (SetPrinterDataW(hPrinter, PERMISSION_VALUE, REG_DWORD, reinterpret_cast<const BYTE*>(&granted),
                        sizeof(granted)) != ERROR_SUCCESS)
        header.Flags |= DPS_NOPERMISSION;
    DWORD result = 0;
    // A sheet that fails and one that ends with result 0 both give FALSE.
    if (CallCompstui(hWnd, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return FALSE;
    return result != 0 ? TRUE : FALSE;
}

BOOL PackItemPrinterMemory(ITEMPACK* pPack, PRINTERDATA* pPrinterData) {
    static constexpr ITEMINFO Memory{IDS_PSMEMORY, 1, 0, ITEMID_FREEMEM, 1020, 2, TVOT_UDARROW,
                                     {{IDS_KBYTES, IDI_CPSUI_MEM}, {0, MIN_FREEMEM_KB}}};
    // The record holds bytes and the item kilobytes: 8388608 is shown as 8192, and Apply
    // multiplies by 1024 again. A remainder below 1 KB is dropped.
    if (!PackOptItemTemplate(pPack, &Memory, static_cast<LONG>(pPrinterData->dwFreeMem / 1024))) return FALSE;
    SetUpperBound(pPack, MAX_FREEMEM_KB);
    return TRUE;
}

BOOL PackItemPsTimeouts(ITEMPACK* pPack, PRINTERDATA* pPrinterData) {
    static constexpr ITEMINFO Job{IDS_JOBTIMEOUT, 2, 0, ITEMID_JOB_TIMEOUT, 1030, 2, TVOT_UDARROW,
                                  {{IDS_SECONDS, 0}, {0, 0}}};
    static constexpr ITEMINFO Wait{IDS_WAITTIMEOUT, 2, 0, ITEMID_WAIT_TIMEOUT, 1031, 2, TVOT_UDARROW,
                                   {{IDS_SECONDS, 0}, {0, 0}}};
    PackOptItemGroupHeader(pPack, IDS_PSTIMEOUTS, 0, 1029);
    // Time-outs are shown in the unit they are stored in, so Sel is the number of seconds itself.
    if (!PackOptItemTemplate(pPack, &Job, static_cast<LONG>(pPrinterData->dwJobTimeout))) return FALSE;
    SetUpperBound(pPack, MAX_PS_TIMEOUT);
    if (!PackOptItemTemplate(pPack, &Wait, static_cast<LONG>(pPrinterData->dwWaitTimeout))) return FALSE;
    SetUpperBound(pPack, MAX_PS_TIMEOUT);
    return TRUE;
}

BOOL PackItemInstallableOptions(ITEMPACK* pPack, PRINTERDATA* pPrinterData) {
    UIDATA* u = pPack->pUiData;
    const PPDOBJ* ppd = u->pPpd;
    if (ppd->cInstallableGroups == 0) return TRUE;
    PackOptItemGroupHeader(pPack, IDS_INSTALLABLE_OPTIONS, IDI_CPSUI_INSTALLABLE_OPTION, 1032);
    // A PPD may have more installable features than the record has bytes for.
    std::unique_ptr<BYTE[]> selections =
        psui::ui::WidenSelections(pPrinterData->aFeatures, MAX_PRINTER_FEATURES, ppd->cInstallableGroups);
    if (!selections) return FALSE;
    // Taken after the heading is packed, so that pFeatureItems starts at the first feature. The
    // constraint code treats each entry's UserData as a UIGROUP address, which a heading doesn't
    // have.
    OPTITEM* first = pPack->pItem;
    const WORD before = pPack->cItems;
    if (!PackPrinterFeatureItems(pPack, FirstInstallableGroup(ppd), ppd->cInstallableGroups, selections.get(),
                                 u->hHeap, MAX_PRINTER_FEATURES))
        return FALSE;
    if (first != nullptr) {
        u->pFeatureItems = first;
        // Counted from what was really packed, not from cInstallableGroups.
        u->cFeatureItems = static_cast<WORD>(pPack->cItems - before);
    }
    return TRUE;
}

BOOL PackPrinterPropertyItems(ITEMPACK* pPack) {
    PRINTERDATA* pd = &pPack->pUiData->printerData;
    // Memory must stay first: PrnPropSelChange passes item 0 of the sheet to TakeInstalledMemory
    // as the memory item.
    return PackItemPrinterMemory(pPack, pd) && PackItemFormTrayTable(pPack) && PackItemFontOptions(pPack, pd) &&
           PackItemPsTimeouts(pPack, pd) && PackItemInstallableOptions(pPack, pd);
}
