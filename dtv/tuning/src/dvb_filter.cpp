/*
 * Implements the PID table shared by every filter and the ring filter that stores, forwards or
 * drops accepted packets. The PID table is an array of atomic bytes indexed by PID; PassAll,
 * AddPids and ClearPids set it, and MatchPacket reads it per packet. The ring filter keeps bytes
 * in a circular ring over storage reserved at construction, with offsets guarded by m_lock, and
 * every store goes through WriteLocked, which picks ring, pipe output or drop by mode. On the pipe
 * path, WriteAccepted fills one filter, ForwardFrom drains it into another, and SwitchPids empties
 * both.
 */
#include "dvb_filter.h"

#include <algorithm>
#include <cstring>

#include "dvb_ts_out.h"

int CDVBFilterBase::PassAll() {
    for (auto& entry : m_pids) {
        entry.store(1, std::memory_order_relaxed);
    }
    return 0;
}

int CDVBFilterBase::AddPids(int count, const uint16_t* pids) {
    if (pids == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        // PIDs at or past the table size are skipped, so no entry indexes past the table.
        if (pids[i] < dtv::kTsPidTableSize) {
            m_pids[pids[i]].store(1, std::memory_order_relaxed);
        }
    }
    return 0;
}

int CDVBFilterBase::ClearPids() {
    for (auto& entry : m_pids) {
        entry.store(0, std::memory_order_relaxed);
    }
    return 0;
}

CDVBFilterNormal::CDVBFilterNormal(CDVBTsOutBase* output)
    : m_output(output), m_storage(kLargeRing) {}

CDVBFilterNormal::~CDVBFilterNormal() {
    Utils::Guard guard(m_lock);  // no operation of the filter is left running
}

int CDVBFilterNormal::Configure(int type, int mode, int count, const uint16_t* pids) {
    // All under the lock: a packet write, which checks the PIDs under it,
    // sees either the old configuration with its ring or the new one with
    // the emptied ring, never a mix.
    Utils::Guard guard(m_lock);
    m_type.store(type, std::memory_order_relaxed);
    m_mode.store(mode, std::memory_order_relaxed);
    // Types outside 0 to 3 keep both their ring and its contents, but the PID table is still
    // replaced below. Type 1 gets capacity 376,000 and type 2 gets 7,520,000, both over the same
    // storage.
    if (type >= 0 && type <= 3) {
        m_ring.storage = m_storage.Data();
        // Without reserved storage the capacity is 0, which leaves no room, so every mode-0 write
        // fails.
        m_ring.capacity = m_ring.storage == nullptr ? 0 : (type <= 1 ? kSmallRing : kLargeRing);
        m_ring.read = 0;
        m_ring.write = 0;
    }
    ClearPids();
    if (type == 3) {
        PassAll();
    } else {
        AddPids(count, pids);
    }
    return 0;
}

int CDVBFilterNormal::WaitIdle() {
    Utils::Guard guard(m_lock);
    return 0;
}

int CDVBFilterNormal::Available(const Ring& ring) {
    // Example: capacity 100, read 90 and write 10 give -80, plus 100, so 20 bytes are held.
    const int available = ring.write - ring.read;
    return available < 0 ? available + ring.capacity : available;
}

void CDVBFilterNormal::RingRead(int count, Ring& ring, uint8_t* destination) {
    // The copy splits at the end of storage. Example: capacity 100, read 90 and count 20 take 10
    // bytes from the tail and 10 from the start, and read ends at 10.
    const int first = std::min(count, ring.capacity - ring.read);
    std::memcpy(destination, ring.storage + ring.read, static_cast<size_t>(first));
    if (first < count) {
        std::memcpy(destination + first, ring.storage, static_cast<size_t>(count - first));
    }
    ring.read = (ring.read + count) % ring.capacity;
}

int CDVBFilterNormal::RingWrite(Ring& ring, const uint8_t* source, int count) {
    if (ring.storage == nullptr || source == nullptr) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    const int first = std::min(count, ring.capacity - ring.write);
    std::memcpy(ring.storage + ring.write, source, static_cast<size_t>(first));
    if (first < count) {
        std::memcpy(ring.storage, source + first, static_cast<size_t>(count - first));
    }
    ring.write = (ring.write + count) % ring.capacity;
    return count;
}

int CDVBFilterNormal::Read(uint8_t* buffer, int length) {
    if (!IsEnabled()) {
        return -1;
    }
    Utils::Guard guard(m_lock);
    // Modes other than 0 keep nothing in the ring, so there is nothing to read.
    if (GetMode() != 0) {
        return -1;
    }
    if (buffer == nullptr) {
        return 0;
    }
    int copied = 0;
    int remaining = length;
    // Available counts bytes on both sides of the wrap, so one pass copies the lesser of the bytes
    // held and length.
    while (remaining > 0 && m_ring.read != m_ring.write) {
        const int count = std::min(Available(m_ring), remaining);
        RingRead(count, m_ring, buffer + copied);
        copied += count;
        remaining -= count;
    }
    return copied;
}

int CDVBFilterNormal::Write(const uint8_t* buffer, int length) {
    // A negative length is refused before the lock is taken.
    if (!IsEnabled() || length < 0) {
        return -1;
    }
    Utils::Guard guard(m_lock);
    return WriteLocked(buffer, length);
}

int CDVBFilterNormal::WritePacket(const uint8_t* packet) {
    if (!IsEnabled()) {
        return -1;
    }
    Utils::Guard guard(m_lock);
    // A closed filter or a packet of another PID yields 0, not -1, so a packet meant for another
    // filter is not an error.
    if (!IsOpen() || !MatchPacket(packet)) {
        return 0;
    }
    return WriteLocked(packet, static_cast<int>(dtv::kTsPacketSize));
}

int CDVBFilterNormal::WriteAccepted(uint8_t* packets, int length, const CDVBFilterBase& selector,
                                    uint64_t switches) {
    if (!IsEnabled() || length < 0) {
        return -1;
    }
    Utils::Guard guard(m_lock);
    if (m_switches.load(std::memory_order_relaxed) != switches) {
        return 0;
    }
    // The selector's PIDs change under this lock (SwitchPids): a packet it
    // accepted before a switch is looked at again here.
    int kept = 0;
    // Bytes short of a whole packet at the end are ignored. Example: length 400 looks at the
    // packets at 0 and 188, and the last 24 bytes are left out. Accepted packets are compacted to
    // the front, so the caller's buffer changes.
    for (int at = 0; at + kPacket <= length; at += kPacket) {
        if (selector.MatchPacket(packets + at)) {
            if (kept != at) {
                std::memmove(packets + kept, packets + at, kPacket);
            }
            kept += kPacket;
        }
    }
    return kept == 0 ? 0 : WriteLocked(packets, kept);
}

int CDVBFilterNormal::ForwardFrom(CDVBFilterNormal& source, uint8_t* scratch, int length) {
    Utils::Guard guard(m_lock);
    // source.Read takes the source's lock while this one is held, the same order SwitchPids uses.
    // Bytes read here are lost when this filter is disabled.
    const int n = source.Read(scratch, length);
    if (n > 0 && IsEnabled()) {
        WriteLocked(scratch, n);
    }
    return n;
}

void CDVBFilterNormal::SwitchPids(CDVBFilterNormal& source, int count, const uint16_t* pids) {
    Utils::Guard guard(m_lock);
    Utils::Guard sourceGuard(source.m_lock);
    ClearPids();
    AddPids(count, pids);
    if (IsEnabled()) {
        m_ring.read = m_ring.write;
    }
    if (source.IsEnabled()) {
        source.m_ring.read = source.m_ring.write;
    }
    // This release increment pairs with the acquire load in Switches.
    source.m_switches.fetch_add(1, std::memory_order_release);
}

int CDVBFilterNormal::WriteLocked(const uint8_t* buffer, int length) {
    const int mode = GetMode();
    if (mode == 1) {
        return m_output != nullptr ? m_output->Write(buffer, length) : 0;
    }
    if (mode != 0) {
        return 0;  // dropped
    }
    // Example: capacity 100, read 10 and write 90 give -80, plus 100, minus 1, so 19 bytes are
    // free. When read equals write, the free space is capacity minus 1, which keeps a full ring
    // apart from an empty one.
    int space = m_ring.read - m_ring.write;
    if (space <= 0) {
        space += m_ring.capacity;
    }
    space -= 1;  // the last byte is never filled
    if (length > space) {
        // A write that does not fit is not split: the whole ring is discarded and the overflow
        // counted, and none of this write is stored.
        m_ring.read = m_ring.write;
        m_overflows.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    return RingWrite(m_ring, buffer, length);
}

int CDVBFilterNormal::Flush() {
    // The enabled check comes before the lock; a disabled filter keeps its bytes.
    if (IsEnabled()) {
        Utils::Guard guard(m_lock);
        m_ring.read = m_ring.write;
    }
    return 0;
}

int CDVBFilterNormal::Stored() {
    Utils::Guard guard(m_lock);
    return Available(m_ring);
}
