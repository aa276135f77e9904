// PID filters. A filter decides, packet by packet, whether a 188-byte
// transport-stream packet belongs to it (a table of 8191 PIDs), and keeps
// what it is given in a byte ring (mode 0), passes it to the pipe output
// (mode 1) or drops it (any other mode).
//
// Threads: the device-read thread writes client filters and the raw filter,
// the pipe-feed thread reads the raw filter and writes the pipe filter, host
// threads read, flush, configure and close client filters. Read, Write,
// Flush, WaitIdle, Configure and destruction run under the filter's lock;
// the flags and the PID table are atomics that other calls change without
// it, so a PID change on a filter being written takes effect from the next
// packet. A client filter's packet write checks the open flag and the PID
// under the lock, so a packet of the configuration before never lands in
// the ring of the next one. A mode-1 write holds the filter's lock while the pipe output takes
// its own (filter first, then pipe output).
#pragma once

#include <atomic>
#include <cstdint>

#include "dtv/ts_packet.h"
#include "ring_storage.h"
#include "utils_mutex.h"

class CDVBTsOutBase;

class CDVBFilterBase {
public:
    CDVBFilterBase() = default;
    virtual ~CDVBFilterBase() = default;
    CDVBFilterBase(const CDVBFilterBase&) = delete;
    CDVBFilterBase& operator=(const CDVBFilterBase&) = delete;

    // Type 0 or 1: a ring of 376,000 bytes; 2 or 3: 7,520,000 bytes (both
    // emptied); other types keep the ring they had. The PID table is cleared,
    // then type 3 passes every PID and the others take `pids`. 0.
    virtual int Configure(int type, int mode, int count, const uint16_t* pids) = 0;
    // Returns once no Read, Write or Flush of this filter is in progress. 0.
    virtual int WaitIdle() = 0;
    // Bytes copied from the ring (0 when empty or `buffer` is null); -1 when
    // not enabled or the mode is not 0.
    virtual int Read(uint8_t* buffer, int length) = 0;
    // Mode 0: `length` when stored; -1 when it does not fit, after emptying
    // the ring. Mode 1: what the pipe output took. -1 when not enabled.
    virtual int Write(const uint8_t* buffer, int length) = 0;
    // Empties the ring when enabled. 0.
    virtual int Flush() = 0;

    int PassAll();
    // Marks each listed PID below 8191; a null list does nothing. 0.
    int AddPids(int count, const uint16_t* pids);
    int ClearPids();

    bool GetMark() const { return m_mark.load(std::memory_order_relaxed); }
    int SetMark() { return SetFlag(m_mark, true); }
    int ClearMark() { return SetFlag(m_mark, false); }
    bool IsOpen() const { return m_open.load(std::memory_order_relaxed); }
    int Open() { return SetFlag(m_open, true); }
    int Close() { return SetFlag(m_open, false); }
    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    int Enable() { return SetFlag(m_enabled, true); }
    int Disable() { return SetFlag(m_enabled, false); }

    bool TestPid(uint16_t pid) const {
        return pid < dtv::kTsPidTableSize && m_pids[pid].load(std::memory_order_relaxed) != 0;
    }
    bool MatchPacket(const uint8_t* packet) const {
        return packet != nullptr && packet[0] == dtv::kTsSyncByte && TestPid(dtv::TsPid(packet));
    }
    int GetType() const { return m_type.load(std::memory_order_relaxed); }
    int GetMode() const { return m_mode.load(std::memory_order_relaxed); }

protected:
    static int SetFlag(std::atomic<bool>& flag, bool value) {
        flag.store(value, std::memory_order_relaxed);
        return 0;
    }

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_mark{false};
    std::atomic<int32_t> m_type{0};
    std::atomic<int32_t> m_mode{0};
    std::atomic<uint8_t> m_pids[dtv::kTsPidTableSize] = {};
};

// The ring filter. Every filter reserves room for the largest ring whatever
// its type, once, when it is made; pages are taken only as bytes arrive.
class CDVBFilterNormal final : public CDVBFilterBase {
public:
    static constexpr int kSmallRing = 376000;   // 2,000 packets: types 0 and 1
    static constexpr int kLargeRing = 7520000;  // 40,000 packets: types 2 and 3
    static constexpr int kPacket = static_cast<int>(dtv::kTsPacketSize);

    // `output` receives the bytes of mode-1 writes (none: they are dropped).
    explicit CDVBFilterNormal(CDVBTsOutBase* output = nullptr);
    ~CDVBFilterNormal() override;

    int Configure(int type, int mode, int count, const uint16_t* pids) override;
    int WaitIdle() override;
    int Read(uint8_t* buffer, int length) override;
    int Write(const uint8_t* buffer, int length) override;
    int Flush() override;

    // A client filter's packet from the device: written as Write does when,
    // checked under the lock, the filter is open and accepts the packet; 0
    // otherwise. A closed filter, or one being configured anew, never
    // stores a packet of its old PIDs.
    int WritePacket(const uint8_t* packet);

    // The pipe's road (lock order: this filter, then `source`, then the
    // pipe output).
    //
    // On the device-read thread, writing to the ring between the two
    // threads: stores, as Write does, those of the whole packets of
    // packets[0, length) that `selector` still accepts when looked at
    // under this filter's lock (they are moved together in place). Stores
    // nothing when a switch has emptied this ring since `switches` was
    // taken (Switches() before the device read): those bytes are older
    // than the switch. The count stored, 0 when none, -1 when not enabled
    // or on overflow.
    int WriteAccepted(uint8_t* packets, int length, const CDVBFilterBase& selector,
                      uint64_t switches);
    // On the pipe-feed thread: under this filter's lock, reads up to
    // `length` bytes of `source` into `scratch` and writes them here (when
    // enabled) in one write. The count read from `source`.
    int ForwardFrom(CDVBFilterNormal& source, uint8_t* scratch, int length);
    // A channel switch: under both locks, this filter takes `pids` in place
    // of its own, both rings are emptied (each when enabled) and the
    // source's switch count moves on. Once it returns, neither ring nor a
    // forward in progress holds a packet chosen by the old PIDs, and no
    // device read begun before it stores into the source.
    void SwitchPids(CDVBFilterNormal& source, int count, const uint16_t* pids);
    // How many switches have emptied this ring.
    uint64_t Switches() const { return m_switches.load(std::memory_order_acquire); }

    // Writes that did not fit and emptied the ring; nothing else reports
    // them. For tests and measurements.
    uint64_t Overflows() const { return m_overflows.load(std::memory_order_relaxed); }
    // Bytes the ring holds now.
    int Stored();

private:
    struct Ring {
        uint8_t* storage = nullptr;
        int32_t capacity = 0;
        int32_t read = 0;
        int32_t write = 0;
    };

    static void RingRead(int count, Ring& ring, uint8_t* destination);
    static int RingWrite(Ring& ring, const uint8_t* source, int count);
    static int Available(const Ring& ring);
    int WriteLocked(const uint8_t* buffer, int length);

    CDVBTsOutBase* const m_output;
    Utils::Mutex m_lock;
    Ring m_ring;  // under m_lock
    std::atomic<uint64_t> m_overflows{0};
    std::atomic<uint64_t> m_switches{0};  // moved under m_lock
    airtuner::RingStorage m_storage;
};
