// The memory of a bencode document's values: bump allocation in blocks that
// stay with the document from one parse to the next, so parsing again costs
// no new pages. Values hold nothing outside it, so emptying it ends them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mls/torrent/bencode.h"

class CBEncode::Arena {
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // `alignment` is a power of two of at most 16.
    void* Allocate(size_t bytes, size_t alignment) {
        const size_t skip = (0 - reinterpret_cast<uintptr_t>(m_next)) & (alignment - 1);
        if (m_next != nullptr && skip + bytes <= m_left) {
            void* memory = m_next + skip;
            m_next += skip + bytes;
            m_left -= skip + bytes;
            return memory;
        }
        return AllocateSlow(bytes);
    }
    // Makes every block free again; keeps the ordinary blocks, returns the
    // oversized ones.
    void Reset();

private:
    static constexpr size_t kBlockSize = 64 * 1024;

    void StartBlock(size_t index);
    // A new block, or an allocation of its own for a large request.
    void* AllocateSlow(size_t bytes);

    std::vector<void*> m_blocks;     // ordinary blocks, in the order they are used
    std::vector<void*> m_oversized;  // one allocation each, for long key indexes
    size_t m_current = 0;            // index of the block in use
    char* m_next = nullptr;
    size_t m_left = 0;
};
