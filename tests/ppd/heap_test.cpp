// The arena's allocation order, rounding and block sizes.
#include "ppd/heap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct HeapDeleter {
    void operator()(HEAPOBJ* h) const { HEAPOBJ_Delete(h); }
};

TEST(Heap, ServesFirstBlockWithRoomAndPutsNewBlocksInFront) {
    std::unique_ptr<HEAPOBJ, HeapDeleter> heap(HEAPOBJ_Create());
    ASSERT_NE(heap, nullptr);
    BLOCKOBJ* first = heap->pHead;
    EXPECT_EQ(first->cbBlock, HEAP_BLOCK_SIZE);
    EXPECT_EQ(first->cbFree, HEAP_BLOCK_SIZE - sizeof(HEAPOBJ));  // the cell came from it

    // Odd sizes are rounded so records stay pointer-aligned.
    auto* a = static_cast<BYTE*>(HEAPOBJ_Alloc(heap.get(), 13));
    auto* b = static_cast<BYTE*>(HEAPOBJ_Alloc(heap.get(), 1));
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % HEAP_ALIGN, 0u);

    // A big request gets a block of exactly its size, in front of the chain...
    void* big = HEAPOBJ_Alloc(heap.get(), 5000);
    ASSERT_NE(big, nullptr);
    BLOCKOBJ* bigBlock = heap->pHead;
    EXPECT_EQ(bigBlock->cbBlock, 5000u);
    EXPECT_EQ(bigBlock->cbFree, 0u);
    EXPECT_EQ(bigBlock->pNext, first);
    // ...and smaller requests still go to the first block in chain order with room.
    DWORD before = first->cbFree;
    HEAPOBJ_Alloc(heap.get(), 100);
    EXPECT_EQ(first->cbFree, before - 104);
}

TEST(Heap, ExactFitIsNotRoundedAndTheNextRequestOpensABlock) {
    std::unique_ptr<HEAPOBJ, HeapDeleter> heap(HEAPOBJ_Create());
    BLOCKOBJ* first = heap->pHead;
    HEAPOBJ_Alloc(heap.get(), first->cbFree - 5);  // leaves 5 bytes: rounding must not take more
    EXPECT_EQ(first->cbFree, 0u);
    std::unique_ptr<HEAPOBJ, HeapDeleter> heap2(HEAPOBJ_Create());
    BLOCKOBJ* block = heap2->pHead;
    DWORD rest = block->cbFree;
    HEAPOBJ_Alloc(heap2.get(), rest);
    EXPECT_EQ(block->cbFree, 0u);
    ASSERT_NE(HEAPOBJ_Alloc(heap2.get(), 1), nullptr);
    EXPECT_NE(heap2->pHead, block);
    EXPECT_EQ(heap2->pHead->cbBlock, HEAP_BLOCK_SIZE);
}

TEST(Heap, RefusedBlockGivesNull) {
    std::unique_ptr<HEAPOBJ, HeapDeleter> heap(HEAPOBJ_Create());
    psui::ppd::HEAPOBJ_SetFailAfter(0);
    void* p = HEAPOBJ_Alloc(heap.get(), 5000);
    void* q = HEAPOBJ_Alloc(heap.get(), 8);  // still fits the first block
    psui::ppd::HEAPOBJ_SetFailAfter(-1);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(q, nullptr);
}

// Blocks left with 96, 40 and 200 free bytes (oldest first), then a full head:
// each request goes to the newest block with room, and what it takes is
// seen by the next request.
TEST(Heap, RequestsBehindTheHeadGoToTheNewestBlockWithRoom) {
    std::unique_ptr<HEAPOBJ, HeapDeleter> heap(HEAPOBJ_Create());
    std::vector<BLOCKOBJ*> blocks;
    for (DWORD left : {96u, 40u, 200u, 0u}) {
        // The first block is filled down to what is left; each later one is
        // opened by a request that fits no block so far.
        HEAPOBJ_Alloc(heap.get(), blocks.empty() ? heap->pHead->cbFree - left : HEAP_BLOCK_SIZE - left);
        ASSERT_EQ(heap->pHead->cbFree, left);
        blocks.push_back(heap->pHead);
    }
    ASSERT_EQ(blocks[3]->pNext, blocks[2]);
    struct Case {
        DWORD cb;
        int block;  // index into blocks, -1: a new one
    };
    const Case cases[] = {{48, 2}, {152, 2}, {48, 0}, {40, 1}, {48, 0}, {8, -1}};
    for (const Case& c : cases) {
        BLOCKOBJ* head = heap->pHead;
        auto* p = static_cast<BYTE*>(HEAPOBJ_Alloc(heap.get(), c.cb));
        ASSERT_NE(p, nullptr);
        BLOCKOBJ* want = c.block < 0 ? heap->pHead : blocks[static_cast<std::size_t>(c.block)];
        if (c.block < 0) {
            EXPECT_NE(want, head) << c.cb;
        }
        auto* data = reinterpret_cast<BYTE*>(want + 1);
        EXPECT_TRUE(p >= data && p < data + want->cbBlock) << c.cb;
    }
}

}  // namespace
