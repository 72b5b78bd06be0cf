// Defaults and merging of the driver devmode. Placeholder bodies until the
// PPD queries they depend on are in the tree.
#include "devmode/devmode.h"

#include <cstring>

const COLORADJUSTMENT DefHTClrAdj = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};

BOOL SetDefaultDevMode(DRVDEVMODE* pdm, const WCHAR* pDeviceName, const PPDOBJ* ppd, BOOL bMetric) {
    (void)pDeviceName;
    (void)ppd;
    (void)bMetric;
    std::memset(pdm, 0, sizeof(*pdm));
    return TRUE;
}

BOOL ValidateSetDevMode(DRVDEVMODE* pdm, const DEVMODEW* pdmIn, std::size_t cbIn, const PPDOBJ* ppd) {
    (void)pdm;
    (void)cbIn;
    (void)ppd;
    return pdmIn == nullptr ? TRUE : FALSE;
}

WORD DevModeFieldsToOptions(DRVDEVMODE* pdm, DWORD dwFields, const PPDOBJ* pPpd) {
    (void)pdm;
    (void)dwFields;
    (void)pPpd;
    return 0xFFFF;
}

void UndoDevModeOptions(const PPDOBJ* pPpd, BYTE* pFeatures) {
    (void)pPpd;
    (void)pFeatures;
}
