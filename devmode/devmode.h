// The driver's device mode record: the platform's public DEVMODEW followed by
// the private DRVEXTRA. Both are stored formats (the spooler keeps them,
// applications carry them between machines), so the layouts are byte-exact
// and every offset is pinned below. Records from outside are untrusted: every
// function that reads an incoming record also takes the number of bytes the
// caller actually holds, and reads nothing its sizes don't fit into.
#pragma once

#include "module/export.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"
#include "settings/metric_country.h"

#include <cstddef>

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// dmFields bits.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_TTOPTION = 0x00004000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;

// Paper numbers (positions in the standard forms database).
constexpr SHORT DMPAPER_LETTER = 1;
constexpr SHORT DMPAPER_LEGAL = 5;
constexpr SHORT DMPAPER_A4 = 9;
constexpr SHORT DMPAPER_USER = 256;

// Paper sources.
constexpr SHORT DMBIN_UPPER = 1;
constexpr SHORT DMBIN_MANUAL = 4;
constexpr SHORT DMBIN_ENVMANUAL = 6;
constexpr SHORT DMBIN_FORMSOURCE = 15;
constexpr SHORT DMBIN_USER = 256;  // + position of the PPD's input slot

// Symbolic print qualities (negative dmPrintQuality).
constexpr SHORT DMRES_DRAFT = -1;
constexpr SHORT DMRES_LOW = -2;
constexpr SHORT DMRES_MEDIUM = -3;
constexpr SHORT DMRES_HIGH = -4;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;

constexpr SHORT DMCOLOR_MONOCHROME = 1;
constexpr SHORT DMCOLOR_COLOR = 2;

constexpr SHORT DMDUP_SIMPLEX = 1;
constexpr SHORT DMDUP_VERTICAL = 2;
constexpr SHORT DMDUP_HORIZONTAL = 3;

constexpr SHORT DMTT_BITMAP = 1;
constexpr SHORT DMTT_DOWNLOAD = 2;
constexpr SHORT DMTT_SUBDEV = 3;
constexpr SHORT DMTT_DOWNLOAD_OUTLINE = 4;

constexpr SHORT DMCOLLATE_FALSE = 0;
constexpr SHORT DMCOLLATE_TRUE = 1;

// The public record as the platform lays it out. Records of the earlier
// generations end at dmDisplayFrequency (188 bytes) or dmReserved2 (212).
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;  // tenths of a millimetre
    SHORT dmPaperWidth;   // tenths of a millimetre
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(offsetof(DEVMODEW, dmDeviceName) == 0);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmTTOption) == 98);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmPelsWidth) == 172);
static_assert(offsetof(DEVMODEW, dmPelsHeight) == 176);
static_assert(offsetof(DEVMODEW, dmDisplayFlags) == 180);
static_assert(offsetof(DEVMODEW, dmDisplayFrequency) == 184);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmICMIntent) == 192);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
static_assert(offsetof(DEVMODEW, dmReserved1) == 204);
static_assert(offsetof(DEVMODEW, dmReserved2) == 208);
static_assert(offsetof(DEVMODEW, dmPanningWidth) == 212);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);
static_assert(sizeof(DEVMODEW) == 220);

// Record generations, recognised by dmSize.
constexpr WORD DM_SPECVERSION = 0x0401;       // the driver's own, 220 bytes
constexpr WORD DM_SPECVERSION_400 = 0x0400;   // 212 bytes
constexpr WORD DM_SPECVERSION_320 = 0x0320;   // 188 bytes
constexpr WORD CB_DEVMODE_320 = 188;
constexpr WORD CB_DEVMODE_400 = 212;
constexpr WORD CB_DEVMODE_401 = 220;
// The four size and version fields end here: a record whose public part is
// shorter than this cannot describe itself and is of no known generation.
constexpr WORD CB_DEVMODE_HEADER = 72;

// The platform's colour adjustment for halftoning.
struct COLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

// The default colour adjustment stored in new records.
extern const COLORADJUSTMENT DefHTClrAdj;

// DRVEXTRA.dwFlags
constexpr DWORD DXF_MIRROR = 0x0004;
constexpr DWORD DXF_BLACKTEXT = 0x0008;
constexpr DWORD DXF_NEGATIVE = 0x0010;
constexpr DWORD DXF_TTSUBST = 0x0020;
constexpr DWORD DXF_COMPRESSBMP = 0x0040;
constexpr DWORD DXF_BIT7 = 0x0080;
constexpr DWORD DXF_PAGEINDEP = 0x0100;
constexpr DWORD DXF_LSROTATE = 0x0200;
constexpr DWORD DXF_BIT12 = 0x1000;
constexpr DWORD DXF_BIT13 = 0x2000;
constexpr DWORD DXF_EDGESMOOTH = 0x8000;

constexpr DWORD DRVEXTRA_SIGNATURE = 0x56495250;  // the bytes "PRIV"

// aFeatures holds one selection per document feature, and has room for 64.
// Features whose wSortIndex is 64 or more have no selection byte: they keep
// no selection, count as absent (index 0xFFFF) in the mirrored-field copies,
// and wFeatureCount never exceeds this.
constexpr WORD MAX_DEVMODE_FEATURES = 64;

// The private part. Offsets are from its start; it always sits at the
// record's address plus dmSize.
struct DRVEXTRA {
    DWORD dwSignature;
    DWORD dwFlags;
    BYTE reserved0[80];
    COLORADJUSTMENT coloradj;
    WORD wChecksum;
    WORD wFeatureCount;
    DWORD reserved1;
    DWORD nupRows;
    DWORD nupCols;
    DWORD nupRowSpacing;
    DWORD nupColSpacing;
    DWORD bookletFold;
    DWORD bookletSheets;
    DWORD bookletInnerMargin;
    DWORD bookletStockThickness;
    DWORD coverPageSource;
    DWORD printCoverPage;
    DWORD insertPageSource;
    DWORD printInsertPage;
    DWORD physPaperSize;
    DWORD physOrientation;
    DWORD reserved2;
    DWORD pageBorder;
    DWORD scaleToFit;
    DWORD reserved3;
    DWORD firstPage;
    DWORD lastPage;
    DWORD toEndOfDocument;
    DWORD marginExchange;
    DWORD marginTop;
    DWORD marginBottom;
    DWORD marginRight;
    DWORD marginLeft;
    DWORD multiImageMode;
    DWORD nupPageOrder;
    DWORD useOtherMargins;
    DWORD eodType;
    DWORD eodPosition;
    DWORD restoreChoice;
    DWORD mediaType;
    DWORD reserved4;
    DWORD advStaple;
    DWORD jogOutput;
    DWORD traySwitch;
    DWORD tonerSaver;
    BYTE reserved5[24];
    DWORD reserved6;
    DWORD reserved7;
    DWORD reserved8;
    BYTE reserved9[8];
    DWORD outputBin;
    DWORD reserved10;
    DWORD halftoneType;
    DWORD pageSizePolicy;
    DWORD headerSource;
    DWORD printHeader;
    DWORD firstPageSource;
    DWORD printFirstPage;
    DWORD trailerSource;
    DWORD printTrailer;
    DWORD reserved11;
    DWORD colorModel;
    DWORD colorHalftoneMode;
    DWORD reserved12;
    DWORD htText;
    DWORD htLineArt;
    DWORD htImage;
    DWORD crdMode;
    DWORD reserved13;
    DWORD crdText;
    DWORD crdLineArt;
    DWORD crdImage;
    DWORD iccColorMatch;
    DWORD iccRgbSource;
    DWORD iccSimulation;
    DWORD crdRgbSource;
    BYTE reserved14[256];
    char szFormName[32];
    char szSlotName[32];
    WCHAR wszPhysPaperName[32];
    BYTE aFeatures[MAX_DEVMODE_FEATURES];
};
static_assert(offsetof(DRVEXTRA, dwSignature) == 0x000);
static_assert(offsetof(DRVEXTRA, dwFlags) == 0x004);
static_assert(offsetof(DRVEXTRA, reserved0) == 0x008);
static_assert(offsetof(DRVEXTRA, coloradj) == 0x058);
static_assert(offsetof(DRVEXTRA, wChecksum) == 0x070);
static_assert(offsetof(DRVEXTRA, wFeatureCount) == 0x072);
static_assert(offsetof(DRVEXTRA, reserved1) == 0x074);
static_assert(offsetof(DRVEXTRA, nupRows) == 0x078);
static_assert(offsetof(DRVEXTRA, nupCols) == 0x07C);
static_assert(offsetof(DRVEXTRA, nupRowSpacing) == 0x080);
static_assert(offsetof(DRVEXTRA, nupColSpacing) == 0x084);
static_assert(offsetof(DRVEXTRA, bookletFold) == 0x088);
static_assert(offsetof(DRVEXTRA, bookletSheets) == 0x08C);
static_assert(offsetof(DRVEXTRA, bookletInnerMargin) == 0x090);
static_assert(offsetof(DRVEXTRA, bookletStockThickness) == 0x094);
static_assert(offsetof(DRVEXTRA, coverPageSource) == 0x098);
static_assert(offsetof(DRVEXTRA, printCoverPage) == 0x09C);
static_assert(offsetof(DRVEXTRA, insertPageSource) == 0x0A0);
static_assert(offsetof(DRVEXTRA, printInsertPage) == 0x0A4);
static_assert(offsetof(DRVEXTRA, physPaperSize) == 0x0A8);
static_assert(offsetof(DRVEXTRA, physOrientation) == 0x0AC);
static_assert(offsetof(DRVEXTRA, reserved2) == 0x0B0);
static_assert(offsetof(DRVEXTRA, pageBorder) == 0x0B4);
static_assert(offsetof(DRVEXTRA, scaleToFit) == 0x0B8);
static_assert(offsetof(DRVEXTRA, reserved3) == 0x0BC);
static_assert(offsetof(DRVEXTRA, firstPage) == 0x0C0);
static_assert(offsetof(DRVEXTRA, lastPage) == 0x0C4);
static_assert(offsetof(DRVEXTRA, toEndOfDocument) == 0x0C8);
static_assert(offsetof(DRVEXTRA, marginExchange) == 0x0CC);
static_assert(offsetof(DRVEXTRA, marginTop) == 0x0D0);
static_assert(offsetof(DRVEXTRA, marginBottom) == 0x0D4);
static_assert(offsetof(DRVEXTRA, marginRight) == 0x0D8);
static_assert(offsetof(DRVEXTRA, marginLeft) == 0x0DC);
static_assert(offsetof(DRVEXTRA, multiImageMode) == 0x0E0);
static_assert(offsetof(DRVEXTRA, nupPageOrder) == 0x0E4);
static_assert(offsetof(DRVEXTRA, useOtherMargins) == 0x0E8);
static_assert(offsetof(DRVEXTRA, eodType) == 0x0EC);
static_assert(offsetof(DRVEXTRA, eodPosition) == 0x0F0);
static_assert(offsetof(DRVEXTRA, restoreChoice) == 0x0F4);
static_assert(offsetof(DRVEXTRA, mediaType) == 0x0F8);
static_assert(offsetof(DRVEXTRA, reserved4) == 0x0FC);
static_assert(offsetof(DRVEXTRA, advStaple) == 0x100);
static_assert(offsetof(DRVEXTRA, jogOutput) == 0x104);
static_assert(offsetof(DRVEXTRA, traySwitch) == 0x108);
static_assert(offsetof(DRVEXTRA, tonerSaver) == 0x10C);
static_assert(offsetof(DRVEXTRA, reserved5) == 0x110);
static_assert(offsetof(DRVEXTRA, reserved6) == 0x128);
static_assert(offsetof(DRVEXTRA, reserved7) == 0x12C);
static_assert(offsetof(DRVEXTRA, reserved8) == 0x130);
static_assert(offsetof(DRVEXTRA, reserved9) == 0x134);
static_assert(offsetof(DRVEXTRA, outputBin) == 0x13C);
static_assert(offsetof(DRVEXTRA, reserved10) == 0x140);
static_assert(offsetof(DRVEXTRA, halftoneType) == 0x144);
static_assert(offsetof(DRVEXTRA, pageSizePolicy) == 0x148);
static_assert(offsetof(DRVEXTRA, headerSource) == 0x14C);
static_assert(offsetof(DRVEXTRA, printHeader) == 0x150);
static_assert(offsetof(DRVEXTRA, firstPageSource) == 0x154);
static_assert(offsetof(DRVEXTRA, printFirstPage) == 0x158);
static_assert(offsetof(DRVEXTRA, trailerSource) == 0x15C);
static_assert(offsetof(DRVEXTRA, printTrailer) == 0x160);
static_assert(offsetof(DRVEXTRA, reserved11) == 0x164);
static_assert(offsetof(DRVEXTRA, colorModel) == 0x168);
static_assert(offsetof(DRVEXTRA, colorHalftoneMode) == 0x16C);
static_assert(offsetof(DRVEXTRA, reserved12) == 0x170);
static_assert(offsetof(DRVEXTRA, htText) == 0x174);
static_assert(offsetof(DRVEXTRA, htLineArt) == 0x178);
static_assert(offsetof(DRVEXTRA, htImage) == 0x17C);
static_assert(offsetof(DRVEXTRA, crdMode) == 0x180);
static_assert(offsetof(DRVEXTRA, reserved13) == 0x184);
static_assert(offsetof(DRVEXTRA, crdText) == 0x188);
static_assert(offsetof(DRVEXTRA, crdLineArt) == 0x18C);
static_assert(offsetof(DRVEXTRA, crdImage) == 0x190);
static_assert(offsetof(DRVEXTRA, iccColorMatch) == 0x194);
static_assert(offsetof(DRVEXTRA, iccRgbSource) == 0x198);
static_assert(offsetof(DRVEXTRA, iccSimulation) == 0x19C);
static_assert(offsetof(DRVEXTRA, crdRgbSource) == 0x1A0);
static_assert(offsetof(DRVEXTRA, reserved14) == 0x1A4);
static_assert(offsetof(DRVEXTRA, szFormName) == 0x2A4);
static_assert(offsetof(DRVEXTRA, szSlotName) == 0x2C4);
static_assert(offsetof(DRVEXTRA, wszPhysPaperName) == 0x2E4);
static_assert(offsetof(DRVEXTRA, aFeatures) == 0x324);
static_assert(sizeof(DRVEXTRA) == 868);

// The driver's complete record. Records built by this module always have
// dmSize 220 and dmDriverExtra 868, so dmPrivate is where dmSize points.
struct DRVDEVMODE {
    DEVMODEW dmPublic;
    DRVEXTRA dmPrivate;
};
static_assert(offsetof(DRVDEVMODE, dmPrivate) == 0x0DC);
static_assert(offsetof(DRVDEVMODE, dmPrivate) + offsetof(DRVEXTRA, aFeatures) == 0x400);
static_assert(sizeof(DRVDEVMODE) == 1088);

constexpr WORD DRIVER_VERSION = 0x0400;  // dmDriverVersion of our records
constexpr WORD CB_DRVEXTRA = sizeof(DRVEXTRA);
constexpr WORD CB_DRVDEVMODE = sizeof(DRVDEVMODE);

// Defaults, merge and generations.
BOOL SetDefaultDevMode(DRVDEVMODE* pdm, const WCHAR* pDeviceName, const PPDOBJ* ppd, BOOL bMetric);
// Merges the cbIn bytes at pdmIn (any known generation) into the complete
// record pdm. FALSE, pdm unchanged, when pdmIn's sizes don't fit cbIn, its
// generation is unknown or memory runs out; TRUE when pdmIn is null.
BOOL ValidateSetDevMode(DRVDEVMODE* pdm, const DEVMODEW* pdmIn, std::size_t cbIn, const PPDOBJ* ppd);
// The record's generation (a dmSpecVersion), 0 for null, unknown, or sizes
// (dmSize + dmDriverExtra) larger than the cb bytes held.
WORD CheckDevmodeVersion(const DEVMODEW* pdm, std::size_t cb);
// Copies what fits from pdmIn into pdmOut, whose own sizes and versions
// define the target layout. Bytes copied, or -1 (nothing copied) when either
// record is of no known generation or doesn't fit its buffer.
LONG ConvertDevmode(const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut, std::size_t cbOut);
// Gives the record pdmSrc back to a caller: in the smaller of pdmIn's and
// pdmSrc's layouts when the caller gave pdmIn, else whole. cbOut is the room
// at pdmOut; a result that would not fit it fails with nothing written.
BOOL ConvertDevmodeOut(const DEVMODEW* pdmSrc, std::size_t cbSrc, const DEVMODEW* pdmIn, std::size_t cbIn,
                       DEVMODEW* pdmOut, std::size_t cbOut);

// Feature selections that mirror public fields.
// The Duplex option keyword for a devmode duplex value ("None" when simplex or unknown).
const char* MapDevModeDuplexOption(SHORT dmDuplex);
WORD DevModeFieldsToOptions(DRVDEVMODE* pdm, DWORD dwFields, const PPDOBJ* pPpd);
// pFeatures holds MAX_DEVMODE_FEATURES bytes.
void UndoDevModeOptions(const PPDOBJ* pPpd, BYTE* pFeatures);

// Locale defaults.
const WCHAR* GetDefaultFormName(BOOL bMetric);

// Conversion entry point.
constexpr DWORD CDM_CONVERT = 1;
constexpr DWORD CDM_CONVERT351 = 2;
constexpr DWORD CDM_DRIVER_DEFAULT = 4;

// The driver's version table, in this order.
struct DRIVER_VERSIONS {
    WORD wDriverVersion;     // 0x0400
    WORD wDriverExtra;       // 868
    WORD wDriverVersion351;  // 0x0350
    WORD wDriverExtra351;    // 112
};
extern const DRIVER_VERSIONS psDriverVersions;

// 1 done, 0 failed (last error set), 2 the caller must still act. cbIn is
// the number of bytes held at pdmIn; *pcbNeeded is the room at pdmOut.
int CommonDrvConvertDevmode(const WCHAR* pPrinterName, const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut,
                            LONG* pcbNeeded, DWORD fMode, const DRIVER_VERSIONS& versions);

// The platform's entry point. pdmIn carries no size of its own beyond its
// header, so it is taken to hold dmSize + dmDriverExtra bytes.
PSUI_EXPORT BOOL DrvConvertDevMode(PWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                   DWORD fMode);
