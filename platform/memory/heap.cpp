// Private heaps: a chain of blocks per heap. A request goes to the newest
// block; when it doesn't fit, a new block of twice the last one's size (at
// most kMaxGrowth, at least the request) is chained in front. Nothing is freed before the
// heap is destroyed, which is what the heap's users (one per property-sheet
// instance) want.
#include "platform/memory/heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kMinBlock = 4096;
constexpr std::size_t kMaxGrowth = std::size_t{256} << 10;
constexpr std::size_t kMaxRequest = std::size_t{1} << 30;  // no single record is this large

struct Block {
    Block* pNext;
    std::size_t cb;    // data capacity
    std::size_t used;  // data bytes handed out
};
constexpr std::size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;

struct Heap {
    Block* pNewest;
    std::size_t cbBlocks;
};

std::atomic<std::size_t> g_liveHeaps{0};
std::atomic<std::size_t> g_liveBytes{0};
std::atomic<long> g_failAfter{-1};

bool AllowAllocation() {
    long n = g_failAfter.load();
    while (n >= 0) {
        if (n == 0) return false;
        if (g_failAfter.compare_exchange_weak(n, n - 1)) return true;
    }
    return true;
}

Block* NewBlock(std::size_t cb) {
    if (!AllowAllocation()) return nullptr;
    void* raw = std::malloc(kHeader + cb);
    if (raw == nullptr) return nullptr;
    Block* block = static_cast<Block*>(raw);
    *block = {nullptr, cb, 0};
    g_liveBytes += kHeader + cb;
    return block;
}

BYTE* Data(Block* block) { return reinterpret_cast<BYTE*>(block) + kHeader; }

}  // namespace

HANDLE HeapCreate(DWORD, std::size_t dwInitialSize, std::size_t) {
    const std::size_t cb = dwInitialSize < kMinBlock ? kMinBlock : dwInitialSize;
    if (cb > kMaxRequest) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Block* first = NewBlock(cb);
    if (first == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The heap's own record is the first allocation of its first block.
    Heap* heap = reinterpret_cast<Heap*>(Data(first));
    *heap = {first, kHeader + cb};
    first->used = (sizeof(Heap) + kAlign - 1) / kAlign * kAlign;
    ++g_liveHeaps;
    return heap;
}

void* HeapAlloc(HANDLE hHeap, DWORD dwFlags, std::size_t dwBytes) {
    if (hHeap == nullptr || dwBytes > kMaxRequest) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Heap* heap = static_cast<Heap*>(hHeap);
    const std::size_t cb = dwBytes == 0 ? kAlign : (dwBytes + kAlign - 1) / kAlign * kAlign;
    Block* block = heap->pNewest;
    if (block->cb - block->used < cb) {
        std::size_t size = block->cb * 2 < kMaxGrowth ? block->cb * 2 : kMaxGrowth;
        if (size < cb) size = cb;
        Block* grown = NewBlock(size);
        if (grown == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        grown->pNext = block;
        heap->pNewest = block = grown;
        heap->cbBlocks += kHeader + size;
    }
    void* p = Data(block) + block->used;
    block->used += cb;
    if (dwFlags & HEAP_ZERO_MEMORY) std::memset(p, 0, dwBytes);
    return p;
}

BOOL HeapDestroy(HANDLE hHeap) {
    if (hHeap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Heap* heap = static_cast<Heap*>(hHeap);
    g_liveBytes -= heap->cbBlocks;
    Block* block = heap->pNewest;  // the heap record lives in the last block freed
    while (block != nullptr) {
        Block* next = block->pNext;
        std::free(block);
        block = next;
    }
    --g_liveHeaps;
    return TRUE;
}

namespace psui::platform::heap {

std::size_t LiveHeaps() { return g_liveHeaps.load(); }
std::size_t LiveBytes() { return g_liveBytes.load(); }
void SetFailAfter(long n) { g_failAfter.store(n); }

}  // namespace psui::platform::heap
