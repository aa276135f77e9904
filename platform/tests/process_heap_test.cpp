// The process heap: sizes, zeroed blocks, unknown pointers and handles,
// and the live-block count across threads.
#include "platform/process_heap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ProcessHeap, BlocksSizesAndUnknownPointers) {
    const plat::HeapHandle heap = plat::GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    // Repeated calls give the same handle.
    EXPECT_EQ(plat::GetProcessHeap(), heap);
    // The live count covers the whole process, so the checks work relative to its value at entry.
    const size_t before = plat::HeapLiveBlockCount();

    // An odd size shows that HeapSize reports the size that was asked for, not a rounded one.
    auto* zeroed = static_cast<unsigned char*>(plat::HeapAlloc(heap, plat::HEAP_ZERO_MEMORY, 1057));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(plat::HeapSize(heap, 0, zeroed), 1057u);
    for (size_t i = 0; i < 1057; ++i) {
        ASSERT_EQ(zeroed[i], 0) << i;
    }
    // A zero-byte request still yields a non-null block of size 0 that counts as live.
    void* empty = plat::HeapAlloc(heap, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(plat::HeapSize(heap, 0, empty), 0u);
    EXPECT_EQ(plat::HeapLiveBlockCount(), before + 2);

    int local = 0;
    // Pointers the heap never gave out, null, and a foreign handle are all refused. A refused free
    // leaves the block live, as the later successful free of zeroed shows.
    EXPECT_FALSE(plat::HeapFree(heap, 0, &local));
    EXPECT_EQ(plat::HeapSize(heap, 0, &local), plat::kHeapSizeUnknown);
    EXPECT_FALSE(plat::HeapFree(heap, 0, nullptr));
    EXPECT_FALSE(plat::HeapFree(&local, 0, zeroed));  // not the process heap
    EXPECT_EQ(plat::HeapAlloc(&local, 0, 8), nullptr);

    EXPECT_TRUE(plat::HeapFree(heap, 0, zeroed));
    EXPECT_FALSE(plat::HeapFree(heap, 0, zeroed));  // a second free is refused
    // Once a block is freed, HeapSize no longer knows the pointer either.
    EXPECT_EQ(plat::HeapSize(heap, 0, zeroed), plat::kHeapSizeUnknown);
    EXPECT_TRUE(plat::HeapFree(heap, 0, empty));
    EXPECT_EQ(plat::HeapLiveBlockCount(), before);
}

TEST(ProcessHeap, AllocatedOnOneThreadFreedOnAnother) {
    const size_t before = plat::HeapLiveBlockCount();
    // With sizes i + 1, each block's size tells which block it is, and no block has size zero.
    std::vector<void*> blocks(4000);
    std::thread maker([&] {
        for (size_t i = 0; i < blocks.size(); ++i) {
            blocks[i] = plat::HeapAlloc(plat::GetProcessHeap(), 0, i + 1);
        }
    });
    maker.join();
    EXPECT_EQ(plat::HeapLiveBlockCount(), before + blocks.size());
    std::vector<std::thread> freers;
    for (size_t part = 0; part < 4; ++part) {
        freers.emplace_back([&, part] {
            // Each of the four threads takes every fourth block, so blocks made on one thread are
            // freed on several others at once.
            for (size_t i = part; i < blocks.size(); i += 4) {
                EXPECT_EQ(plat::HeapSize(plat::GetProcessHeap(), 0, blocks[i]), i + 1);
                EXPECT_TRUE(plat::HeapFree(plat::GetProcessHeap(), 0, blocks[i]));
            }
        });
    }
    for (std::thread& freer : freers) {
        freer.join();
    }
    EXPECT_EQ(plat::HeapLiveBlockCount(), before);
}
