// Printer handles of the spooler calls. A handle is only ever dereferenced
// after it is found among the live ones, so a closed or made-up handle fails
// with ERROR_INVALID_HANDLE instead of touching freed memory.
#pragma once

#include "platform/spooler/database/store_db.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace psui::platform::spooler {

struct PrinterHandle {
    std::shared_ptr<Store> store;
    std::int64_t printerId = 0;  // 0: the local server (forms only)
};

HANDLE NewHandle(std::shared_ptr<Store> store, std::int64_t printerId);
bool CloseHandle(HANDLE h);
// A copy of the handle's data, or nullopt (last error set) when not live.
std::optional<PrinterHandle> LookupHandle(HANDLE h);

// Converts a failure thrown below a spooler call into its last error.
DWORD ErrorFromCurrentException();

}  // namespace psui::platform::spooler
