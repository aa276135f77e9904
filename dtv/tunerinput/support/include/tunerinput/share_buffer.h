// CShareBuffer: the plug-in's transport-stream buffer, one locked ring
// (block_ring.h) between the capture graph's streaming thread, which writes
// whole 188-byte packets, and the tuning library's reader, which takes up to
// 3,760 bytes at a time; the input module drains it. The capture device owns
// the block and hands the buffer its lock.
#pragma once

#include <cstdint>
#include <memory>

#include "tunerinput/block_ring.h"

// The block: a 16-byte header of four little-endian 32-bit fields, then the
// data area of `capacity` bytes.
struct ShareBlock {
    uint32_t capacity;  // size of the data area; fixed when the block is made
    uint32_t readPos;   // offset of the next byte to read
    uint32_t writePos;  // offset of the next byte to write
    uint32_t full;      // non-zero: equal positions mean full, else empty

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(ShareBlock) == 16);

// The plug-in's buffer: 79,689 packets, allocated as one block of 16 header
// bytes, the data area and 3 spare bytes (14,981,551 bytes).
inline constexpr uint32_t kTsPacketSize = 188;
inline constexpr uint32_t kTsBufferCapacity = 79'689 * kTsPacketSize;  // 14,981,532
inline constexpr uint32_t kShareBlockSpareBytes = 3;
inline constexpr uint32_t kTsBufferBlockBytes =
    sizeof(ShareBlock) + kTsBufferCapacity + kShareBlockSpareBytes;
static_assert(kTsBufferBlockBytes == 14'981'551);

using ShareBlockPtr = std::unique_ptr<ShareBlock, ShareBlockFree>;

// A new block of `capacity` data bytes (plus the spare bytes), empty: both
// positions 0, not full. The data area is zero and is not touched until it
// is written, so an idle buffer costs address space, not memory. Null when
// the memory cannot be had.
ShareBlockPtr MakeShareBlock(uint32_t capacity);

extern template class BlockRing<ShareBlock, false>;

class CShareBuffer : public BlockRing<ShareBlock, false> {};
