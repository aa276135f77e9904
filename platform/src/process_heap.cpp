// The process heap: malloc'd blocks recorded in a table split into shards by
// address, so threads allocating and freeing at once rarely meet on a lock.
#include "platform/process_heap.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

constexpr size_t kShards = 16;

struct Shard {
    std::mutex mutex;
    // Maps each live block to the byte count asked for, which HeapSize reports; that is 0 for a
    // zero-byte request.
    std::unordered_map<const void*, size_t> blocks;
};

struct Heap {
    std::array<Shard, kShards> shards;
    std::atomic<size_t> live{0};

    Shard& ShardOf(const void* block) {
        const auto address = reinterpret_cast<uintptr_t>(block);
        // Dropping the low four bits spreads neighbouring blocks over the shards: address 0x1230
        // gives 0x123 % 16, which is shard 3.
        return shards[(address >> 4) % kShards];
    }
};

Heap& TheHeap() {
    static Heap* heap = new Heap;  // never destroyed: blocks may be freed at exit
    return *heap;
}

bool IsProcessHeap(HeapHandle heap) {
    return heap == &TheHeap();
}

}  // namespace

HeapHandle GetProcessHeap() {
    return &TheHeap();
}

void* HeapAlloc(HeapHandle heap, uint32_t flags, size_t bytes) {
    // Only the handle from GetProcessHeap is accepted; any other handle gives nullptr.
    if (!IsProcessHeap(heap)) {
        return nullptr;
    }
    // A zero-byte request still allocates one byte, so each call returns a distinct pointer that
    // can be recorded and freed.
    void* block = (flags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(bytes == 0 ? 1 : bytes, 1)
                                                  : std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        return nullptr;
    }
    Heap& h = TheHeap();
    Shard& shard = h.ShardOf(block);
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.blocks.emplace(block, bytes);
    }
    h.live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

BOOL HeapFree(HeapHandle heap, uint32_t, void* block) {
    if (block == nullptr || !IsProcessHeap(heap)) {
        return FALSE;
    }
    Heap& h = TheHeap();
    Shard& shard = h.ShardOf(block);
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        // A pointer that isn't recorded, such as one already freed, gives FALSE and never reaches
        // free.
        if (shard.blocks.erase(block) == 0) {
            return FALSE;
        }
    }
    // The count changes only after the table entry is added or erased, so HeapLiveBlockCount may
    // briefly lag the table.
    h.live.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
    return TRUE;
}

size_t HeapSize(HeapHandle heap, uint32_t, const void* block) {
    if (block == nullptr || !IsProcessHeap(heap)) {
        return kHeapSizeUnknown;
    }
    Shard& shard = TheHeap().ShardOf(block);
    // The lookup holds the shard lock, so a concurrent HeapFree can't erase the entry while it is
    // being read.
    std::lock_guard<std::mutex> lock(shard.mutex);
    const auto it = shard.blocks.find(block);
    return it == shard.blocks.end() ? kHeapSizeUnknown : it->second;
}

size_t HeapLiveBlockCount() {
    return TheHeap().live.load(std::memory_order_relaxed);
}

}  // namespace plat
