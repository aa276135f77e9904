// CShareBuffer64: the ring of CShareBuffer (block_ring.h) over a memory
// block with 64-bit sizes and positions: the same operations and rules, and
// a seek that reports the new position on the debug-output channel. Nothing
// in the plug-in's streaming path uses it.
#pragma once

#include <cstdint>
#include <memory>

#include "tunerinput/block_ring.h"

// The block: a 28-byte header, then the data area of `capacity` bytes.
#pragma pack(push, 4)
struct ShareBlock64 {
    uint64_t capacity;  // offset 0
    uint64_t readPos;   // offset 8
    uint64_t writePos;  // offset 16
    uint32_t full;      // offset 24; non-zero: equal positions mean full
};
#pragma pack(pop)
static_assert(sizeof(ShareBlock64) == 28);

using ShareBlock64Ptr = std::unique_ptr<ShareBlock64, ShareBlockFree>;

// A new, empty block of `capacity` data bytes; null when the memory cannot
// be had.
ShareBlock64Ptr MakeShareBlock64(uint64_t capacity);

extern template class BlockRing<ShareBlock64, true>;

class CShareBuffer64 : public BlockRing<ShareBlock64, true> {};
