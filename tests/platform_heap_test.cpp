// Tests of the per-game heap area: reuse of freed blocks, alignment, the mark
// and release, and the error when it is used up.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/arena.h"
#include "platform/runtime.h"
#include "test_support.h"

using HeapTest = HeadlessTest;

TEST_F(HeapTest, FreedBlocksAreReusedForTheSameSize) {
    void* a = GetMem(24);
    void* b = GetMem(24);
    EXPECT_NE(a, b);
    const std::size_t used = HeapInUse();
    FreeMem(a, 24);
    EXPECT_LT(HeapInUse(), used);
    void* big = GetMem(200);
    EXPECT_NE(big, a);
    EXPECT_EQ(GetMem(24), a);
    // In use: the two 24-byte blocks and the 200-byte one, each rounded up.
    EXPECT_EQ(HeapInUse(), used + 208);
}

TEST_F(HeapTest, BlocksAreAlignedAndDoNotOverlap) {
    std::vector<std::pair<char*, std::size_t>> blocks;
    for (std::size_t size : {1, 3, 16, 17, 2000, 12, 0}) {
        char* p = static_cast<char*>(GetMem(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        std::memset(p, static_cast<int>(size & 0xFF), size);
        blocks.emplace_back(p, size);
    }
    for (const auto& [p, size] : blocks) {
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], static_cast<char>(size & 0xFF));
    }
}

TEST_F(HeapTest, ReleaseFreesEverythingAfterTheMark) {
    void* before = GetMem(100);
    const std::size_t usedAtMark = HeapInUse();
    const HeapMarkType mark = MarkHeap();
    void* board = GetMem(2000);
    void* y1 = GetMem(32);
    void* y2 = GetMem(32);
    FreeMem(y2, 32);
    EXPECT_GT(HeapInUse(), usedAtMark);
    ReleaseHeap(mark);
    EXPECT_EQ(HeapInUse(), usedAtMark);

    // The area starts again at the mark, and the freed block above the mark
    // is forgotten: a 32-byte block never lands inside the new 64-byte one.
    char* wide = static_cast<char*>(GetMem(64));
    EXPECT_EQ(wide, board);
    char* small = static_cast<char*>(GetMem(32));
    EXPECT_TRUE(small >= wide + 64 || small + 32 <= wide);
    EXPECT_NE(static_cast<void*>(small), before);
    (void)y1;

    // Blocks below the mark survive, and their free-list entries too.
    FreeMem(before, 100);
    ReleaseHeap(MarkHeap());
    EXPECT_EQ(GetMem(100), before);
}

TEST_F(HeapTest, NewBlockAndFreeBlockUseTheArea) {
    struct Node {
        uint8_t x, y;
        Node* next;
    };
    Node* a = NewBlock<Node>();
    FreeBlock(a);
    EXPECT_EQ(NewBlock<Node>(), a);
}

namespace {

void PlaceFoodNodes() {
    FailurePlace place{"RunGame"};
    for (;;)
        GetMem(64);
}

}  // namespace

TEST_F(HeapTest, AnUnmetRequestEndsWith203) {
    SetHeapLimit(256);
    EXPECT_EQ(ExitStatusOf(PlaceFoodNodes), 203);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 203 at RunGame.\n");
    EXPECT_EQ(HeapInUse(), 256u);

    // A freed block can still be had when the area is full; a bigger one cannot.
    HeadlessReset();
    SetHeapLimit(256);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(GetMem(64));
    FreeMem(blocks[2], 64);
    EXPECT_EQ(GetMem(64), blocks[2]);
    EXPECT_EQ(ExitStatusOf([] { GetMem(1); }), 203);
    EXPECT_EQ(ExitStatusOf([] { GetMem(std::size_t{1} << 40); }), 203);
    // An area larger than the system can give: the first request fails with
    // 203 instead of the process aborting.
    SetHeapLimit(std::size_t{1} << 46);
    EXPECT_EQ(ExitStatusOf([] { GetMem(1); }), 203);
    EXPECT_EQ(HeapInUse(), 0u);
}
