// Printer data values: named, typed byte strings kept per printer.
#include "platform/spooler/database/names.h"
#include "platform/text/unicode.h"
#include "platform/spooler/printer_handles.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"

#include <cstring>

using psui::platform::spooler::NameKind;

namespace {

// Reads and writes the typed byte values kept per printer in the printer_data table. Both calls
// resolve the handle, turn the value name into a folded key and run their SQL through the handle's
// store, so names that fold alike reach one row. The write call checks its arguments before it
// opens a transaction, while the read call can judge the caller's buffer only once it has the row.
// KnownType limits what may be written, not what is read back.
bool KnownType(DWORD type) { return type == REG_NONE || type == REG_SZ || type == REG_BINARY || type == REG_DWORD; }

}  // namespace

DWORD GetPrinterDataW(HANDLE hPrinter, PCWSTR pValueName, DWORD* pType, BYTE* pData, DWORD nSize,
                      DWORD* pcbNeeded) {
    DWORD saved = GetLastError();  // this call reports through its result only
    auto handle = psui::platform::spooler::LookupHandle(hPrinter);
    SetLastError(saved);
    // A handle with printer id 0 has no printer row behind it, so it is refused like an unknown
    // one.
    if (!handle || handle->printerId == 0) return ERROR_INVALID_HANDLE;
    if (pcbNeeded == nullptr) return ERROR_INVALID_PARAMETER;
    auto key = psui::platform::spooler::KeyFromWide(NameKind::Value, pValueName);
    if (!key) return ERROR_INVALID_PARAMETER;
    try {
        return handle->store->Run([&](psui::platform::sqlite::Database& db) -> DWORD {
            auto row = db.Prepare("SELECT type, value FROM printer_data WHERE printer_id = ?1 AND name_key = ?2");
            row.Bind(1, handle->printerId).Bind(2, *key);
            // A missing row has two causes, told apart by a second query: the printer exists but
            // lacks this value, or the printer itself is gone while the handle is still open.
            if (!row.Step()) {
                auto printer = db.Prepare("SELECT 1 FROM printers WHERE id = ?1");
                return printer.Bind(1, handle->printerId).Step() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PRINTER_NAME;
            }
            auto value = row.Blob(1);
            if (pType != nullptr) *pType = static_cast<DWORD>(row.Int(0));
            *pcbNeeded = static_cast<DWORD>(value.size());
            // Type and size are already set here, so a caller can ask for the size first: a
            // 10-byte value with nSize 0 gives 10 in *pcbNeeded and ERROR_MORE_DATA. An empty
            // value succeeds even with a null pData.
            if (value.size() > nSize || (pData == nullptr && !value.empty())) return ERROR_MORE_DATA;
            if (!value.empty()) std::memcpy(pData, value.data(), value.size());
            return ERROR_SUCCESS;
        });
    } catch (...) {
        return psui::platform::spooler::ErrorFromCurrentException();
    }
}

DWORD SetPrinterDataW(HANDLE hPrinter, PCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
    DWORD saved = GetLastError();
    auto handle = psui::platform::spooler::LookupHandle(hPrinter);
    SetLastError(saved);
    if (!handle || handle->printerId == 0) return ERROR_INVALID_HANDLE;
    if (!handle->store->administrator()) return ERROR_ACCESS_DENIED;
    auto len = psui::platform::text::BoundedLength(pValueName, psui::platform::spooler::kMaxValueName);
    auto name = len ? psui::platform::spooler::ValidName(NameKind::Value, std::u16string_view(pValueName, *len)) : std::nullopt;
    if (!name) return ERROR_INVALID_PARAMETER;
    auto key = psui::platform::spooler::KeyFromWide(NameKind::Value, pValueName);
    if (!KnownType(Type) || (Type == REG_DWORD && cbData != sizeof(DWORD))) return ERROR_INVALID_PARAMETER;
    if (cbData > psui::platform::spooler::kMaxValueBytes) return ERROR_NOT_ENOUGH_MEMORY;
    if (pData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
    try {
        handle->store->Run([&](psui::platform::sqlite::Database& db) {
            db.WriteTransaction([&] {
                // Checked inside the write transaction, so the printer cannot be deleted between
                // this test and the insert. The throw skips the insert.
                auto exists = db.Prepare("SELECT 1 FROM printers WHERE id = ?1");
                if (!exists.Bind(1, handle->printerId).Step())
                    throw psui::platform::spooler::StoreFailure(ERROR_INVALID_PRINTER_NAME, "printer no longer exists");
                // A conflict on the key replaces type and value only, so the row keeps the
                // spelling of the name it was first inserted with.
                db.Prepare("INSERT INTO printer_data (printer_id, name, name_key, type, value) VALUES (?1, ?2, ?3, ?4, ?5) "
                           "ON CONFLICT (printer_id, name_key) DO UPDATE SET type = ?4, value = ?5")
                    .Bind(1, handle->printerId)
                    .Bind(2, *name)
                    .Bind(3, *key)
                    .Bind(4, static_cast<std::int64_t>(Type))
                    .BindBlob(5, {pData, cbData})
                    .Run();
            });
            return 0;
        });
        return ERROR_SUCCESS;
    } catch (...) {
        return psui::platform::spooler::ErrorFromCurrentException();
    }
}
