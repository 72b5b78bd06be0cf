// Arena allocation: first block in chain order with room wins; a request that
// fits nowhere gets a new block at the front of the chain.
#include "ppd/heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

std::atomic<long> g_failAfter{-1};

// Ordinary blocks freed by one parse are kept for the next: a parse of a
// large PPD takes hundreds of them, and handing them back let the C heap
// shrink and regrow (page faults, brk calls) on every parse, a third of the
// parse's time. Kept blocks are bounded, so memory stays small.
// Under AddressSanitizer nothing is kept, so a use after PPDOBJ_Delete is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKeptBlocksMax = 0;
#else
constexpr std::size_t kKeptBlocksMax = 512;  // 2 MB
#endif
std::mutex g_keptLock;
BLOCKOBJ* g_kept = nullptr;
std::size_t g_keptCount = 0;

BLOCKOBJ* TakeKeptBlock() {
    std::lock_guard<std::mutex> lock(g_keptLock);
    BLOCKOBJ* block = g_kept;
    if (block != nullptr) {
        g_kept = block->pNext;
        --g_keptCount;
    }
    return block;
}

// Keeps an ordinary block for reuse; false when enough are kept already.
bool KeepBlock(BLOCKOBJ* block) {
    if (block->cbBlock != HEAP_BLOCK_SIZE) return false;
    std::lock_guard<std::mutex> lock(g_keptLock);
    if (g_keptCount >= kKeptBlocksMax) return false;
    block->pNext = g_kept;
    g_kept = block;
    ++g_keptCount;
    return true;
}

bool ProcessHeapRefuses() {
    long n = g_failAfter.load(std::memory_order_relaxed);
    if (n < 0) return false;
    if (n == 0) return true;
    g_failAfter.store(n - 1, std::memory_order_relaxed);
    return false;
}

}  // namespace

namespace psui::ppd {

void HEAPOBJ_SetFailAfter(long n) {
    g_failAfter.store(n, std::memory_order_relaxed);
}

}  // namespace psui::ppd

BLOCKOBJ* BLOCKOBJ_Create(DWORD cb) {
    if (ProcessHeapRefuses()) return nullptr;
    void* mem = cb == HEAP_BLOCK_SIZE ? TakeKeptBlock() : nullptr;
    if (mem == nullptr) mem = std::malloc(sizeof(BLOCKOBJ) + static_cast<std::size_t>(cb));
    if (mem == nullptr) return nullptr;
    auto* block = new (mem) BLOCKOBJ{cb, cb, nullptr, nullptr};
    block->pFree = reinterpret_cast<BYTE*>(block + 1);
    return block;
}

void BLOCKOBJ_Delete(BLOCKOBJ* pBlock) {
    if (pBlock != nullptr && !KeepBlock(pBlock)) std::free(pBlock);
}

HEAPOBJ* HEAPOBJ_Create() {
    BLOCKOBJ* first = BLOCKOBJ_Create(HEAP_BLOCK_SIZE);
    if (first == nullptr) return nullptr;
    // The cell is carved from the block it points to.
    auto* heap = reinterpret_cast<HEAPOBJ*>(first->pFree);
    first->pFree += sizeof(HEAPOBJ);
    first->cbFree -= sizeof(HEAPOBJ);
    heap->pHead = first;
    heap->cbFreeBehindBound = 0;
    heap->pBehind = nullptr;
    heap->cBehind = 0;
    heap->cBehindMax = 0;
    return heap;
}

namespace {

// The first block in chain order with cb bytes free, or null, and its slot
// in pBehind (or -1). Tightens the bound when it has looked at every block
// behind the head.
BLOCKOBJ* FirstFit(HEAPOBJ* heap, DWORD cb, long* pSlot) {
    *pSlot = -1;
    BLOCKOBJ* head = heap->pHead;
    if (head->cbFree >= cb) return head;
    if (cb > heap->cbFreeBehindBound) return nullptr;
    DWORD largest = 0;
    if (const BEHINDSLOT* behind = heap->pBehind) {
        for (DWORD i = heap->cBehind; i-- > 0;) {
            if (behind[i].cbFree >= cb) {
                *pSlot = static_cast<long>(i);
                return behind[i].pBlock;
            }
            largest = std::max(largest, behind[i].cbFree);
        }
    } else {
        for (BLOCKOBJ* block = head->pNext; block != nullptr; block = block->pNext) {
            if (block->cbFree >= cb) return block;
            largest = std::max(largest, block->cbFree);
        }
    }
    heap->cbFreeBehindBound = largest;
    return nullptr;
}

// Records the head, about to go behind a new block, in pBehind; without
// memory for that, drops pBehind for good.
void PutBehind(HEAPOBJ* heap, BLOCKOBJ* block) {
    if (heap->pBehind == nullptr && heap->cBehindMax != 0) return;  // dropped before
    if (heap->cBehind == heap->cBehindMax) {
        const DWORD grown = heap->cBehindMax == 0 ? 64 : heap->cBehindMax * 2;
        void* mem = grown > heap->cBehindMax ? std::realloc(heap->pBehind, grown * sizeof(BEHINDSLOT)) : nullptr;
        if (mem == nullptr) {
            std::free(heap->pBehind);
            heap->pBehind = nullptr;
            heap->cBehindMax = 1;  // marks the drop
            heap->cBehind = 0;
            return;
        }
        heap->pBehind = static_cast<BEHINDSLOT*>(mem);
        heap->cBehindMax = grown;
    }
    heap->pBehind[heap->cBehind++] = BEHINDSLOT{block, block->cbFree};
}

}  // namespace

void* psui::ppd::HEAPOBJ_AllocBehindHead(HEAPOBJ* pHeap, DWORD cb) {
    long slot = -1;
    BLOCKOBJ* block = FirstFit(pHeap, cb, &slot);
    if (block == nullptr) {
        block = BLOCKOBJ_Create(std::max(cb, HEAP_BLOCK_SIZE));
        if (block == nullptr) return nullptr;
        pHeap->cbFreeBehindBound = std::max(pHeap->cbFreeBehindBound, pHeap->pHead->cbFree);
        PutBehind(pHeap, pHeap->pHead);
        block->pNext = pHeap->pHead;
        pHeap->pHead = block;
    }
    void* result = BLOCKOBJ_Take(block, cb);
    if (slot >= 0) pHeap->pBehind[slot].cbFree = block->cbFree;
    return result;
}

void HEAPOBJ_Delete(HEAPOBJ* pHeap) {
    if (pHeap == nullptr) return;
    // The cell lives in the last block of the chain: read it first.
    BLOCKOBJ* block = pHeap->pHead;
    std::free(pHeap->pBehind);
    while (block != nullptr) {
        BLOCKOBJ* next = block->pNext;
        BLOCKOBJ_Delete(block);
        block = next;
    }
}
