// The memory rings: the ring algorithm over a block, under the ring's lock.
#include "tunerinput/block_ring.h"

#include "ring_algorithm.h"
#include "seek_report.h"
#include "tunerinput/share_buffer.h"
#include "tunerinput/share_buffer64.h"

using tunerinput_detail::BlockStore;

template <typename Header, bool kReportsSeek>
void BlockRing<Header, kReportsSeek>::SetLock(std::unique_ptr<plat::CriticalSection> lock) {
    // Takes ownership of the lock. No lock is held while the pointer is replaced.
    m_pLock = std::move(lock);
}

template <typename Header, bool kReportsSeek>
void BlockRing<Header, kReportsSeek>::SetBlock(Header* block) {
    // The ring keeps only the pointer. The capture device, which owns the block, keeps it alive.
    plat::CriticalSectionLock lock(m_pLock.get());
    m_pBlock = block;
}

template <typename Header, bool kReportsSeek>
uint32_t BlockRing<Header, kReportsSeek>::Write(const uint8_t* src, uint32_t n) {
    plat::CriticalSectionLock lock(m_pLock.get());
    // With no lock set, or no block, nothing is written and the ring is left as it was.
    if (!lock.IsHeld() || m_pBlock == nullptr) {
        return 0;
    }
    BlockStore<Header> store(m_pBlock);
    // BlockStore adapts either header width to the one shared ring algorithm.
    return tunerinput_detail::RingWrite(store, m_bRunOnce, src, n);
}

template <typename Header, bool kReportsSeek>
uint32_t BlockRing<Header, kReportsSeek>::Read(uint8_t* dst, uint32_t n) {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld() || m_pBlock == nullptr) {
        return 0;
    }
    BlockStore<Header> store(m_pBlock);
    return tunerinput_detail::RingRead(store, dst, n);
}

template <typename Header, bool kReportsSeek>
bool BlockRing<Header, kReportsSeek>::SeekPercent(uint32_t percent) {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld() || m_pBlock == nullptr) {
        return false;
    }
    BlockStore<Header> store(m_pBlock);
    tunerinput_detail::RingSeekPercent(store, m_bRunOnce, percent);
    // Only the 64-bit ring reports, and it reports the state after the seek has moved the
    // positions.
    if constexpr (kReportsSeek) {
        tunerinput_detail::ReportSeek(tunerinput_detail::RingStateOf(store, m_bRunOnce), percent);
    }
    return true;
}

template <typename Header, bool kReportsSeek>
void BlockRing<Header, kReportsSeek>::Reset() {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld() || m_pBlock == nullptr) {
        return;
    }
    BlockStore<Header> store(m_pBlock);
    tunerinput_detail::RingReset(store, m_bRunOnce);
}

template <typename Header, bool kReportsSeek>
RingState BlockRing<Header, kReportsSeek>::GetState() const {
    plat::CriticalSectionLock lock(m_pLock.get());
    // Unlike the other operations, a missing lock does not stop this one. Only a missing block
    // gives the all-zero state.
    if (m_pBlock == nullptr) {
        return {};
    }
    return tunerinput_detail::RingStateOf(BlockStore<Header>(m_pBlock), m_bRunOnce);
}

template <typename Header, bool kReportsSeek>
uint64_t BlockRing<Header, kReportsSeek>::Buffered() const {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld() || m_pBlock == nullptr) {
        return 0;
    }
    return tunerinput_detail::Buffered(BlockStore<Header>(m_pBlock));
}

// These explicit instantiations match the extern declarations in the two headers, so these are the
// only two rings the template provides.
template class BlockRing<ShareBlock, false>;
template class BlockRing<ShareBlock64, true>;
