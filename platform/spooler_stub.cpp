// Placeholder for the spooler calls until the store behind them lands: every
// call fails cleanly with ERROR_CALL_NOT_IMPLEMENTED.
#include "platform/spool_store.h"
#include "platform/spooler.h"

namespace {
// Answers the spooler calls and the store operations with fixed results and keeps no state between
// them. Calls that return BOOL go through Fail, which sets the last error and gives FALSE; the
// Status operations take their answer from NotYet, which carries the same code and a message. The
// path functions and SelectStore have no way to report an error.
BOOL Fail() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
psui::spool::Status NotYet() { return {ERROR_CALL_NOT_IMPLEMENTED, "the spool store is not available yet"}; }
}  // namespace

BOOL OpenPrinterW(PCWSTR, HANDLE* phPrinter, PRINTER_DEFAULTSW*) {
    // Clears the handle before failing, so a caller that ignores the result holds null rather than
    // an uninitialised value.
    if (phPrinter) *phPrinter = nullptr;
    return Fail();
}
BOOL ClosePrinter(HANDLE) { return Fail(); }
BOOL GetPrinterW(HANDLE, DWORD, BYTE*, DWORD, DWORD*) { return Fail(); }
BOOL GetPrinterDriverW(HANDLE, PCWSTR, DWORD, BYTE*, DWORD, DWORD*) { return Fail(); }
BOOL GetPrinterDriverDirectoryW(PCWSTR, PCWSTR, DWORD, BYTE*, DWORD, DWORD*) { return Fail(); }
// The printer data calls return the code itself and leave the last error alone, so they bypass
// Fail.
DWORD GetPrinterDataW(HANDLE, PCWSTR, DWORD*, BYTE*, DWORD, DWORD*) { return ERROR_CALL_NOT_IMPLEMENTED; }
DWORD SetPrinterDataW(HANDLE, PCWSTR, DWORD, const BYTE*, DWORD) { return ERROR_CALL_NOT_IMPLEMENTED; }
BOOL EnumFormsW(HANDLE, DWORD, BYTE*, DWORD, DWORD*, DWORD*) { return Fail(); }
BOOL GetFormW(HANDLE, PCWSTR, DWORD, BYTE*, DWORD, DWORD*) { return Fail(); }
BOOL AddFormW(HANDLE, DWORD, const BYTE*) { return Fail(); }
BOOL DeleteFormW(HANDLE, PCWSTR) { return Fail(); }
HANDLE RevertToPrinterSelf() {
    // Called only to set the last error; the null token tells the caller of the failure.
    Fail();
    return nullptr;
}
BOOL ImpersonatePrinterClient(HANDLE) { return Fail(); }

namespace psui::spool {
std::filesystem::path ResolveStoreDir(const std::filesystem::path& explicitDir) { return explicitDir; }
void SelectStore(const std::filesystem::path&) {}
std::filesystem::path SelectedStoreDir() { return {}; }
Status CheckStore() { return NotYet(); }
std::filesystem::path DriverDirectory() { return {}; }
Status AddPrinter(const PrinterSpec&) { return NotYet(); }
Status RemovePrinter(const std::string&) { return NotYet(); }
// The caller's vector is left as it was, not emptied.
Status ListPrinters(std::vector<PrinterSummary>&) { return NotYet(); }
Status FindPrinter(const std::string&, PrinterSummary&) { return NotYet(); }
Status ListPrinterData(const std::string&, std::vector<DataValue>&) { return NotYet(); }
Status SetPrinterDevMode(const std::string&, const std::vector<std::uint8_t>&) { return NotYet(); }
}  // namespace psui::spool
