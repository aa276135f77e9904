// The two halves of the data road, as the library's threads run them and as
// tests, the fuzz target and the benchmarks call them directly.
//
// Device read: each read of up to 64 KiB from the device lands in one
// buffer after the partial packet the previous read left; every whole
// 188-byte packet found there is offered, in place, to the open client
// filters, and the clear packets that the open pipe filter accepts are
// gathered and written, in one write, to the ring between the two threads
// (the raw filter). A packet is what a receiver finds that steps byte by
// byte to the next 0x47 and takes 188 bytes from there, so the packets do
// not depend on where the device's reads happen to end. A read that a
// channel switch overtakes (CDVBFilterNormal::SwitchPids between the read
// and its store) stores nothing in the raw filter, and the partial packet
// a read before a switch left is dropped.
//
// Pipe feed: moves everything the ring holds, up to 64 KiB at a time, to
// the pipe filter in one write, which the pipe filter hands to the pipe.
//
// Neither allocates: the buffers are part of the objects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dtv/ts_packet.h"

class CDVBDeviceBase;
class CDVBFilterNormal;

namespace airtuner {

// The largest whole number of packets in 64 KiB: 348 packets, 65,424 bytes.
inline constexpr int kReadSize = 65536 / dtv::kTsPacketSize * dtv::kTsPacketSize;
inline constexpr int kClientFilterCount = 32;

using ClientFilterTable = std::array<CDVBFilterNormal*, kClientFilterCount>;

// Where a device read's packets go: the client filters (by index), and the
// pipe's packets through the ring between the threads (`raw`, fed only
// when both it and `pipe` are given).
struct PacketTargets {
    const ClientFilterTable& clients;
    CDVBFilterNormal* raw = nullptr;
    CDVBFilterNormal* pipe = nullptr;
};

class DeviceReader {
public:
    // Reads once from `device` and dispatches what it returned. The device's
    // count: positive, 0 (nothing waited) or negative (no data source).
    int Step(CDVBDeviceBase& device, const PacketTargets& targets);
    // As Step, with bytes at hand in place of a device read (at most
    // kReadSize at a time).
    void Feed(const uint8_t* data, size_t n, const PacketTargets& targets);

private:
    static uint64_t RawSwitches(const PacketTargets& targets);
    // `switches`: the raw filter's switch count taken before the bytes
    // were read (CDVBFilterNormal::WriteAccepted).
    void Dispatch(size_t n, const PacketTargets& targets, uint64_t switches);
    // Offers every whole packet of m_buffer[0, n) to the targets. Returns
    // where the unfinished rest begins: the first sync byte after the last
    // whole packet, or n when there is none.
    size_t DispatchPackets(size_t n, const PacketTargets& targets, uint64_t switches);

    std::array<uint8_t, dtv::kTsPacketSize - 1 + kReadSize> m_buffer;
    size_t m_tail = 0;            // bytes of a partial packet at the front of m_buffer
    uint64_t m_tailSwitches = 0;  // the raw filter's switch count when it was read
    std::array<uint8_t, kReadSize> m_pipeBatch;
};

class PipeFeeder {
public:
    // Moves what `raw` holds (up to kReadSize) to `pipe` in one write. The
    // raw filter's count.
    int Step(CDVBFilterNormal& raw, CDVBFilterNormal& pipe);

private:
    std::array<uint8_t, kReadSize> m_read;
};

}  // namespace airtuner
