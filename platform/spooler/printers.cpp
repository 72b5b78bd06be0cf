// Opening printers and reading their printer and driver information.
#include "platform/spooler/database/driver_files.h"
#include "platform/spooler/database/names.h"
#include "platform/text/unicode.h"
#include "platform/spooler/printer_handles.h"
#include "platform/spooler/record_pack.h"
#include "platform/spooler/spooler.h"

#include <string>
#include <vector>

using psui::platform::spooler::LookupHandle;
using psui::platform::spooler::Packer;
using psui::platform::spooler::PackInto;
using psui::platform::spooler::Store;
using psui::platform::spooler::StoreFailure;

namespace {

// Rights a reader has; anything else in the mask administers the printer.
constexpr ACCESS_MASK kReaderRights = PRINTER_READ | PRINTER_ACCESS_USE | SERVER_ACCESS_ENUMERATE;

// A printer's row made ready for packing: text in UTF-16 and driver files as full paths. An empty
// helpFile means the column is NULL; an empty devmode means that too, or that the caller of
// ReadPrinter didn't ask for it.
struct PrinterFields {
    std::u16string name;
    std::u16string driverName;
    std::u16string dataFile;
    std::optional<std::u16string> helpFile;
    std::optional<std::vector<std::uint8_t>> devmode;
};

// Strict where ReadForm in forms.cpp is lenient: damaged text fails the whole call with
// ERROR_INVALID_DATA, since an altered printer name or file path would point to something else.
std::u16string Wide(std::string_view utf8) {
    auto wide = psui::platform::text::Utf8ToUtf16(utf8);
    if (!wide) throw StoreFailure(ERROR_INVALID_DATA, "stored text is not UTF-8");
    return *wide;
}

// The printer's row, or a failure when it was removed since it was opened.
PrinterFields ReadPrinter(Store& store, std::int64_t id, bool withDevmode) {
    // A handle carries only the printer's id, so each call reads the row afresh and sees changes
    // made since OpenPrinterW.
    return store.Run([&](psui::platform::sqlite::Database& db) {
        auto row = db.Prepare("SELECT name, driver_name, data_file, help_file, devmode FROM printers WHERE id = ?1");
        row.Bind(1, id);
        if (!row.Step()) throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "printer no longer exists");
        const auto dir = store.driverDirectory();
        // The row holds bare file names; DriverFilePath turns them into paths under the store's
        // driver directory and throws StoreFailure for a name it doesn't accept.
        PrinterFields f{Wide(row.Text(0)), Wide(row.Text(1)), Wide(psui::platform::spooler::DriverFilePath(dir, row.Text(2)).string()),
                        std::nullopt, std::nullopt};
        if (!row.IsNull(3)) f.helpFile = Wide(psui::platform::spooler::DriverFilePath(dir, row.Text(3)).string());
        if (withDevmode && !row.IsNull(4)) {
            auto blob = row.Blob(4);
            // Copied because the blob belongs to the statement, which ends with this lambda, while
            // the bytes are packed later.
            f.devmode.emplace(blob.begin(), blob.end());
        }
        return f;
    });
}

// For calls that need a printer and not just a server. When it returns nullopt the last error is
// set, by LookupHandle or here, so callers only return FALSE.
std::optional<psui::platform::spooler::PrinterHandle> PrinterOf(HANDLE h) {
    auto handle = LookupHandle(h);
    if (handle && handle->printerId == 0) {
        SetLastError(ERROR_INVALID_HANDLE);  // a server handle names no printer
        return std::nullopt;
    }
    return handle;
}

// Null and empty both mean the default environment. Any other text must equal PSUI_ENVIRONMENT
// exactly, including case.
bool DefaultEnvironment(PCWSTR env) {
    if (env == nullptr || *env == 0) return true;
    // Limits how far the caller's string is read in search of its terminator; without one inside
    // the limit the environment is refused.
    auto len = psui::platform::text::BoundedLength(env, 64);
    return len && std::u16string_view(env, *len) == PSUI_ENVIRONMENT;
}

BOOL Failed(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace

BOOL OpenPrinterW(PCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault) {
    if (phPrinter == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    try {
        std::shared_ptr<Store> store = psui::platform::spooler::SelectedStoreObject();
        // Without defaults only PRINTER_ACCESS_USE is asked for. It is among kReaderRights, so
        // such an open is never refused for lack of rights.
        ACCESS_MASK wanted = pDefault ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
        // Stays 0 for a null or empty name, which opens the local server. PrinterOf later turns
        // such a handle away from the calls that need a printer.
        std::int64_t id = 0;
        if (pPrinterName != nullptr && *pPrinterName != 0) {
            auto key = psui::platform::spooler::PrinterKeyFromWide(pPrinterName);
            if (!key) return Failed(ERROR_INVALID_PRINTER_NAME);
            id = store->Run([&](psui::platform::sqlite::Database& db) -> std::int64_t {
                auto row = db.Prepare("SELECT id FROM printers WHERE name_key = ?1");
                row.Bind(1, *key);
                // 0 can stand for "not found" because NewPrinterId in spool_store.cpp gives ids
                // from 1 up.
                return row.Step() ? row.Int(0) : 0;
            });
            if (id == 0) return Failed(ERROR_INVALID_PRINTER_NAME);
        }
        // The rights of a printer that exists: an unknown one is reported as such.
        if ((wanted & ~kReaderRights) != 0 && !store->administrator()) return Failed(ERROR_ACCESS_DENIED);
        *phPrinter = psui::platform::spooler::NewHandle(std::move(store), id);
        return TRUE;
    } catch (...) {
        // Nothing may be thrown out to the caller of these functions, so each turns its exceptions
        // into a last error and FALSE.
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}

BOOL ClosePrinter(HANDLE hPrinter) {
    if (!psui::platform::spooler::CloseHandle(hPrinter)) return Failed(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded) {
    if (pcbNeeded == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    auto handle = PrinterOf(hPrinter);
    if (!handle) return FALSE;
    if (Level != 2) return Failed(ERROR_INVALID_LEVEL);
    try {
        // Read once, before packing, so that both passes of PackInto work on the same values.
        PrinterFields f = ReadPrinter(*handle->store, handle->printerId, true);
        return PackInto(pPrinter, cbBuf, pcbNeeded, sizeof(PRINTER_INFO_2W), [&](Packer& p, bool fill) {
            PRINTER_INFO_2W counted{};
            // The counting pass must not touch pPrinter, which may be null or too small, so it
            // writes to a scratch record. PackInto clears the buffer before filling, so any field
            // not set below, such as pDevMode without a devmode, is zero.
            auto* info = fill ? reinterpret_cast<PRINTER_INFO_2W*>(pPrinter) : &counted;
            // The devmode first, right after the record, so it is 8-aligned.
            if (f.devmode) info->pDevMode = static_cast<DEVMODEW*>(p.Blob(*f.devmode, 8));
            info->pPrinterName = p.String(f.name);
            info->pShareName = p.String(u"");
            info->pPortName = p.String(u"psui:");
            info->pDriverName = p.String(f.driverName);
            info->pComment = p.String(u"");
            info->pLocation = p.String(u"");
            info->pSepFile = p.String(u"");
            info->pPrintProcessor = p.String(u"psui");
            info->pDatatype = p.String(u"RAW");
            info->pParameters = p.String(u"");
            info->Attributes = PRINTER_ATTRIBUTE_LOCAL;
            info->Priority = 1;
        });
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}

BOOL GetPrinterDriverW(HANDLE hPrinter, PCWSTR pEnvironment, DWORD Level, BYTE* pDriverInfo, DWORD cbBuf,
                       DWORD* pcbNeeded) {
    if (pcbNeeded == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    auto handle = PrinterOf(hPrinter);
    if (!handle) return FALSE;
    if (Level != 2 && Level != 3) return Failed(ERROR_INVALID_LEVEL);
    if (!DefaultEnvironment(pEnvironment)) return Failed(ERROR_INVALID_ENVIRONMENT);
    try {
        // The devmode is left unread here, as neither driver record reports it.
        PrinterFields f = ReadPrinter(*handle->store, handle->printerId, false);
        // The strings start right behind the record of the level asked for, so this must be that
        // record's own size.
        std::size_t fixed = Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
        return PackInto(pDriverInfo, cbBuf, pcbNeeded, fixed, [&](Packer& p, bool fill) {
            // DRIVER_INFO_3W begins with the fields of DRIVER_INFO_2W.
            DRIVER_INFO_3W counted{};
            // At level 2 the caller's buffer holds only the shorter record, though it is reached
            // through the longer type. Only the fields both share may be written outside the level
            // 3 branch.
            auto* info = fill ? reinterpret_cast<DRIVER_INFO_3W*>(pDriverInfo) : &counted;
            info->cVersion = PSUI_DRIVER_VERSION;
            info->pName = p.String(f.driverName);
            info->pEnvironment = p.String(PSUI_ENVIRONMENT);
            info->pDriverPath = p.String(u"");
            info->pDataFile = p.String(f.dataFile);
            info->pConfigFile = p.String(PSUI_CONFIG_FILE);
            // At level 2 these fields would lie where the strings already are, and writing them
            // would overwrite the text just packed.
            if (Level == 3) {
                // A printer without a help file gets a null pointer here, not an empty string.
                info->pHelpFile = p.OptionalString(f.helpFile);
                info->pDependentFiles = p.String(std::u16string_view(u"", 1));  // an empty list
                info->pMonitorName = nullptr;
                info->pDefaultDataType = p.String(u"RAW");
            }
        });
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}

BOOL GetPrinterDriverDirectoryW(PCWSTR pName, PCWSTR pEnvironment, DWORD Level, BYTE* pDriverDirectory,
                                DWORD cbBuf, DWORD* pcbNeeded) {
    if (pcbNeeded == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    if (pName != nullptr && *pName != 0) return Failed(ERROR_INVALID_NAME);  // only the local machine
    if (Level != 1) return Failed(ERROR_INVALID_LEVEL);
    if (!DefaultEnvironment(pEnvironment)) return Failed(ERROR_INVALID_ENVIRONMENT);
    try {
        // There is no handle to name a store, so this answers for the one selected now. Handles
        // opened earlier keep the store they were opened on, which may be another.
        std::shared_ptr<Store> store = psui::platform::spooler::SelectedStoreObject();
        std::u16string dir = Wide(store->driverDirectory().string());
        // The buffer holds no record, only the path, so the fixed part is 0 and both passes do the
        // same. A path of 20 characters needs (20 + 1) * 2 = 42 bytes.
        return PackInto(pDriverDirectory, cbBuf, pcbNeeded, 0, [&](Packer& p, bool) { p.String(dir); });
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}
