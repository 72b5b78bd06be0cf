// The printer sheet: the settings that belong to the printer (memory,
// time-outs, installed options, forms in trays, font substitution), its two
// entry points, its item callback, and Apply, which stores the printer-sticky
// record, the form-to-tray table and the substitution table.
#pragma once

#include "module/export.h"
#include "platform/sheets/property_headers.h"
#include "platform/sheets/records.h"
#include "settings/printer_data.h"
#include "ui/framework/uidata.h"

// Item identifiers (OPTITEM.UserData) of the plain items; the font items
// (5, 6, 7) and the trays (256 + tray) have theirs in their own headers, and
// an installable option's item holds its UIGROUP's address.
constexpr ULONG_PTR ITEMID_FREEMEM = 1;
constexpr ULONG_PTR ITEMID_JOB_TIMEOUT = 8;
constexpr ULONG_PTR ITEMID_WAIT_TIMEOUT = 9;

constexpr LONG MIN_FREEMEM_KB = 100;
constexpr LONG MAX_FREEMEM_KB = 32767;
constexpr LONG MAX_PS_TIMEOUT = 32767;  // seconds

// The value PrinterProperties writes to learn whether the caller may change
// the printer.
inline constexpr const WCHAR* PERMISSION_VALUE = u"Permission";

// The sheet entry (PFNPROPSHEETUI) for a DEVICEPROPERTYHEADER in
// lParamInit: 1 for success, -1 for failure.
PSUI_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);

// The older entry: the sheet through the property-sheet library, read-only
// when the caller can't write the printer's data. TRUE when the sheet ended
// with a nonzero result (OK).
PSUI_EXPORT BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter);

// Packs every item in its order; FALSE as soon as a step fails.
BOOL PackPrinterPropertyItems(ITEMPACK* pPack);
BOOL PackItemPrinterMemory(ITEMPACK* pPack, PRINTERDATA* pPrinterData);
BOOL PackItemPsTimeouts(ITEMPACK* pPack, PRINTERDATA* pPrinterData);
BOOL PackItemInstallableOptions(ITEMPACK* pPack, PRINTERDATA* pPrinterData);

// The sheet's pfnCallBack: one of the CPSUICB_ACTION_* answers.
LONG PrinterPropertyCallback(CPSUICBPARAM* pCBParam);
LONG PrnPropSelChange(UIDATA* pUiData, CPSUICBPARAM* pCBParam);
LONG PrnPropApplyNow(CPSUICBPARAM* pCBParam, UIDATA* pUiData);

// Re-marks the trays the installed options rule out (their form cleared,
// their line disabled) and the installable options' ruled-out choices.
void PrnPropShowConstraints(UIDATA* pUiData);

// Reads the memory, font and time-out items among the cItems items into
// pPrinterData.
void UnpackPrinterPropertiesItems(UIDATA* pUiData, PRINTERDATA* pPrinterData, const OPTITEM* pItems, WORD cItems);
