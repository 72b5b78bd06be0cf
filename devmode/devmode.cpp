// The driver's default record for a PPD, and the merge of an incoming record
// of any generation into a complete one. Incoming values the printer can't
// honour are replaced by defaults without a word; the private part is taken
// over only when it is ours ("PRIV") and re-defaulted where it belongs to
// another PPD.
#include "devmode/devmode.h"

#include "devmode/devmode_strings.h"
#include "platform/text/codepage.h"
#include "store/ppd_queries.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

const COLORADJUSTMENT DefHTClrAdj = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};

namespace {

constexpr DWORD DEFAULT_FIELDS = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                                 DM_PRINTQUALITY | DM_TTOPTION | DM_FORMNAME;
static_assert(DEFAULT_FIELDS == 0x14713);
constexpr DWORD PAPER_FIELDS = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;

// The number of selection bytes a record holds for this PPD.
WORD DocumentFeatureCount(const PPDOBJ* ppd) { return std::min(ppd->cGroups, MAX_DEVMODE_FEATURES); }

// aFeatures and wFeatureCount for the PPD. The PPD may have more document
// features than the record has room for: those beyond keep no selection.
void DefaultFeatures(DRVEXTRA* pExtra, const PPDOBJ* ppd) {
    std::memset(pExtra->aFeatures, 0, sizeof(pExtra->aFeatures));
    if (ppd->cGroups <= MAX_DEVMODE_FEATURES) {
        PpdDefaultDocumentStickyFeatures(ppd, pExtra->aFeatures);
    } else {
        std::vector<BYTE> all(ppd->cGroups);
        PpdDefaultDocumentStickyFeatures(ppd, all.data());
        std::memcpy(pExtra->aFeatures, all.data(), MAX_DEVMODE_FEATURES);
    }
    pExtra->wFeatureCount = DocumentFeatureCount(ppd);
}

DWORD DefaultExtraFlags(const PPDOBJ* ppd) {
    DWORD dwFlags = DXF_BIT12 | DXF_EDGESMOOTH;
    if (GetACP() == 1252) dwFlags |= DXF_TTSUBST | DXF_BIT7;
    if (ppd->wLsOrientation == 2) dwFlags |= DXF_LSROTATE;
    if (ppd->dwLangLevel > 1) dwFlags |= DXF_COMPRESSBMP;
    return dwFlags;
}

void SetDefaultPublic(DEVMODEW* pdm, const WCHAR* pDeviceName, const PPDOBJ* ppd, BOOL bMetric) {
    if (pDeviceName != nullptr) psui::devmode::CopyBoundedW(pdm->dmDeviceName, pDeviceName, CCHDEVICENAME);
    pdm->dmSpecVersion = DM_SPECVERSION;
    pdm->dmDriverVersion = DRIVER_VERSION;
    pdm->dmSize = sizeof(DEVMODEW);
    pdm->dmDriverExtra = sizeof(DRVEXTRA);
    pdm->dmFields = DEFAULT_FIELDS;
    pdm->dmOrientation = DMORIENT_PORTRAIT;
    pdm->dmPaperSize = bMetric ? DMPAPER_A4 : DMPAPER_LETTER;
    pdm->dmScale = 100;
    pdm->dmCopies = 1;
    pdm->dmDefaultSource = DMBIN_FORMSOURCE;
    pdm->dmPrintQuality = static_cast<SHORT>(PpdDefaultResolution(ppd));
    pdm->dmColor = DMCOLOR_MONOCHROME;
    if (ppd->bColorDevice) {
        pdm->dmFields |= DM_COLOR;
        pdm->dmColor = DMCOLOR_COLOR;
    }
    pdm->dmDuplex = DMDUP_SIMPLEX;
    if (PpdSupportDuplex(ppd)) pdm->dmFields |= DM_DUPLEX;
    pdm->dmTTOption = DMTT_SUBDEV;
    pdm->dmCollate = DMCOLLATE_FALSE;
    if (PpdFindCollateCode(ppd, TRUE) != nullptr) pdm->dmFields |= DM_COLLATE;
    psui::devmode::CopyBoundedW(pdm->dmFormName, GetDefaultFormName(bMetric), CCHFORMNAME);
}

void SetDefaultExtra(DRVEXTRA* pExtra, const DEVMODEW* pdm, const PPDOBJ* ppd) {
    pExtra->dwSignature = DRVEXTRA_SIGNATURE;
    pExtra->dwFlags = DefaultExtraFlags(ppd);
    pExtra->coloradj = DefHTClrAdj;
    pExtra->wChecksum = ppd->wChecksum;
    DefaultFeatures(pExtra, ppd);
    pExtra->nupRows = 1;
    pExtra->nupCols = 1;
    pExtra->bookletSheets = 1;
    pExtra->bookletStockThickness = 10;
    pExtra->reserved2 = DMBIN_FORMSOURCE;
    pExtra->reserved3 = 1;
    pExtra->firstPage = 1;
    pExtra->lastPage = 32767;
    pExtra->toEndOfDocument = 1;
    pExtra->restoreChoice = 1;
    pExtra->jogOutput = 1;
    pExtra->traySwitch = 1;
    pExtra->reserved6 = 15;
    pExtra->reserved8 = 1;
    pExtra->headerSource = DMBIN_FORMSOURCE;
    pExtra->firstPageSource = DMBIN_FORMSOURCE;
    pExtra->trailerSource = DMBIN_FORMSOURCE;
    pExtra->colorModel = ppd->bColorDevice ? 0 : 1;
    pExtra->crdLineArt = 2;
    pExtra->crdImage = 2;
    pExtra->iccColorMatch = 1;
    pExtra->iccRgbSource = 1;
    psui::devmode::CopyBoundedW(pExtra->wszPhysPaperName, pdm->dmFormName, CCHFORMNAME);
}

// Exactly one way of naming the paper stays marked: dimensions, then paper
// number, then form name.
void MergePaper(DEVMODEW* pdm, const DEVMODEW& t) {
    DWORD f = t.dmFields;
    if ((f & DM_PAPERLENGTH) && (f & DM_PAPERWIDTH) && t.dmPaperWidth > 0 && t.dmPaperLength > 0) {
        pdm->dmPaperWidth = t.dmPaperWidth;
        pdm->dmPaperLength = t.dmPaperLength;
        pdm->dmFields = (pdm->dmFields & ~PAPER_FIELDS) | DM_PAPERLENGTH | DM_PAPERWIDTH;
    } else if (f & DM_PAPERSIZE) {
        pdm->dmPaperSize = t.dmPaperSize;
        pdm->dmFields = (pdm->dmFields & ~PAPER_FIELDS) | DM_PAPERSIZE;
    } else if (f & DM_FORMNAME) {
        psui::devmode::CopyBoundedW(pdm->dmFormName, t.dmFormName, CCHFORMNAME);
        pdm->dmFields = (pdm->dmFields & ~PAPER_FIELDS) | DM_FORMNAME;
    }
}

SHORT InRangeOr(SHORT value, SHORT lo, SHORT hi, SHORT fallback) {
    return value >= lo && value <= hi ? value : fallback;
}

void MergePublic(DEVMODEW* pdm, const DEVMODEW& t, const PPDOBJ* ppd) {
    DWORD f = t.dmFields;
    if (f & DM_DEFAULTSOURCE) {
        pdm->dmFields |= DM_DEFAULTSOURCE;
        pdm->dmDefaultSource = t.dmDefaultSource;
    }
    if (f & DM_ORIENTATION) {
        pdm->dmFields |= DM_ORIENTATION;
        pdm->dmOrientation = InRangeOr(t.dmOrientation, DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE, DMORIENT_PORTRAIT);
    }
    MergePaper(pdm, t);
    if (f & DM_SCALE) {
        pdm->dmFields |= DM_SCALE;
        pdm->dmScale = InRangeOr(t.dmScale, 1, 1000, 100);
    }
    if (f & DM_COPIES) {
        pdm->dmFields |= DM_COPIES;
        pdm->dmCopies = InRangeOr(t.dmCopies, 1, 999, 1);
    }
    if (f & DM_PRINTQUALITY) {
        pdm->dmFields |= DM_PRINTQUALITY;
        bool known = t.dmPrintQuality > 0 && PpdFindResolution(ppd, t.dmPrintQuality) != nullptr;
        pdm->dmPrintQuality = known ? t.dmPrintQuality : static_cast<SHORT>(PpdDefaultResolution(ppd));
    }
    if (f & DM_COLOR) {
        pdm->dmFields |= DM_COLOR;
        pdm->dmColor = ppd->bColorDevice && t.dmColor == DMCOLOR_COLOR ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    }
    if (f & DM_DUPLEX) {
        if (PpdSupportDuplex(ppd) && t.dmDuplex >= DMDUP_SIMPLEX && t.dmDuplex <= DMDUP_HORIZONTAL) {
            pdm->dmFields |= DM_DUPLEX;
            pdm->dmDuplex = t.dmDuplex;
        } else {
            pdm->dmDuplex = DMDUP_SIMPLEX;
        }
    }
    if (f & DM_COLLATE) {
        if (PpdFindCollateCode(ppd, TRUE) != nullptr &&
            (t.dmCollate == DMCOLLATE_FALSE || t.dmCollate == DMCOLLATE_TRUE)) {
            pdm->dmFields |= DM_COLLATE;
            pdm->dmCollate = t.dmCollate;
        } else {
            pdm->dmCollate = DMCOLLATE_FALSE;
        }
    }
}

// Our private part from outside: its selections are kept only when they are
// for this PPD and count what the PPD has; its strings are cut to their
// fields so that no reader runs past them.
void MergePrivate(DRVEXTRA* pExtra, const DRVEXTRA& t, const PPDOBJ* ppd) {
    if (t.dwSignature != DRVEXTRA_SIGNATURE) return;
    *pExtra = t;
    if (pExtra->wChecksum != ppd->wChecksum || pExtra->wFeatureCount != DocumentFeatureCount(ppd)) {
        pExtra->wChecksum = ppd->wChecksum;
        DefaultFeatures(pExtra, ppd);
    }
    pExtra->szFormName[sizeof(pExtra->szFormName) - 1] = '\0';
    pExtra->szSlotName[sizeof(pExtra->szSlotName) - 1] = '\0';
    pExtra->wszPhysPaperName[CCHFORMNAME - 1] = u'\0';
}

bool IsCompleteRecord(const DRVDEVMODE* pdm) {
    return pdm->dmPublic.dmSize == sizeof(DEVMODEW) && pdm->dmPublic.dmDriverExtra == sizeof(DRVEXTRA);
}

}  // namespace

const WCHAR* GetDefaultFormName(BOOL bMetric) { return bMetric ? u"A4" : u"Letter"; }

BOOL SetDefaultDevMode(DRVDEVMODE* pdm, const WCHAR* pDeviceName, const PPDOBJ* ppd, BOOL bMetric) {
    std::memset(pdm, 0, sizeof(*pdm));
    SetDefaultPublic(&pdm->dmPublic, pDeviceName, ppd, bMetric);
    SetDefaultExtra(&pdm->dmPrivate, &pdm->dmPublic, ppd);
    return TRUE;
}

BOOL ValidateSetDevMode(DRVDEVMODE* pdm, const DEVMODEW* pdmIn, std::size_t cbIn, const PPDOBJ* ppd) {
    if (pdmIn == nullptr) return TRUE;
    if (!IsCompleteRecord(pdm)) return FALSE;
    // T receives what pdmIn has and keeps pdm's values everywhere else.
    DRVDEVMODE t = *pdm;
    if (ConvertDevmode(pdmIn, cbIn, &t.dmPublic, sizeof(t)) < 0) return FALSE;
    // Merged apart and stored at once: running out of memory while the
    // selections are re-defaulted leaves pdm as it was.
    DRVDEVMODE merged = *pdm;
    try {
        MergePublic(&merged.dmPublic, t.dmPublic, ppd);
        MergePrivate(&merged.dmPrivate, t.dmPrivate, ppd);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    *pdm = merged;
    return TRUE;
}
