// Devmode generations and the conversion entry point. Placeholder bodies.
#include "devmode/devmode.h"

const DRIVER_VERSIONS psDriverVersions = {0x0400, 868, 0x0350, 112};

WORD CheckDevmodeVersion(const DEVMODEW* pdm, std::size_t cb) {
    (void)pdm;
    (void)cb;
    return 0;
}

LONG ConvertDevmode(const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut, std::size_t cbOut) {
    (void)pdmIn;
    (void)cbIn;
    (void)pdmOut;
    (void)cbOut;
    return -1;
}

BOOL ConvertDevmodeOut(const DEVMODEW* pdmSrc, std::size_t cbSrc, const DEVMODEW* pdmIn, std::size_t cbIn,
                       DEVMODEW* pdmOut, std::size_t cbOut) {
    (void)pdmSrc;
    (void)cbSrc;
    (void)pdmIn;
    (void)cbIn;
    (void)pdmOut;
    (void)cbOut;
    return FALSE;
}

int CommonDrvConvertDevmode(const WCHAR* pPrinterName, const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut,
                            LONG* pcbNeeded, DWORD fMode, const DRIVER_VERSIONS& versions) {
    (void)pPrinterName;
    (void)pdmIn;
    (void)cbIn;
    (void)pdmOut;
    (void)pcbNeeded;
    (void)fMode;
    (void)versions;
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

extern "C" BOOL DrvConvertDevMode(PWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                  DWORD fMode) {
    std::size_t cbIn = pdmIn ? std::size_t{pdmIn->dmSize} + pdmIn->dmDriverExtra : 0;
    return CommonDrvConvertDevmode(pPrinterName, pdmIn, cbIn, pdmOut, pcbNeeded, fMode, psDriverVersions) == 1;
}
