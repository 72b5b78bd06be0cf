// Exact-size access to printer data values through the spooler.
#include "settings/printer_data_values.h"

#include "platform/spooler/spooler.h"

namespace psui::settings {

namespace {

// The spooler's entry points take writable name pointers on some declarations;
// the names are never modified.
PWSTR Name(const WCHAR* pwstr) {
    return const_cast<PWSTR>(pwstr);
}

}  // namespace

// Passing a size of 0 asks the spooler only for the length. A non-empty value answers
// ERROR_MORE_DATA with its size in needed, and an empty one answers ERROR_SUCCESS with 0. *pcb is
// written only when TRUE is returned.
BOOL QueryPrinterValueSize(HANDLE hPrinter, const WCHAR* pwstrValue, DWORD* pcb) {
    DWORD type = 0;
    DWORD needed = 0;
    BYTE probe = 0;
    DWORD rc = GetPrinterDataW(hPrinter, Name(pwstrValue), &type, &probe, 0, &needed);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return FALSE;
    if (rc == ERROR_SUCCESS && needed != 0) return FALSE;  // no room, yet "success": not believable
    *pcb = needed;
    return TRUE;
}

BOOL ReadPrinterBytes(HANDLE hPrinter, const WCHAR* pwstrValue, void* pData, DWORD cb) {
    DWORD type = 0;
    DWORD needed = 0;
    DWORD rc = GetPrinterDataW(hPrinter, Name(pwstrValue), &type, static_cast<BYTE*>(pData), cb, &needed);
    // Both tests matter: a value longer than cb fails with ERROR_MORE_DATA, while a shorter one
    // succeeds and is caught only by needed. In that case pData may already hold the short value's
    // bytes, so use it only after TRUE.
    return rc == ERROR_SUCCESS && needed == cb;
}

BOOL ReadPrinterDword(HANDLE hPrinter, const WCHAR* pwstrValue, DWORD* pdwValue) {
    // Assembled low byte first whatever the host's byte order: 34 12 00 00 gives 0x1234. The
    // stored type is not checked, only the length.
    BYTE bytes[4];
    if (!ReadPrinterBytes(hPrinter, pwstrValue, bytes, sizeof(bytes))) return FALSE;
    *pdwValue = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    return TRUE;
}

BOOL WritePrinterDword(HANDLE hPrinter, const WCHAR* pwstrValue, DWORD dwValue) {
    // Same byte order as ReadPrinterDword, so a written value reads back unchanged.
    BYTE bytes[4] = {BYTE(dwValue), BYTE(dwValue >> 8), BYTE(dwValue >> 16), BYTE(dwValue >> 24)};
    return SetPrinterDataW(hPrinter, Name(pwstrValue), REG_DWORD, bytes, sizeof(bytes)) == ERROR_SUCCESS;
}

BOOL WritePrinterBinary(HANDLE hPrinter, const WCHAR* pwstrValue, const void* pData, DWORD cb) {
    auto* bytes = static_cast<BYTE*>(const_cast<void*>(pData));
    return SetPrinterDataW(hPrinter, Name(pwstrValue), REG_BINARY, bytes, cb) == ERROR_SUCCESS;
}

}  // namespace psui::settings
