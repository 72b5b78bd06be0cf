// The exported installation and upgrade entry points. Each call opens the
// printer, loads a fresh PPD image (never the cached one: the point is to
// bring the binary PPD file and the stored data up to date), does its work and
// releases everything; nothing survives between calls.
#include "devmode/printer_install.h"

#include "devmode/forms.h"
#include "platform/module/library_registry.h"
#include "platform/threads/lock.h"
#include "store/ppd_cache.h"

namespace {

using RevertToPrinterSelfFn = HANDLE (*)();
using ImpersonatePrinterClientFn = BOOL (*)(HANDLE);

// A printer handle that closes itself; empty when the printer can't be opened.
class PrinterHandle {
public:
    PrinterHandle(PWSTR pPrinterName, PRINTER_DEFAULTSW* pDefaults) {
        if (pPrinterName == nullptr || !OpenPrinterW(pPrinterName, &handle_, pDefaults)) handle_ = nullptr;
    }
    ~PrinterHandle() {
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

PRINTER_DEFAULTSW FullAccess() { return {nullptr, nullptr, PRINTER_ALL_ACCESS}; }

// Adds the PPD's page sizes to the forms database, so that a new printer
// offers them at once, and writes the printer-sticky record in the current
// format. Failures are the printer's next reader's to meet.
void InitializePrinter(PWSTR pPrinterName) {
    PRINTER_DEFAULTSW defaults = FullAccess();
    PrinterHandle printer(pPrinterName, &defaults);
    if (printer.get() == nullptr) return;
    PPDOBJ* ppd = LoadPpdFile(printer.get(), FALSE);
    if (ppd == nullptr) return;
    AddPrinterForms(printer.get(), ppd);
    UpgradePrinterProperties(printer.get(), ppd);
    UnloadPpdFile(ppd);
}

// Loading a fresh image writes the binary PPD file when it is missing or
// older than the PPD, and refreshes the cached image when nobody holds it.
// The spooler's identity switch is looked up by name, as on a system where
// the spooler library may be absent.
BOOL RefreshPrinterCache(PWSTR pPrinterName) {
    HMODULE spooler = LoadLibraryW(u"spoolss.dll");
    if (spooler == nullptr) return FALSE;
    auto revert = reinterpret_cast<RevertToPrinterSelfFn>(GetProcAddress(spooler, "RevertToPrinterSelf"));
    auto impersonate =
        reinterpret_cast<ImpersonatePrinterClientFn>(GetProcAddress(spooler, "ImpersonatePrinterClient"));
    if (revert == nullptr || impersonate == nullptr) {
        FreeLibrary(spooler);
        return FALSE;
    }
    HANDLE client = revert();
    {
        PrinterHandle printer(pPrinterName, nullptr);
        if (printer.get() != nullptr) UnloadPpdFile(LoadPpdFile(printer.get(), FALSE));
    }
    if (client != nullptr) impersonate(client);
    FreeLibrary(spooler);
    return TRUE;
}

BOOL InvalidParameter() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

PSUI_EXPORT BOOL DrvPrinterEvent(PWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
    switch (DriverEvent) {
    case PRINTER_EVENT_INITIALIZE:
        InitializePrinter(pPrinterName);
        return TRUE;
    case PRINTER_EVENT_CACHE_REFRESH:
        return RefreshPrinterCache(pPrinterName);
    default:
        return TRUE;
    }
}

PSUI_EXPORT BOOL DrvUpgradePrinter(DWORD Level, BYTE* pDriverUpgradeInfo) {
    if (Level != 1 || pDriverUpgradeInfo == nullptr) return InvalidParameter();
    const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(pDriverUpgradeInfo);
    PRINTER_DEFAULTSW defaults = FullAccess();
    PrinterHandle printer(info->pPrinterName, &defaults);
    if (printer.get() == nullptr) return InvalidParameter();
    PPDOBJ* ppd = LoadPpdFile(printer.get(), FALSE);
    if (ppd == nullptr) return FALSE;
    BOOL upgraded = FALSE;
    {
        // No other thread of the process loads or releases a PPD while the
        // printer's stored data change.
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        RemovePrinterForms(printer.get(), ppd);
        upgraded = UpgradePrinterProperties(printer.get(), ppd) && UpgradeFormTrayTable(printer.get());
    }
    UnloadPpdFile(ppd);
    return upgraded;
}
