// The stand-in bus's blocks: zero-filled heap blocks whose sizes it knows
// (a block's bytes travel to other processes), counted, with freed blocks
// held back for a while so that a second free of one is caught instead of
// freeing a newer block at the same address.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

class BlockAllocator {
public:
    static constexpr uint32_t kMaxBlockBytes = 64u << 20;

    ~BlockAllocator();

    // Null for a size above kMaxBlockBytes or an injected failure.
    void* Alloc(uint32_t size);
    // False (and counted as a bad free) for a block that is not live.
    bool Free(void* block);
    // The size of a live block.
    bool SizeOf(const void* block, uint32_t* size) const;
    void FailNext(int32_t count);

    struct Counts {
        int64_t allocations = 0;
        int64_t frees = 0;
        int64_t liveBlocks = 0;
        int64_t badFrees = 0;
    };
    Counts GetCounts() const;

private:
    static constexpr size_t kHeldBack = 4096;
    static constexpr uint64_t kHeldBackBytes = 64u << 20;

    mutable std::mutex m_mutex;
    std::unordered_map<const void*, uint32_t> m_live;
    std::deque<std::pair<void*, uint32_t>> m_heldBack;
    uint64_t m_heldBackBytes = 0;
    int32_t m_failures = 0;
    Counts m_counts;
};
