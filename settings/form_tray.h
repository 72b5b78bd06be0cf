// The form-to-tray table: which form is loaded in which input tray. Stored as
// "TrayFormTable": a u16 size of the whole table (itself included), entries of
// three NUL-terminated UTF-16 strings (tray, form, printer form, always empty)
// and a u16 flag (1: the form is drawn only from this tray), then an empty tray
// name.
#pragma once

#include "platform/wintypes.h"

constexpr WORD FORMTRAY_DEFAULT_TRAY = 1;

namespace psui::settings {

// TRUE when cb bytes at pTable are a current table: its size word equals cb and
// every entry and the final empty tray name lie inside those bytes.
BOOL IsFormTrayTableValid(const void* pTable, DWORD cb);

}  // namespace psui::settings

// The stored table when it is current, as a pointer to its first entry (just
// after the size word); release with FreeFormTrayTable. Null when none is
// stored, or what is stored is not a current, well-formed table.
WCHAR* CurrentFormTrayTable(HANDLE hPrinter);
void FreeFormTrayTable(WCHAR* pEntries);

// Reads the entry at pPosition and returns the next entry. At the end of the
// table (an empty tray name) returns pPosition and sets nothing.
const WCHAR* EnumFormTrayTable(const WCHAR* pPosition, const WCHAR** ppTrayName, const WCHAR** ppFormName,
                               const WCHAR** ppPrinterFormName, DWORD* pdwFlag);

// Stores a complete table, size word included; FALSE (ERROR_INVALID_DATA) for a
// table that is not current and well formed, and when the write fails.
BOOL SaveFormTrayTable(HANDLE hPrinter, const void* pTable, DWORD cbTable);
