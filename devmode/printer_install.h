// Printer installation and driver upgrade: the spooler's two calls outside any
// property sheet. Both bring a printer's stored data into the form the rest of
// the module expects: a current binary PPD file, the PPD's page sizes in the
// forms database, the printer-sticky record at the current version and the
// form-to-tray table in its current layout.
#pragma once

#include "module/export.h"
#include "platform/spooler/spooler.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"

// PRINTER_EVENT_INITIALIZE: brings the new printer's data up to date, TRUE
// whatever happens on the way. PRINTER_EVENT_CACHE_REFRESH: rewrites a missing
// or outdated binary PPD file under the spooler's own identity; FALSE only when
// the spooler's identity functions can't be found. Other events: TRUE at once.
PSUI_EXPORT BOOL DrvPrinterEvent(PWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);

// Level 1 with a DRIVER_UPGRADE_INFO_1. FALSE with ERROR_INVALID_PARAMETER for
// another level, a null record or a printer that can't be opened for
// administration; FALSE without a specific error when the PPD can't be loaded
// or a stored record can't be carried over.
PSUI_EXPORT BOOL DrvUpgradePrinter(DWORD Level, BYTE* pDriverUpgradeInfo);

// Reads the printer-sticky record (or its defaults), raises a record of an
// older version to the current one and writes it back. FALSE when it can't be
// read or written.
BOOL UpgradePrinterProperties(HANDLE hPrinter, const PPDOBJ* ppd);

// Carries a stored form-to-tray table of the old layout (entries of three
// strings, no size word, no flags) into the current layout. TRUE when there is
// nothing to convert or the table was converted; FALSE, the stored table left
// as it is, when the old table is malformed or its current form would not fit
// its 16-bit size word.
BOOL UpgradeFormTrayTable(HANDLE hPrinter);
