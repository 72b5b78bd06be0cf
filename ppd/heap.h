// The arena that owns a parsed PPD object: a chain of blocks from the process
// heap, served front to back and freed as a whole.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

constexpr DWORD HEAP_BLOCK_SIZE = 4080;  // data bytes of an ordinary block
// Records hold native pointers, so allocations keep pointer alignment (the
// 32-bit original rounded to 4).
constexpr DWORD HEAP_ALIGN = alignof(void*);

struct BLOCKOBJ {
    DWORD cbBlock;  // data capacity
    DWORD cbFree;   // bytes left
    BYTE* pFree;    // next free byte
    BLOCKOBJ* pNext;
    // data follows
};
static_assert(sizeof(BLOCKOBJ) % HEAP_ALIGN == 0, "block data must start aligned");

// A block behind the head and its free bytes, as the first-fit search reads them.
struct BEHINDSLOT {
    BLOCKOBJ* pBlock;
    DWORD cbFree;
};

// The head cell of the block chain; itself the first allocation of the first block.
struct HEAPOBJ {
    BLOCKOBJ* pHead;
    // At least the largest cbFree of the blocks behind the head. Lets a
    // request that fits none of them skip the walk without changing which
    // block serves it (large PPDs chain hundreds of nearly full blocks).
    DWORD cbFreeBehindBound;
    // The blocks behind the head, oldest first (the chain's order reversed),
    // on the process heap: the search reads this array instead of chasing the
    // chain through a block header per 4 KB. Null when it could not be had; the
    // chain is then walked, with the same answers.
    BEHINDSLOT* pBehind;
    DWORD cBehind;
    DWORD cBehindMax;
};

BLOCKOBJ* BLOCKOBJ_Create(DWORD cb);
void BLOCKOBJ_Delete(BLOCKOBJ* pBlock);

HEAPOBJ* HEAPOBJ_Create();
void HEAPOBJ_Delete(HEAPOBJ* pHeap);

namespace psui::ppd {

// HEAPOBJ_Alloc when the head block has no room for cb bytes.
void* HEAPOBJ_AllocBehindHead(HEAPOBJ* pHeap, DWORD cb);

// Takes cb bytes (rounded up to HEAP_ALIGN while the block has them) from blk.
inline void* BLOCKOBJ_Take(BLOCKOBJ* blk, DWORD cb) {
    // Keep the next allocation aligned; a request that fills the block exactly
    // is not rounded, and rounding never takes more than the block has left.
    if (cb < blk->cbFree) {
        std::uint64_t rounded = (std::uint64_t{cb} + (HEAP_ALIGN - 1)) & ~std::uint64_t{HEAP_ALIGN - 1};
        cb = rounded < blk->cbFree ? static_cast<DWORD>(rounded) : blk->cbFree;
    }
    void* result = blk->pFree;
    blk->pFree += cb;
    blk->cbFree -= cb;
    return result;
}

}  // namespace psui::ppd

// Inline for the common case, the head block has room: the handlers make
// about two allocations per entry.
inline void* HEAPOBJ_Alloc(HEAPOBJ* pHeap, DWORD cb) {
    BLOCKOBJ* head = pHeap->pHead;
    if (head->cbFree >= cb) return psui::ppd::BLOCKOBJ_Take(head, cb);
    return psui::ppd::HEAPOBJ_AllocBehindHead(pHeap, cb);
}

namespace psui::ppd {

// Test hook: makes the process-heap allocation of blocks fail after n more
// successes (-1: never). Lets tests drive every out-of-memory path.
void HEAPOBJ_SetFailAfter(long n);

}  // namespace psui::ppd
