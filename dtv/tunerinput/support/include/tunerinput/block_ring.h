// The locked ring over a memory block that CShareBuffer (share_buffer.h) and
// CShareBuffer64 (share_buffer64.h) are: one algorithm, two header layouts.
//
// The ring never refuses a write: when the reader falls behind, the newest
// bytes overwrite the oldest and the read position jumps to the oldest byte
// that survives. Positions run from 0 to the capacity inclusive; a position
// equal to the capacity and a position 0 are the same point, and an
// operation from there continues at offset 0.
//
// The ring holds its lock (owned) and a block (not owned): the owner makes
// both, hands them over with SetLock and SetBlock, and frees the block after
// the ring has stopped being used. Every operation holds the lock from its
// first look at the header to its last change; without a lock or a block an
// operation does nothing (0, or false).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/critical_section.h"
#include "tunerinput/ring_state.h"

// Frees a block made by MakeShareBlock or MakeShareBlock64.
struct ShareBlockFree {
    void operator()(void* block) const;
};

// `Header` has the fields capacity, readPos, writePos and full, and the
// data area follows it directly. With `kReportsSeek`, a seek writes its
// outcome to the debug-output channel.
template <typename Header, bool kReportsSeek>
class BlockRing {
public:
    BlockRing() = default;
    ~BlockRing() = default;  // deletes the lock; the block is left alone
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    void SetLock(std::unique_ptr<plat::CriticalSection> lock);
    void SetBlock(Header* block);

    // Appends n bytes, overwriting the oldest when they do not fit; a write
    // longer than the capacity keeps its last capacity bytes. Returns n.
    uint32_t Write(const uint8_t* src, uint32_t n);
    // Copies up to n buffered bytes, oldest first; returns how many.
    uint32_t Read(uint8_t* dst, uint32_t n);
    // Moves the read position to a share (0-100) of the buffered data: 0 to
    // 2 rewind to the oldest byte; the position is cut to a packet boundary.
    bool SeekPercent(uint32_t percent);
    // Empties the ring.
    void Reset();

    // The header and the wrap flag, read under the lock.
    RingState GetState() const;
    // How many bytes a read could take now.
    uint64_t Buffered() const;

private:
    std::unique_ptr<plat::CriticalSection> m_pLock;
    // Set when a write that fitted wrapped past the end of the data area;
    // read only by SeekPercent.
    bool m_bRunOnce = false;
    Header* m_pBlock = nullptr;
};
