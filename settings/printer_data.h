// The printer-sticky record and the printer data values that keep it and the
// other printer-wide tables: installed memory, time-outs, font handling and the
// installable options chosen for the printer's PPD.
//
// Every stored value is untrusted: a value is used only when its companion
// size value equals the bytes actually stored, and a record shorter than
// PRINTERDATA is widened over the defaults, never read or written past its end.
#pragma once

#include "platform/graphics/halftone.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"

constexpr WORD PRINTERDATA_VERSION = 0x0400;
constexpr DWORD MAX_PRINTER_FEATURES = 64;  // selections PRINTERDATA has room for
constexpr DWORD MIN_FREEMEM = 102400;       // bytes

// dwFlags
constexpr DWORD PDF_METRIC = 0x1;
constexpr DWORD PDF_PRINTERHT = 0x2;
constexpr DWORD PDF_IGNOREDEVFONT = 0x4;
constexpr DWORD PDF_SLOWFONTSUBST = 0x8;

struct PRINTERDATA {
    WORD wVersion;
    WORD wSize;
    DWORD dwFlags;
    DWORD dwFreeMem;
    DWORD dwJobTimeout;
    DWORD dwWaitTimeout;
    BYTE reserved1[16];
    WORD wChecksum;
    WORD wFeatureCount;
    BYTE reserved2[8];
    BYTE aFeatures[MAX_PRINTER_FEATURES];
};
static_assert(sizeof(PRINTERDATA) == 112);
static_assert(offsetof(PRINTERDATA, dwFlags) == 4);
static_assert(offsetof(PRINTERDATA, dwFreeMem) == 8);
static_assert(offsetof(PRINTERDATA, dwJobTimeout) == 12);
static_assert(offsetof(PRINTERDATA, dwWaitTimeout) == 16);
static_assert(offsetof(PRINTERDATA, reserved1) == 20);
static_assert(offsetof(PRINTERDATA, wChecksum) == 36);
static_assert(offsetof(PRINTERDATA, wFeatureCount) == 38);
static_assert(offsetof(PRINTERDATA, reserved2) == 40);
static_assert(offsetof(PRINTERDATA, aFeatures) == 48);

// Rows of printerRegInfo: a binary value and the REG_DWORD holding its size.
constexpr int REGINFO_TTSUBST = 0;
constexpr int REGINFO_FORMTRAY = 1;
constexpr int REGINFO_PRINTERDATA = 2;
constexpr int REGINFO_VORMEL = 3;  // reserved: never read or written
constexpr int REGINFO_ROWS = 4;

struct PRINTERREGINFO {
    const WCHAR* pwstrSizeValue;
    const WCHAR* pwstrDataValue;
};
extern const PRINTERREGINFO printerRegInfo[REGINFO_ROWS];

// Values stored on their own.
inline constexpr const WCHAR* FREEMEM_VALUE = u"FreeMem";            // REG_DWORD, kilobytes
inline constexpr const WCHAR* PRINTERHT_VALUE = u"PrinterHT";        // REG_BINARY, 4 bytes
inline constexpr const WCHAR* CURDEVHTINFO_VALUE = u"CurDevHTInfo";  // REG_BINARY, DEVHTINFO

// The standard device halftone record; no operation reads it.
extern const DEVHTINFO DefDevHTInfo;

// Row `row` of printerRegInfo as one GlobalAlloc block (release with GlobalFree),
// its size in *pcbSize when that is not null; null when nothing is stored, the
// size value is 0, or the size value does not equal the bytes stored.
BYTE* GetPrinterDataFromRegistry(HANDLE hPrinter, DWORD* pcbSize, int row);

// Writes the size value, then the data value. TRUE only when both are written;
// when the data can't be written the previous size value is put back.
BOOL SavePrinterDataToRegistry(HANDLE hPrinter, const void* pData, DWORD cbSize, int row);

// The stored record brought in step with the PPD, or the defaults when none is
// stored (or what is stored can't be read safely). Always a full 112-byte
// block; release with GlobalFree. Null only when memory runs out.
PRINTERDATA* GetPrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd);

// A new default record (GlobalFree), or null.
PRINTERDATA* DefaultPrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd);

// Stores "FreeMem", "PrinterHT" (failures ignored) and the record, cbSize bytes
// (at most 112). The result is that of storing the record.
BOOL SavePrinterProperties(HANDLE hPrinter, const PRINTERDATA* pPrinterData, DWORD cbSize);

// Apply of a sheet opened on the record `opened`, now `edited`: what the user
// changed (each field, flag bit and selection that differs between the two)
// is written over the record stored now, and everything else keeps the stored
// value, which another sheet may have changed meanwhile. Stored as
// SavePrinterProperties does; FALSE (last error set) when it could not be.
BOOL SaveChangedPrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd, const PRINTERDATA& opened,
                                  const PRINTERDATA& edited);

// Stores the 132-byte halftone record as "CurDevHTInfo".
BOOL SaveDeviceHalftoneSetup(HANDLE hPrinter, const DEVHTINFO* pDevHTInfo);
