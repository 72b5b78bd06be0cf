// Device capabilities: the graphics engine's capability query for one
// printer, answered from its PPD, the forms database and a devmode built on
// the spot. The enumerators behind the list codes are declared beside it.
#pragma once

#include "module/export.h"
#include "platform/wintypes.h"
#include "query/bin_enum.h"
#include "query/feature_enum.h"
#include "query/name_entry.h"
#include "query/paper_enum.h"

struct DEVMODEW;

// Capability codes.
constexpr WORD DC_FIELDS = 1;
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_MINEXTENT = 4;
constexpr WORD DC_MAXEXTENT = 5;
constexpr WORD DC_BINS = 6;
constexpr WORD DC_DUPLEX = 7;
constexpr WORD DC_SIZE = 8;
constexpr WORD DC_EXTRA = 9;
constexpr WORD DC_VERSION = 10;
constexpr WORD DC_DRIVER = 11;
constexpr WORD DC_BINNAMES = 12;
constexpr WORD DC_ENUMRESOLUTIONS = 13;
constexpr WORD DC_FILEDEPENDENCIES = 14;
constexpr WORD DC_TRUETYPE = 15;
constexpr WORD DC_PAPERNAMES = 16;
constexpr WORD DC_ORIENTATION = 17;
constexpr WORD DC_COPIES = 18;

// DC_TRUETYPE answer bits.
constexpr DWORD DCTT_BITMAP = 0x1;
constexpr DWORD DCTT_DOWNLOAD = 0x2;
constexpr DWORD DCTT_SUBDEV = 0x4;

constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// Returns the entry count, the value asked for, or GDI_ERROR. pOutput (may be
// null) receives exactly count x entry size bytes for the list codes, one
// NUL unit (an empty list) for DC_FILEDEPENDENCIES, nothing for the others.
// A caller's devmode is taken to hold dmSize + dmDriverExtra bytes.
PSUI_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, PCWSTR pDeviceName, WORD wCapability, PVOID pOutput,
                                        const DEVMODEW* pDevMode);
