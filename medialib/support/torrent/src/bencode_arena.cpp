/*
 * Manages the arena's blocks. Reset frees only the oversized allocations and rewinds, so the next
 * slow allocation restarts at block 0 and StartBlock reuses kept blocks before allocating new
 * ones. The destructor frees them all.
 */
#include "bencode_arena.h"

#include <new>

CBEncode::Arena::~Arena() {
    Reset();
    for (void* block : m_blocks) {
        ::operator delete(block);
    }
}

void CBEncode::Arena::Reset() {
    for (void* block : m_oversized) {
        ::operator delete(block);
    }
    m_oversized.clear();
    m_current = 0;
    m_next = nullptr;
    m_left = 0;
}

void CBEncode::Arena::StartBlock(size_t index) {
    if (index == m_blocks.size()) {
        m_blocks.push_back(::operator new(kBlockSize));
    }
    m_current = index;
    m_next = static_cast<char*>(m_blocks[index]);
    m_left = kBlockSize;
}

void* CBEncode::Arena::AllocateSlow(size_t bytes) {
    // Requests over a quarter block, 16 KiB, get their own allocation rather than abandoning most
    // of a block.
    if (bytes > kBlockSize / 4) {
        m_oversized.push_back(::operator new(bytes));
        return m_oversized.back();
    }
    StartBlock(m_next == nullptr ? 0 : m_current + 1);
    void* memory = m_next;  // blocks are aligned for any value
    m_next += bytes;
    m_left -= bytes;
    return memory;
}
