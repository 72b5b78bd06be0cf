// The exported devmode conversion entry point: converting a record into an
// earlier generation's layout, or into a layout the caller prepared, and
// producing the driver's default record for a printer.
#include "devmode/devmode.h"

#include "platform/spooler/spooler.h"
#include "platform/threads/lock.h"
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "store/spooler_info.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const DRIVER_VERSIONS psDriverVersions = {DRIVER_VERSION, CB_DRVEXTRA, 0x0350, 112};

namespace {

constexpr int CONVERT_FAILED = 0;
constexpr int CONVERT_DONE = 1;
constexpr int CONVERT_CALLER_ACTS = 2;

int Fail(DWORD dwError) {
    SetLastError(dwError);
    return CONVERT_FAILED;
}

// Into the layout the caller prepared in pdmOut's header; *pcbNeeded is the
// room there and must be known before that header can be read.
int ConvertIntoPrepared(const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut, LONG* pcbNeeded) {
    if (pdmOut == nullptr || *pcbNeeded < LONG{CB_DEVMODE_HEADER}) return Fail(ERROR_INVALID_PARAMETER);
    LONG cbOutRecord = LONG{pdmOut->dmSize} + pdmOut->dmDriverExtra;
    if (*pcbNeeded < cbOutRecord) return Fail(ERROR_INVALID_PARAMETER);
    if (ConvertDevmode(pdmIn, cbIn, pdmOut, static_cast<std::size_t>(*pcbNeeded)) <= 0)
        return Fail(ERROR_INVALID_PARAMETER);
    *pcbNeeded = cbOutRecord;
    return CONVERT_DONE;
}

int ConvertToEarlierGeneration(const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                               const DRIVER_VERSIONS& versions) {
    LONG cbNeed = LONG{CB_DEVMODE_320} + versions.wDriverExtra351;
    if (pdmOut == nullptr || *pcbNeeded < cbNeed) {
        *pcbNeeded = cbNeed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // An unusable input is refused before the output's header is touched, so
    // an input sharing the output's memory is never half rewritten.
    if (CheckDevmodeVersion(pdmIn, cbIn) == 0) return Fail(ERROR_INVALID_PARAMETER);
    // The result is assembled apart and written at once: an input converted
    // in place must still be read where its own header puts its parts.
    auto* pOut = reinterpret_cast<BYTE*>(pdmOut);
    std::vector<BYTE> result(pOut, pOut + cbNeed);
    auto* pdmResult = reinterpret_cast<DEVMODEW*>(result.data());
    pdmResult->dmSpecVersion = DM_SPECVERSION_320;
    pdmResult->dmSize = CB_DEVMODE_320;
    pdmResult->dmDriverVersion = versions.wDriverVersion351;
    pdmResult->dmDriverExtra = versions.wDriverExtra351;
    if (ConvertDevmode(pdmIn, cbIn, pdmResult, result.size()) <= 0) return Fail(ERROR_INVALID_PARAMETER);
    std::memcpy(pOut, result.data(), result.size());
    *pcbNeeded = cbNeed;
    return CONVERT_DONE;
}

int CheckDefaultRoom(DEVMODEW* pdmOut, LONG* pcbNeeded, const DRIVER_VERSIONS& versions) {
    LONG cbNeed = LONG{CB_DEVMODE_401} + versions.wDriverExtra;
    bool fits = pdmOut != nullptr && *pcbNeeded >= cbNeed;
    *pcbNeeded = cbNeed;
    return fits ? CONVERT_CALLER_ACTS : Fail(ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace

int CommonDrvConvertDevmode(const WCHAR* pPrinterName, const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut,
                            LONG* pcbNeeded, DWORD fMode, const DRIVER_VERSIONS& versions) {
    (void)pPrinterName;
    if (pcbNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    switch (fMode) {
    case CDM_CONVERT: return ConvertIntoPrepared(pdmIn, cbIn, pdmOut, pcbNeeded);
    case CDM_CONVERT351: return ConvertToEarlierGeneration(pdmIn, cbIn, pdmOut, pcbNeeded, versions);
    case CDM_DRIVER_DEFAULT: return CheckDefaultRoom(pdmOut, pcbNeeded, versions);
    default: return CONVERT_CALLER_ACTS;
    }
}

namespace {

// The default record is built from the PPD afresh (through the binary PPD
// file), not from the cache, under the lock that serialises every parse.
bool FillDefaultFromDriver(HANDLE hPrinter, DEVMODEW* pdmOut) {
    auto* pDriver = static_cast<DRIVER_INFO_2*>(MyGetPrinterDriver(hPrinter, 2));
    if (pDriver == nullptr) return false;
    bool filled = false;
    {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        if (psui::store::PpdImagePtr image{PpdCreate(pDriver->pDataFile)}) {
            SetDefaultDevMode(reinterpret_cast<DRVDEVMODE*>(pdmOut), pDriver->pName, image.get(), IsMetricCountry());
            filled = true;
        }
    }
    std::free(pDriver);
    return filled;
}

bool FillDriverDefault(PCWSTR pPrinterName, DEVMODEW* pdmOut) {
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterW(pPrinterName, &hPrinter, nullptr)) return false;
    bool filled = FillDefaultFromDriver(hPrinter, pdmOut);
    ClosePrinter(hPrinter);
    return filled;
}

}  // namespace

namespace {

int Convert(PWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded, DWORD fMode) {
    std::size_t cbIn = pdmIn ? std::size_t{pdmIn->dmSize} + pdmIn->dmDriverExtra : 0;
    int r = CommonDrvConvertDevmode(pPrinterName, pdmIn, cbIn, pdmOut, pcbNeeded, fMode, psDriverVersions);
    // A PPD that can't be loaded is a failure, not a success with an empty
    // record.
    if (r == CONVERT_CALLER_ACTS && fMode == CDM_DRIVER_DEFAULT)
        r = FillDriverDefault(pPrinterName, pdmOut) ? CONVERT_DONE : CONVERT_FAILED;
    return r;
}

}  // namespace

extern "C" BOOL DrvConvertDevMode(PWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                  DWORD fMode) {
    // No exception may cross into a C caller; the only ones below are
    // allocation failures.
    try {
        return Convert(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode) == CONVERT_DONE ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
