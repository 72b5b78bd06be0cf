// GlobalAlloc and GlobalFree over the C allocator.
#include "platform/memory/global_memory.h"

#include <cstdlib>

HANDLE GlobalAlloc(UINT uFlags, std::size_t cb) {
    // A zero-byte request still yields a distinct block, as the platform's does.
    void* p = (uFlags & GMEM_ZEROINIT) ? std::calloc(1, cb ? cb : 1) : std::malloc(cb ? cb : 1);
    if (p == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

HANDLE GlobalFree(HANDLE hMem) {
    std::free(hMem);
    return nullptr;
}
