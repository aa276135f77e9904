#include "packet_path.h"

#include <cstring>

#include "dvb_device.h"
#include "dvb_filter.h"

namespace airtuner {

using dtv::kTsPacketSize;
using dtv::kTsSyncByte;

size_t DispatchToClients(const uint8_t* buffer, size_t n, const ClientFilterTable& clients,
                         CDVBFilterNormal* raw) {
    // The filters open at the start of this read; each write checks again.
    std::array<CDVBFilterNormal*, kClientFilterCount> open;
    size_t openCount = 0;
    for (CDVBFilterNormal* filter : clients) {
        if (filter != nullptr && filter->IsOpen()) {
            open[openCount++] = filter;
        }
    }
    size_t pos = 0;
    size_t runStart = 0;
    const auto writeRun = [&](size_t runEnd) {
        if (raw != nullptr && runEnd > runStart) {
            raw->Write(buffer + runStart, static_cast<int>(runEnd - runStart));
        }
    };
    while (pos + kTsPacketSize <= n) {
        if (buffer[pos] != kTsSyncByte) {
            writeRun(pos);
            ++pos;
            runStart = pos;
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
        pos += kTsPacketSize;
    }
    writeRun(pos);
    const void* sync = std::memchr(buffer + pos, kTsSyncByte, n - pos);
    return sync == nullptr ? n : static_cast<size_t>(static_cast<const uint8_t*>(sync) - buffer);
}

void DeviceReader::Dispatch(size_t n, const ClientFilterTable& clients, CDVBFilterNormal* raw) {
    const size_t total = m_tail + n;
    const size_t used = DispatchToClients(m_buffer.data(), total, clients, raw);
    m_tail = total - used;  // less than one packet, starting with a sync byte
    std::memmove(m_buffer.data(), m_buffer.data() + used, m_tail);
}

int DeviceReader::Step(CDVBDeviceBase& device, const ClientFilterTable& clients,
                       CDVBFilterNormal* raw) {
    const int n = device.Read(m_buffer.data() + m_tail, kReadSize);
    if (n > 0) {
        Dispatch(static_cast<size_t>(n), clients, raw);
    }
    return n;
}

void DeviceReader::Feed(const uint8_t* data, size_t n, const ClientFilterTable& clients,
                        CDVBFilterNormal* raw) {
    while (n > 0) {
        const size_t chunk = n < static_cast<size_t>(kReadSize) ? n : kReadSize;
        std::memcpy(m_buffer.data() + m_tail, data, chunk);
        Dispatch(chunk, clients, raw);
        data += chunk;
        n -= chunk;
    }
}

void PipeCollector::CollectPipePackets(const uint8_t* buffer, size_t n, CDVBFilterNormal& pipe) {
    size_t pos = 0;
    while (pos + kTsPacketSize <= n) {
        const uint8_t* packet = buffer + pos;
        if (packet[0] != kTsSyncByte) {
            ++pos;
            continue;
        }
        if (pipe.IsOpen() && !dtv::TsIsScrambled(packet) && pipe.MatchPacket(packet)) {
            std::memcpy(m_batch.data() + m_batchSize, packet, kTsPacketSize);
            m_batchSize += static_cast<int>(kTsPacketSize);
        }
        pos += kTsPacketSize;
        if (m_batchSize >= kBatchLimit) {
            Flush(pipe);
        }
    }
}

void PipeCollector::Flush(CDVBFilterNormal& pipe) {
    if (m_batchSize > 0) {
        pipe.Write(m_batch.data(), m_batchSize);
        m_batchSize = 0;
    }
}

int PipeCollector::Step(CDVBFilterNormal& raw, CDVBFilterNormal& pipe) {
    const int n = raw.Read(m_read.data(), kReadSize);
    if (n > 0) {
        CollectPipePackets(m_read.data(), static_cast<size_t>(n), pipe);
    } else {
        Flush(pipe);
    }
    return n;
}

}  // namespace airtuner
