// The two halves of the data road, as the library's threads run them and as
// tests, the fuzz target and the benchmarks call them directly.
//
// Device read: each read of up to 3,760 bytes from the device lands in one
// buffer after the partial packet the previous read left; every whole
// 188-byte packet found there is offered, in place, to the open client
// filters, and the runs of whole packets go to the raw filter. A packet is
// what a receiver finds that steps byte by byte to the next 0x47 and takes
// 188 bytes from there, so the packets do not depend on where the device's
// reads happen to end.
//
// Pipe feed: reads of up to 3,760 bytes from the raw filter (always whole
// packets); the clear packets that the pipe filter accepts are gathered in a
// batch of at most 19 packets, which goes to the pipe filter when it is full
// or when the raw filter has nothing more at the moment.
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

inline constexpr int kReadSize = 3760;                                         // 20 packets
inline constexpr int kBatchLimit = 19 * static_cast<int>(dtv::kTsPacketSize);  // 3,572 bytes
inline constexpr int kClientFilterCount = 32;

using ClientFilterTable = std::array<CDVBFilterNormal*, kClientFilterCount>;

// Offers every whole packet of buffer[0, n) to the open client filters of
// `clients` (in index order) and writes the runs of whole packets to `raw`
// (when given). Returns where the unfinished rest begins: the first sync
// byte after the last whole packet, or n when there is none.
size_t DispatchToClients(const uint8_t* buffer, size_t n, const ClientFilterTable& clients,
                         CDVBFilterNormal* raw);

class DeviceReader {
public:
    // Reads once from `device` and dispatches what it returned. The device's
    // count: positive, 0 (nothing waited) or negative (no data source).
    int Step(CDVBDeviceBase& device, const ClientFilterTable& clients, CDVBFilterNormal* raw);
    // As Step, with bytes at hand in place of a device read (at most
    // kReadSize at a time).
    void Feed(const uint8_t* data, size_t n, const ClientFilterTable& clients,
              CDVBFilterNormal* raw);

private:
    void Dispatch(size_t n, const ClientFilterTable& clients, CDVBFilterNormal* raw);

    std::array<uint8_t, dtv::kTsPacketSize - 1 + kReadSize> m_buffer;
    size_t m_tail = 0;  // bytes of a partial packet at the front of m_buffer
};

class PipeCollector {
public:
    // Reads once from `raw` and gathers the pipe's packets; writes the batch
    // when it is full, and also when the raw filter had nothing. The raw
    // filter's count.
    int Step(CDVBFilterNormal& raw, CDVBFilterNormal& pipe);
    // Gathers the clear packets that `pipe` accepts from buffer[0, n).
    void CollectPipePackets(const uint8_t* buffer, size_t n, CDVBFilterNormal& pipe);
    // Writes what the batch holds (nothing when empty).
    void Flush(CDVBFilterNormal& pipe);

private:
    std::array<uint8_t, kReadSize> m_read;
    std::array<uint8_t, kReadSize> m_batch;
    int m_batchSize = 0;
};

}  // namespace airtuner
