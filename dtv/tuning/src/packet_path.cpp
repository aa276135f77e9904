#include "packet_path.h"

#include <cstring>

#include "dvb_device.h"
#include "dvb_filter.h"

namespace airtuner {

using dtv::kTsPacketSize;
using dtv::kTsSyncByte;

size_t DeviceReader::DispatchPackets(size_t n, const PacketTargets& targets, uint64_t switches) {
    const uint8_t* buffer = m_buffer.data();
    // The filters open at the start of this read; each write checks again.
    std::array<CDVBFilterNormal*, kClientFilterCount> open;
    size_t openCount = 0;
    for (CDVBFilterNormal* filter : targets.clients) {
        if (filter != nullptr && filter->IsOpen()) {
            open[openCount++] = filter;
        }
    }
    CDVBFilterNormal* const pipe =
        targets.raw != nullptr && targets.pipe != nullptr && targets.pipe->IsOpen() ? targets.pipe
                                                                                    : nullptr;
    size_t batch = 0;
    size_t pos = 0;
    while (pos + kTsPacketSize <= n) {
        if (buffer[pos] != kTsSyncByte) {
            ++pos;
            continue;
        }
        const uint8_t* packet = buffer + pos;
        for (size_t i = 0; i < openCount; ++i) {
            // The unlocked look skips the lock for the packets of other
            // PIDs; the write looks again under it.
            if (open[i]->MatchPacket(packet)) {
                open[i]->WritePacket(packet);
            }
        }
        if (pipe != nullptr && !dtv::TsIsScrambled(packet) && pipe->MatchPacket(packet)) {
            std::memcpy(m_pipeBatch.data() + batch, packet, kTsPacketSize);
            batch += kTsPacketSize;
        }
        pos += kTsPacketSize;
    }
    if (batch > 0) {
        targets.raw->WriteAccepted(m_pipeBatch.data(), static_cast<int>(batch), *pipe, switches);
    }
    const void* sync = std::memchr(buffer + pos, kTsSyncByte, n - pos);
    return sync == nullptr ? n : static_cast<size_t>(static_cast<const uint8_t*>(sync) - buffer);
}

uint64_t DeviceReader::RawSwitches(const PacketTargets& targets) {
    return targets.raw != nullptr ? targets.raw->Switches() : 0;
}

void DeviceReader::Dispatch(size_t n, const PacketTargets& targets, uint64_t switches) {
    const size_t total = m_tail + n;
    const size_t used = DispatchPackets(total, targets, switches);
    m_tail = total - used;  // less than one packet, starting with a sync byte
    std::memmove(m_buffer.data(), m_buffer.data() + used, m_tail);
}

int DeviceReader::Step(CDVBDeviceBase& device, const PacketTargets& targets) {
    // Taken before the read: a switch that comes while the bytes are on
    // their way makes them stale.
    const uint64_t switches = RawSwitches(targets);
    if (switches != m_tailSwitches) {
        m_tail = 0;  // the rest of its packet was dropped with the switch
        m_tailSwitches = switches;
    }
    const int n = device.Read(m_buffer.data() + m_tail, kReadSize);
    if (n > 0) {
        Dispatch(static_cast<size_t>(n), targets, switches);
    }
    return n;
}

void DeviceReader::Feed(const uint8_t* data, size_t n, const PacketTargets& targets) {
    while (n > 0) {
        const size_t chunk = n < static_cast<size_t>(kReadSize) ? n : kReadSize;
        std::memcpy(m_buffer.data() + m_tail, data, chunk);
        Dispatch(chunk, targets, RawSwitches(targets));
        data += chunk;
        n -= chunk;
    }
}

int PipeFeeder::Step(CDVBFilterNormal& raw, CDVBFilterNormal& pipe) {
    return pipe.ForwardFrom(raw, m_read.data(), kReadSize);
}

}  // namespace airtuner
