// The table of live printer handles.
#include "platform/spooler/printer_handles.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace psui::platform::spooler {

namespace {
std::mutex g_mutex;
// Left allocated for good, so calls made while static objects are being destroyed still find a
// table.
std::unordered_map<HANDLE, std::unique_ptr<PrinterHandle>>& Live() {
    static auto* live = new std::unordered_map<HANDLE, std::unique_ptr<PrinterHandle>>;
    return *live;
}
}  // namespace

HANDLE NewHandle(std::shared_ptr<Store> store, std::int64_t printerId) {
    auto handle = std::make_unique<PrinterHandle>(PrinterHandle{std::move(store), printerId});
    // The handle is the address of its entry, taken before the move empties the pointer.
    HANDLE h = handle.get();
    std::lock_guard lock(g_mutex);
    Live().emplace(h, std::move(handle));
    return h;
}

bool CloseHandle(HANDLE h) {
    std::lock_guard lock(g_mutex);
    return Live().erase(h) == 1;
}

std::optional<PrinterHandle> LookupHandle(HANDLE h) {
    std::lock_guard lock(g_mutex);
    auto it = Live().find(h);
    if (it == Live().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    // Copied under the lock: the copy's shared_ptr keeps the store alive if another thread closes
    // the handle meanwhile.
    return *it->second;
}

DWORD ErrorFromCurrentException() {
    try {
        // Rethrows the exception being handled, so this may only be called from a catch block.
        throw;
    } catch (const StoreFailure& f) {
        return f.code;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_GEN_FAILURE;
    }
}

}  // namespace psui::platform::spooler
