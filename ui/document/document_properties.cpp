// The document sheet's entry points. Every path works on one sheet instance
// whose devmode is the one being edited; only the sheet's OK (or the quick
// path) hands that devmode to the caller, in the caller's own generation.
#include "ui/document/document_properties.h"

#include "platform/dialogs/dialogs.h"
#include "platform/spooler/spooler.h"
#include "platform/text/string_resources.h"
#include "resources/string_table.h"
#include "store/ppd_cache.h"
#include "store/spooler_info.h"
#include "ui/document/items.h"
#include "ui/document/constraint_marks.h"
#include "ui/framework/services.h"
#include "ui/framework/uidata.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr DWORD kOutputModes = DM_UPDATE | DM_COPY;
constexpr DWORD kCchRestoreMessage = 64;

struct FreeDelete {
    void operator()(void* p) const { std::free(p); }
};

// A caller's devmode carries no size of its own beyond its header.
std::size_t HeldBytes(const DEVMODEW* pdm) {
    return pdm == nullptr ? 0 : std::size_t{pdm->dmSize} + pdm->dmDriverExtra;
}

// The caller asked for CB_DOCUMENT_DEVMODE bytes and gets at most that.
void WriteDevmodeOut(const DRVDEVMODE* pdm, const DOCUMENTPROPERTYHEADER* h) {
    ConvertDevmodeOut(&pdm->dmPublic, sizeof(DRVDEVMODE), h->pdmIn, HeldBytes(h->pdmIn), h->pdmOut,
                      CB_DOCUMENT_DEVMODE);
}

// The user chose "Restore Defaults" in the sheet: confirm once more, then
// rebuild the whole devmode from the defaults. The choice is spent either way.
void RestoreDefaultsIfConfirmed(UIDATA* u) {
    if (u->devmode.dmPrivate.restoreChoice != 0) return;
    WCHAR text[kCchRestoreMessage] = {};
    WCHAR caption[kCchRestoreMessage] = {};
    const HINSTANCE module = psui::ui::ModuleInstance();
    LoadStringW(module, IDS_RESTORE_CONFIRM, text, kCchRestoreMessage);
    LoadStringW(module, IDS_RESTORE_CAPTION, caption, kCchRestoreMessage);
    if (MessageBoxW(u->hwndSheet, text, caption, MB_OKCANCEL | MB_SYSTEMMODAL) == IDOK) {
        std::unique_ptr<void, FreeDelete> info(MyGetPrinterDriver(u->hPrinter, 2));
        const auto* driver = static_cast<const DRIVER_INFO_2W*>(info.get());
        // Without the driver's information the name the instance opened with stands in.
        const WCHAR* name = driver != nullptr && driver->pName != nullptr ? driver->pName : u->pwstrDriverName;
        SetDefaultDevMode(&u->devmode, name, u->pPpd, IsMetricCountry());
    }
    u->devmode.dmPrivate.restoreChoice = 1;
}

// Builds the sheet for a new instance and adds it to the library; the
// instance is released when that fails.
LONG InitSheet(PROPSHEETUI_INFO* info, UIDATA* u, const DOCUMENTPROPERTYHEADER* h) {
    u->bUpdatePermission = (h->fMode & DM_NOPERMISSION) == 0;
    // A read-only sheet's OK hands back the devmode as merged, before the
    // sheet's own copies of the public fields and its marks touch it.
    if (!u->bUpdatePermission) {
        u->pdmOpened = psui::ui::UiHeapAllocArray<DRVDEVMODE>(u->hHeap, 1);
        if (u->pdmOpened == nullptr) {
            psui::ui::FreeUiData(u);
            return -1;
        }
        *u->pdmOpened = u->devmode;
    }
    const ULONG_PTR pageSet = (h->fMode & DM_ADVANCED) ? CPSUI_PDLGPAGE_ADVDOCPROP : CPSUI_PDLGPAGE_DOCPROP;
    COMPROPSHEETUI* sheet = PrepareDataForCommonUi(u, pageSet, PackDocumentPropertyItems);
    if (sheet != nullptr) {
        sheet->pfnCallBack = DocumentPropertyCallback;
        u->pfnComPropSheet = info->pfnComPropSheet;
        u->hComPropSheet = info->hComPropSheet;
        DevModeFieldsToOptions(&u->devmode, u->devmode.dmPublic.dmFields, u->pPpd);
        DocPropShowConstraints(u, sheet->pOptItem, sheet->cOptItem);
        return psui::ui::AddSheetPage(info, u, sheet);
    }
    psui::ui::FreeUiData(u);
    return -1;
}

LONG InfoHeader(const DOCUMENTPROPERTYHEADER* h, LPARAM lParam) {
    return psui::ui::FillSheetInfoHeader(lParam, h->pszPrinterName);
}

LONG SetResult(PROPSHEETUI_INFO* info, UIDATA* u, const DOCUMENTPROPERTYHEADER* h, LPARAM lParam) {
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    if (result == nullptr) return -1;
    if (result->Result == CPSUI_OK && (h->fMode & kOutputModes) != 0) {
        if (u->pdmOpened != nullptr) {
            WriteDevmodeOut(u->pdmOpened, h);
        } else {
            RestoreDefaultsIfConfirmed(u);
            WriteDevmodeOut(&u->devmode, h);
        }
    }
    info->Result = static_cast<ULONG_PTR>(result->Result);
    return 1;
}

}  // namespace

LONG SimpleDocumentProperties(DOCUMENTPROPERTYHEADER* h) {
    h->cbOut = CB_DOCUMENT_DEVMODE;
    if (h->fMode == 0 || h->pdmOut == nullptr) return CB_DOCUMENT_DEVMODE;
    UIDATA* u = FillUiData(h->hPrinter, h->pdmIn);
    if (u == nullptr) return -1;
    if (h->fMode & kOutputModes) WriteDevmodeOut(&u->devmode, h);
    psui::ui::FreeUiData(u);
    return 1;
}

LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
    auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(pPSUIInfo != nullptr ? pPSUIInfo->lParamInit : lParam);
    if (h == nullptr) return -1;
    if (pPSUIInfo == nullptr) return SimpleDocumentProperties(h);

    UIDATA* u = pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT ? FillUiData(h->hPrinter, h->pdmIn)
                                                             : reinterpret_cast<UIDATA*>(pPSUIInfo->UserData);
    if (!psui::ui::ValidUiData(u)) return -1;
    switch (pPSUIInfo->Reason) {
        case PROPSHEETUI_REASON_INIT:
            return InitSheet(pPSUIInfo, u, h);
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            return InfoHeader(h, lParam);
        case PROPSHEETUI_REASON_DESTROY:
            psui::ui::FreeUiData(u);
            return 1;
        case PROPSHEETUI_REASON_SET_RESULT:
            return SetResult(pPSUIInfo, u, h, lParam);
        default:
            return -1;
    }
}

LONG PsDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, DEVMODEW* pdmOut, DEVMODEW* pdmIn,
                          DWORD fMode) {
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = kCbDocumentPropertyHeader;
    h.hPrinter = hPrinter;
    h.pszPrinterName = pDeviceName;
    h.pdmIn = pdmIn;
    h.pdmOut = pdmOut;
    h.cbOut = 0;
    h.fMode = fMode;
    if ((fMode & DM_PROMPT) == 0) return SimpleDocumentProperties(&h);
    DWORD result = 0;
    if (CallCompstui(hWnd, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&h), &result) < 0) return -1;
    return static_cast<LONG>(result);
}

LONG DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, DEVMODEW* pdmOut, DEVMODEW* pdmIn,
                           DWORD fMode) {
    if (fMode == 0 || pdmOut == nullptr) return CB_DOCUMENT_DEVMODE;
    const LONG result = PsDocumentProperties(hWnd, hPrinter, pDeviceName, pdmOut, pdmIn, fMode);
    if (result > 0) return IDOK;
    if (result == 0) return IDCANCEL;
    return result;
}

LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, DEVMODEW* pdmOut,
                                   DEVMODEW* pdmIn) {
    if (pdmOut == nullptr) return CB_DOCUMENT_DEVMODE;
    return PsDocumentProperties(hWnd, hPrinter, pDeviceName, pdmOut, pdmIn, DM_ADVANCED_PROMPT) > 0 ? 1 : 0;
}
