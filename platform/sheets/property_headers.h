// The requests with which a printer driver's sheet entries are started: the
// document-properties header and the device-properties header, each handed
// over as PROPSHEETUI_INFO.lParamInit. Sizes as for COMPROPSHEETUI: the
// published ones are the 32-bit platform's, ours use native pointers.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

struct DEVMODEW;

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;             // kCbDocumentPropertyHeader
    WORD Reserved;
    HANDLE hPrinter;
    PWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;             // DM_*
};
// 32-bit: 4 (cbSize, Reserved) + 4 x 4 (hPrinter .. pdmOut) + 8 (cbOut, fMode) = 28.
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 &&
              offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 &&
              offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40);
constexpr WORD kCbDocumentPropertyHeader = 28;

// Mode bits of a document-properties request.
constexpr DWORD DM_UPDATE = 0x01;
constexpr DWORD DM_OUT_DEFAULT = DM_UPDATE;
constexpr DWORD DM_COPY = 0x02;
constexpr DWORD DM_OUT_BUFFER = DM_COPY;
constexpr DWORD DM_PROMPT = 0x04;
constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
constexpr DWORD DM_MODIFY = 0x08;
constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
constexpr DWORD DM_ADVANCED = 0x10;
constexpr DWORD DM_NOPERMISSION = 0x20;

struct DEVICEPROPERTYHEADER {
    WORD cbSize;             // kCbDevicePropertyHeader
    WORD Flags;              // DPS_*
    HANDLE hPrinter;
    PWSTR pszPrinterName;
};
// 32-bit: 4 (cbSize, Flags) + 4 + 4 = 12.
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 &&
              offsetof(DEVICEPROPERTYHEADER, hPrinter) == 8);
constexpr WORD kCbDevicePropertyHeader = 12;

constexpr WORD DPS_NOPERMISSION = 0x0001;
