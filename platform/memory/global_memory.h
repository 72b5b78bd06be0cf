// Fixed global allocations, as the platform hands out records that the caller
// releases with GlobalFree. Backed by the C allocator.
#pragma once

#include "platform/wintypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A fixed block of cb bytes (zeroed with GMEM_ZEROINIT), or null with the last
// error ERROR_NOT_ENOUGH_MEMORY.
HANDLE GlobalAlloc(UINT uFlags, std::size_t cb);
// Releases a block from GlobalAlloc; null is accepted. Returns null on success.
HANDLE GlobalFree(HANDLE hMem);
