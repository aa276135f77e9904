// The one ring algorithm of the plug-in's three stores (CShareBuffer,
// CShareBuffer64, CShareFile64), over a storage policy:
//
//   struct Store {
//       using Pos = uint32_t or uint64_t;
//       bool Ready() const;             // data can be copied now
//       Pos Capacity() const; Pos ReadPos() const; Pos WritePos() const;
//       bool Full() const;
//       void Commit(Pos readPos, Pos writePos, bool full);
//       bool CopyIn(Pos offset, const uint8_t* src, Pos n);   // n may be 0
//       bool CopyOut(Pos offset, uint8_t* dst, Pos n);
//   };
//
// The caller holds the store's lock. Copies come first and the header is
// committed only when they all succeeded, so a store whose copy fails (a
// file) keeps its positions.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tunerinput/ring_state.h"

namespace tunerinput_detail {

inline constexpr uint32_t kRingPacketSize = 188;

// A position equal to the capacity and a position 0 are the same point.
template <typename Pos>
bool SamePoint(Pos a, Pos b, Pos capacity) {
    return a == b || (a == 0 && b == capacity) || (a == capacity && b == 0);
}

template <typename Store>
typename Store::Pos Buffered(const Store& s) {
    const auto capacity = s.Capacity();
    const auto read = s.ReadPos();
    const auto write = s.WritePos();
    if (SamePoint(read, write, capacity)) {
        return s.Full() ? capacity : 0;
    }
    return read < write ? write - read : capacity - (read - write);
}

// Copies n bytes to `at`, continuing at offset 0 when fewer than n remain
// before the end. `after` is the position after the last byte.
template <typename Store>
bool PlaceWrapped(Store& s, typename Store::Pos at, const uint8_t* src, typename Store::Pos n,
                  typename Store::Pos* after, bool* wrapped) {
    const auto room = s.Capacity() - at;
    *wrapped = room < n;
    if (*wrapped) {
        if (!s.CopyIn(at, src, room) || !s.CopyIn(0, src + room, n - room)) {
            return false;
        }
        *after = n - room;
        return true;
    }
    if (!s.CopyIn(at, src, n)) {
        return false;
    }
    *after = at + n;
    return true;
}

template <typename Store>
uint32_t RingWrite(Store& s, bool& runOnce, const uint8_t* src, uint32_t count) {
    using Pos = typename Store::Pos;
    if (!s.Ready()) {
        return 0;
    }
    const Pos capacity = s.Capacity();
    const Pos n = count;
    const Pos freeSpace = capacity - Buffered(s);
    Pos read = s.ReadPos();
    Pos write = s.WritePos();
    bool full = s.Full();
    bool wrapped = false;
    if (freeSpace >= n) {
        if (!PlaceWrapped(s, write, src, n, &write, &wrapped)) {
            return 0;
        }
        // Filling the free space exactly makes the meeting positions mean full.
        full = full || freeSpace == n;
        runOnce = runOnce || wrapped;
    } else {
        // Overflow: the newest bytes replace the oldest, and the oldest
        // survivor is the one just after the newest.
        full = true;
        if (n > capacity) {
            if (!s.CopyIn(0, src + (n - capacity), capacity)) {
                return 0;
            }
            write = 0;
        } else if (!PlaceWrapped(s, write, src, n, &write, &wrapped)) {
            return 0;
        }
        read = write;
    }
    s.Commit(read, write, full);
    return count;
}

template <typename Store>
uint32_t RingRead(Store& s, uint8_t* dst, uint32_t count) {
    using Pos = typename Store::Pos;
    if (!s.Ready()) {
        return 0;
    }
    const Pos capacity = s.Capacity();
    const Pos n = std::min<Pos>(count, Buffered(s));
    // Nothing taken leaves everything as it was, a full buffer included.
    if (n == 0) {
        return 0;
    }
    Pos read = s.ReadPos();
    const Pos room = capacity - read;
    if (room < n) {
        if (!s.CopyOut(read, dst, room) || !s.CopyOut(0, dst + room, n - room)) {
            return 0;
        }
        read = n - room;
    } else {
        if (!s.CopyOut(read, dst, n)) {
            return 0;
        }
        read += n;
    }
    // Meeting positions of a full buffer stop meaning full once bytes left.
    const bool full = s.Full() && !SamePoint(s.ReadPos(), s.WritePos(), capacity);
    s.Commit(read, s.WritePos(), full);
    return static_cast<uint32_t>(n);
}

template <typename Store>
void RingSeekPercent(Store& s, bool runOnce, uint32_t percent) {
    using Pos = typename Store::Pos;
    // A share beyond the whole would put the read position outside the data.
    percent = std::min<uint32_t>(percent, 100);
    const Pos capacity = s.Capacity();
    const Pos write = s.WritePos();
    Pos read = s.ReadPos();
    bool full = s.Full();
    if (percent <= 2) {
        // Rewind to the oldest byte.
        if (SamePoint(read, write, capacity)) {
            full = true;  // an empty buffer counts as a full one read to its end
        } else if (read < write) {
            if (runOnce) {
                read = write;
                full = true;
            } else {
                read = 0;
                full = false;
            }
        } else {
            read = write;
            full = true;
        }
    } else {
        // Widened so that capacity x percent cannot overflow.
        if (runOnce) {
            const Pos share = static_cast<Pos>(uint64_t{capacity} * percent / 100);
            read = share < capacity - write ? write + share : share - (capacity - write);
        } else {
            read = static_cast<Pos>(uint64_t{write} * percent / 100);
        }
        full = false;
    }
    read -= read % kRingPacketSize;
    s.Commit(read, write, full);
}

template <typename Store>
void RingReset(Store& s, bool& runOnce) {
    s.Commit(0, 0, false);
    runOnce = false;
}

template <typename Store>
RingState RingStateOf(const Store& s, bool runOnce) {
    return RingState{s.Capacity(), s.ReadPos(), s.WritePos(), s.Full(), runOnce};
}

// A store over a header followed directly by its data area in memory.
template <typename Header>
class BlockStore {
public:
    using Pos = decltype(Header::capacity);

    explicit BlockStore(Header* header) : header_(header) {}

    bool Ready() const { return true; }
    Pos Capacity() const { return header_->capacity; }
    Pos ReadPos() const { return header_->readPos; }
    Pos WritePos() const { return header_->writePos; }
    bool Full() const { return header_->full != 0; }
    void Commit(Pos readPos, Pos writePos, bool full) {
        header_->readPos = readPos;
        header_->writePos = writePos;
        header_->full = full ? 1 : 0;
    }
    bool CopyIn(Pos offset, const uint8_t* src, Pos n) {
        std::copy_n(src, n, Data() + offset);
        return true;
    }
    bool CopyOut(Pos offset, uint8_t* dst, Pos n) {
        std::copy_n(Data() + offset, n, dst);
        return true;
    }

private:
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(header_) + sizeof(Header); }

    Header* header_;
};

}  // namespace tunerinput_detail
