/*
 * Hands out zero-filled blocks under one mutex and records each live block's size in m_live. Free
 * moves a block to a held-back queue instead of releasing it, so its address cannot be reused
 * while it waits there. A second free of that block then misses m_live and counts as bad.
 */
#include "block_allocator.h"

#include <cstdlib>

BlockAllocator::~BlockAllocator() {
    for (const auto& held : m_heldBack) {
        std::free(held.first);
    }
    // Live blocks stay: a caller may still hold one after the bus is gone.
}

void* BlockAllocator::Alloc(uint32_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The size check comes first, so an oversized request does not use up an injected failure.
    if (size > kMaxBlockBytes) {
        return nullptr;
    }
    if (m_failures > 0) {
        --m_failures;
        return nullptr;
    }
    // A zero size still gets one byte so the block has an address of its own. Its recorded size
    // stays 0.
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block != nullptr) {
        m_live.emplace(block, size);
        ++m_counts.allocations;
        ++m_counts.liveBlocks;
    }
    return block;
}

bool BlockAllocator::Free(void* block) {
    if (block == nullptr) {
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_live.find(block);
    if (it == m_live.end()) {
        ++m_counts.badFrees;
        return false;
    }
    m_heldBack.emplace_back(block, it->second);
    m_heldBackBytes += it->second;
    m_live.erase(it);
    ++m_counts.frees;
    --m_counts.liveBlocks;
    // The oldest blocks are released once the queue holds over 4096 blocks or 64 MiB. A single
    // block of exactly 64 MiB still stays.
    while (m_heldBack.size() > kHeldBack || m_heldBackBytes > kHeldBackBytes) {
        std::free(m_heldBack.front().first);
        m_heldBackBytes -= m_heldBack.front().second;
        m_heldBack.pop_front();
    }
    return true;
}

bool BlockAllocator::SizeOf(const void* block, uint32_t* size) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_live.find(block);
    if (it == m_live.end()) {
        return false;
    }
    *size = it->second;
    return true;
}

void BlockAllocator::FailNext(int32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any pending count rather than adding to it.
    m_failures = count < 0 ? 0 : count;
}

BlockAllocator::Counts BlockAllocator::GetCounts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}
