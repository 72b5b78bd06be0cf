// Reading and writing single printer data values with exact sizes: a value is
// used only when it holds exactly the bytes its reader expects, so nothing is
// ever read past what the spooler stored.
#pragma once

#include "platform/wintypes.h"

namespace psui::settings {

// TRUE when the value exists and holds exactly 4 bytes, stored in *pdwValue.
BOOL ReadPrinterDword(HANDLE hPrinter, const WCHAR* pwstrValue, DWORD* pdwValue);
// TRUE when the value exists and holds exactly cb bytes, copied to pData.
BOOL ReadPrinterBytes(HANDLE hPrinter, const WCHAR* pwstrValue, void* pData, DWORD cb);
// The number of bytes the value holds, or FALSE when it can't be read.
BOOL QueryPrinterValueSize(HANDLE hPrinter, const WCHAR* pwstrValue, DWORD* pcb);

BOOL WritePrinterDword(HANDLE hPrinter, const WCHAR* pwstrValue, DWORD dwValue);
BOOL WritePrinterBinary(HANDLE hPrinter, const WCHAR* pwstrValue, const void* pData, DWORD cb);

}  // namespace psui::settings
