// The spooler's identity switch. The embedded store runs inside the caller's
// own process, as the caller's own user, so there is no second identity to
// take on: the token only pairs each revert with its return, per thread, so
// that a caller that loses or reuses a token is told so.
#include "platform/spooler/spooler.h"

#include <atomic>
#include <cstdint>
#include <set>

namespace {
std::atomic<std::uintptr_t> g_nextToken{1};
thread_local std::set<std::uintptr_t> t_outstanding;
}  // namespace

HANDLE RevertToPrinterSelf() {
    std::uintptr_t token = g_nextToken.fetch_add(1);
    t_outstanding.insert(token);
    return reinterpret_cast<HANDLE>(token);
}

BOOL ImpersonatePrinterClient(HANDLE hToken) {
    if (t_outstanding.erase(reinterpret_cast<std::uintptr_t>(hToken)) != 1) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
