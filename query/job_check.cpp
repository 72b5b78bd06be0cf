// DevQueryPrintEx: the checks run in a fixed order and stop at the first
// failure, whose reason text goes into the spooler's buffer. Everything the
// checks build (the merged devmode, the printer data, the tray table) is
// private to the call and released on every path.
#include "query/job_check.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "devmode/devmode.h"
#include "devmode/forms.h"
#include "module/module_instance.h"
#include "platform/memory/global_memory.h"
#include "platform/text/string_resources.h"
#include "query/name_entry.h"
#include "query/query_support.h"
#include "settings/form_tray.h"
#include "settings/printer_data.h"
#include "store/ppd_queries.h"

namespace {

constexpr DWORD CCH_TRAY_NAME = 64;   // a tray's display name, at most 63 characters
constexpr int CCH_TRAY_MESSAGE = 64;  // message 316, at most 63 characters

BOOL Refuse(DEVQUERYPRINT_INFO* pInfo, UINT reason) {
    DQPsprintf(ghInstance, pInfo->pszErrorStr, pInfo->cchErrorStr, &pInfo->cchNeeded, u"%!", reason);
    return FALSE;
}

// What the job asks of the tray: a named slot, manual feed, or nothing.
struct TrayRequest {
    bool bManual = false;
    WCHAR wszTray[CCH_TRAY_NAME] = {};
};

TrayRequest RequestedTray(const PPDOBJ* ppd, const DEVMODEW& dm) {
    TrayRequest request;
    if (!(dm.dmFields & DM_DEFAULTSOURCE)) return request;
    SHORT source = dm.dmDefaultSource;
    if (source == DMBIN_MANUAL || source == DMBIN_ENVMANUAL) {
        request.bManual = true;
    } else if (source >= DMBIN_USER && ppd->apBuiltinGroups[UIGRP_INPUTSLOT] != nullptr) {
        const UIOPTION* pSlot = reinterpret_cast<const UIOPTION*>(
            LISTOBJ_FindIndexed(psui::ppd::AsList(UIGROUP_GetOptions(ppd->apBuiltinGroups[UIGRP_INPUTSLOT])),
                                source - DMBIN_USER));
        if (pSlot != nullptr)
            CopyStr2Unicode(request.wszTray, psui::query::OptionDisplayName(pSlot), CCH_TRAY_NAME);
    }
    return request;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

// Whether the printer's form-to-tray table has the form in the requested
// tray (any tray when none was named). A printer without a table passes.
bool FormInRequestedTray(HANDLE hPrinter, const WCHAR* pwstrForm, const WCHAR* pwstrTray) {
    WCHAR* pTable = CurrentFormTrayTable(hPrinter);
    if (pTable == nullptr) return true;
    bool found = false;
    for (const WCHAR* pos = pTable; *pos != 0 && !found;) {
        const WCHAR *pwstrEntryTray, *pwstrEntryForm, *pwstrPrinterForm;
        DWORD dwFlag;
        pos = EnumFormTrayTable(pos, &pwstrEntryTray, &pwstrEntryForm, &pwstrPrinterForm, &dwFlag);
        found =
            SameText(pwstrEntryForm, pwstrForm) && (pwstrTray[0] == 0 || SameText(pwstrEntryTray, pwstrTray));
    }
    FreeFormTrayTable(pTable);
    return found;
}

BOOL RefuseTray(DEVQUERYPRINT_INFO* pInfo, const WCHAR* pwstrForm, const WCHAR* pwstrTray) {
    WCHAR message[CCH_TRAY_MESSAGE] = {};
    LoadStringW(ghInstance, IDS_DQPERR_FORM_TRAY, message, CCH_TRAY_MESSAGE);
    DQPsprintf(ghInstance, pInfo->pszErrorStr, pInfo->cchErrorStr, &pInfo->cchNeeded, message, pwstrForm,
               pwstrTray);
    return FALSE;
}

// The resolution check: only a PPD whose default resolution is missing from
// its own list can leave the merged devmode naming one the printer lacks.
bool ResolutionOffered(const PPDOBJ* ppd, const DEVMODEW& dm) {
    return PpdFindResolution(ppd, dm.dmPrintQuality) != nullptr ||
           dm.dmPrintQuality == static_cast<LONG>(PpdDefaultResolution(ppd));
}

// The constraint questions read one selection per feature of the PPD, while
// the devmode and the printer data hold a fixed number: features past those
// keep no selection, and nothing is read past either record.
std::unique_ptr<BYTE[]> AllSelections(const BYTE* pHeld, std::size_t cHeld, WORD cFeatures) {
    std::unique_ptr<BYTE[]> all(new (std::nothrow) BYTE[std::max<std::size_t>(cFeatures, 1)]);
    if (!all) return all;
    std::fill_n(all.get(), cFeatures, NO_SELECTION);
    std::copy_n(pHeld, std::min<std::size_t>(cHeld, cFeatures), all.get());
    return all;
}

}  // namespace

BOOL QueryPrintForm(DEVQUERYPRINT_INFO* pInfo, const PPDOBJ* ppd, DRVDEVMODE* pdm) {
    FORMBUF formBuf{};
    switch (ValidateDevModeForm(pInfo->hPrinter, &pdm->dmPublic, &formBuf)) {
        case FORMCHECK_DATABASE:
            break;
        case FORMCHECK_CUSTOM:
            if (FormSupportedOnPrinter(ppd, &formBuf.FormInfo, nullptr, FALSE)) return TRUE;
            return Refuse(pInfo, IDS_DQPERR_CUSTOM_SIZE);
        default:
            return Refuse(pInfo, IDS_DQPERR_FORM_NOT_LOADED);
    }

    TrayRequest request = RequestedTray(ppd, pdm->dmPublic);
    if (request.bManual) {
        if (FormSupportedOnPrinter(ppd, &formBuf.FormInfo, nullptr, FALSE)) return TRUE;
        return Refuse(pInfo, IDS_DQPERR_FORM_UNSUPPORTED);
    }
    const WCHAR* pwstrForm = formBuf.FormInfo.pName != nullptr ? formBuf.FormInfo.pName : u"";
    if (FormInRequestedTray(pInfo->hPrinter, pwstrForm, request.wszTray)) return TRUE;
    return RefuseTray(pInfo, pwstrForm, request.wszTray);
}

BOOL QueryPrinterFeatures(DEVQUERYPRINT_INFO* pInfo, const PPDOBJ* ppd, DRVDEVMODE* pdm) {
    PRINTERDATA* pPrinterData = GetPrinterProperties(pInfo->hPrinter, ppd);
    if (pPrinterData == nullptr) return TRUE;
    DevModeFieldsToOptions(pdm, pdm->dmPublic.dmFields, ppd);

    std::unique_ptr<BYTE[]> document =
        AllSelections(pdm->dmPrivate.aFeatures, MAX_DEVMODE_FEATURES, ppd->cGroups);
    std::unique_ptr<BYTE[]> printer =
        AllSelections(pPrinterData->aFeatures, MAX_PRINTER_FEATURES, ppd->cInstallableGroups);
    GlobalFree(pPrinterData);
    if (!document || !printer) return TRUE;  // out of memory: as without printer data

    for (WORD i = 0; i < ppd->cGroups; ++i) {
        if (PpdFeatureConstrained(ppd, printer.get(), document.get(), i, document[i]) != 0) return FALSE;
    }
    return TRUE;
}

namespace {

BOOL CheckJob(DEVQUERYPRINT_INFO* pInfo) {
    psui::query::PpdHold hold(pInfo->hPrinter);
    const PPDOBJ* ppd = hold.get();
    if (ppd == nullptr) return Refuse(pInfo, IDS_DQPERR_PPD);

    std::unique_ptr<DRVDEVMODE> pdm(new (std::nothrow) DRVDEVMODE);
    if (!pdm) return Refuse(pInfo, IDS_DQPERR_MEMORY);
    if (!SetDefaultDevMode(pdm.get(), nullptr, ppd, IsMetricCountry()) ||
        !ValidateSetDevMode(pdm.get(), pInfo->pDevMode, psui::query::CallerDevModeSize(pInfo->pDevMode), ppd))
        return Refuse(pInfo, IDS_DQPERR_DEVMODE);

    if (!QueryPrintForm(pInfo, ppd, pdm.get())) return FALSE;
    if (!QueryPrinterFeatures(pInfo, ppd, pdm.get())) return Refuse(pInfo, IDS_DQPERR_FEATURE_CONFLICT);
    if (!ResolutionOffered(ppd, pdm->dmPublic)) return Refuse(pInfo, IDS_DQPERR_RESOLUTION);
    return TRUE;
}

}  // namespace

PSUI_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pInfo) {
    if (pInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pInfo->pDevMode == nullptr) return TRUE;
    // No exception may cross into a C caller; the only ones below are
    // allocation failures.
    try {
        return CheckJob(pInfo);
    } catch (...) {
        return Refuse(pInfo, IDS_DQPERR_MEMORY);
    }
}
