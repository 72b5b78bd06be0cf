// Private heaps, as the platform hands them out: a growable arena that serves
// allocations front to back and is released only as a whole (HeapDestroy).
// Backed by blocks from the C allocator.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// A new heap whose first block holds dwInitialSize bytes; dwMaximumSize 0
// makes it growable (the only kind offered). Null with ERROR_NOT_ENOUGH_MEMORY.
HANDLE HeapCreate(DWORD flOptions, std::size_t dwInitialSize, std::size_t dwMaximumSize);
// dwBytes from the heap, aligned for any record, zeroed with HEAP_ZERO_MEMORY;
// null (ERROR_NOT_ENOUGH_MEMORY) when memory runs out or the size is absurd.
void* HeapAlloc(HANDLE hHeap, DWORD dwFlags, std::size_t dwBytes);
// Releases the heap and everything allocated from it; null is refused.
BOOL HeapDestroy(HANDLE hHeap);

namespace psui::platform::heap {

// What the process's private heaps hold: heaps alive and the bytes of their
// blocks. For tests that check an instance leaves nothing behind.
std::size_t LiveHeaps();
std::size_t LiveBytes();

// Test hook: the block allocations of private heaps fail after n more
// successes (-1: never), so that every out-of-memory path can be driven.
void SetFailAfter(long n);

}  // namespace psui::platform::heap
