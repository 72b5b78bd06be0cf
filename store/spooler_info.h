// Printer and driver information from the spooler as one allocation each,
// asked size-first. Results are released with std::free.
#pragma once

#include "platform/wintypes.h"

// PRINTER_INFO_<level> of the printer (GetPrinterW), or null.
void* MyGetPrinter(HANDLE hPrinter, DWORD level);
// DRIVER_INFO_<level> of the printer's driver (GetPrinterDriverW, default
// environment), or null.
void* MyGetPrinterDriver(HANDLE hPrinter, DWORD level);
