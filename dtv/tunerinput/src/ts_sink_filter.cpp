/*
 * Receives the capture graph's transport stream at the end of the graph and copies it into the
 * shared buffer, one 188-byte packet at a time. Receive ignores samples until StartReceiving sets
 * the flag. After that, under the receive lock, it finishes any packet split off the previous
 * sample, skips ahead to the next sync byte, passes whole packets to WritePackets and keeps the
 * tail as the new partial packet. Without a buffer from SetBuffer, nothing is written, and any
 * packet that doesn't start with the sync byte is dropped.
 */
#include "ts_sink_filter.h"

#include <algorithm>
#include <cstring>

using plat::HResult;
using plat::bda::MediaType;

namespace {
constexpr uint8_t kSyncByte = 0x47;
}

CTsSinkInputPin::CTsSinkInputPin(CTsSinkFilter* filter, plat::CriticalSection* receiveLock)
    : Pin(filter, "Input", plat::bda::PinDirection::Input),
      m_pFilter(filter),
      m_pReceiveLock(receiveLock) {}

void CTsSinkInputPin::StartReceiving() {
    plat::CriticalSectionLock lock(m_pReceiveLock);
    // Done under the receive lock so it can't race a Receive in progress, and so an old fragment
    // never gets prepended to the new stream.
    m_partialLength = 0;
    m_bReceiving = 1;
}

// Accepts every type; GetMediaType only proposes the transport type, at position 0.
HResult CTsSinkInputPin::CheckMediaType(const MediaType&) {
    return plat::S_OK;
}

HResult CTsSinkInputPin::GetMediaType(int position, MediaType* type) {
    if (position < 0) {
        return plat::E_INVALIDARG;
    }
    if (position > 0) {
        return plat::bda::VFW_S_NO_MORE_ITEMS;
    }
    if (type == nullptr) {
        return plat::E_POINTER;
    }
    *type = CTsSinkFilter::TransportType();
    return plat::S_OK;
}

HResult CTsSinkInputPin::EndOfStream() {
    plat::CriticalSectionLock lock(m_pFilter->FilterLock());
    return plat::S_OK;
}

void CTsSinkInputPin::WritePacket(const uint8_t* packet) {
    if (m_pBuffer != nullptr && packet[0] == kSyncByte) {
        m_pBuffer->Write(packet, kTsPacketSize);
    }
}

void CTsSinkInputPin::WritePackets(const uint8_t* packets, uint32_t length) {
    if (m_pBuffer == nullptr) {
        return;
    }
    // Each run of packets with their sync byte goes to the buffer in one
    // write, so its lock is taken once a run rather than once a packet; a
    // packet without one is left out.
    uint32_t runStart = 0;
    // Example: with three packets where the second has no sync byte, the first is written alone,
    // runStart moves to 376, and the third is written after the loop.
    for (uint32_t at = 0; at < length; at += kTsPacketSize) {
        if (packets[at] != kSyncByte) {
            if (at > runStart) {
                m_pBuffer->Write(packets + runStart, at - runStart);
            }
            runStart = at + kTsPacketSize;
        }
    }
    if (length > runStart) {
        m_pBuffer->Write(packets + runStart, length - runStart);
    }
}

HResult CTsSinkInputPin::Receive(plat::bda::MediaSample* sample) {
    // Checked before taking the lock, so a sample that arrives before StartReceiving returns at
    // once and leaves the partial packet alone.
    if (m_bReceiving.load() == 0) {
        return plat::S_OK;
    }
    plat::CriticalSectionLock lock(m_pReceiveLock);
    uint8_t* data = nullptr;
    const HResult hr = sample->GetPointer(&data);
    if (plat::bda::Failed(hr)) {
        return hr;
    }
    uint32_t left = static_cast<uint32_t>(std::max(sample->GetActualDataLength(), 0));
    if (data == nullptr) {
        left = 0;
    }
    // Example: with 24 bytes held from the last sample, the next 164 complete the packet. A sample
    // shorter than that only makes the partial longer.
    if (m_partialLength > 0) {
        const uint32_t take = std::min(kTsPacketSize - m_partialLength, left);
        std::memcpy(m_partial + m_partialLength, data, take);
        if (m_partialLength + take == kTsPacketSize) {
            WritePacket(m_partial);
            m_partialLength = 0;
        } else {
            m_partialLength += take;
        }
        data += take;
        left -= take;
    }
    // Drops the bytes before the next sync byte to get back onto a packet boundary.
    while (left > 0 && *data != kSyncByte) {
        ++data;
        --left;
    }
    // Example: 400 bytes left gives 376 whole (two packets), and the other 24 become the partial.
    const uint32_t whole = left - left % kTsPacketSize;
    WritePackets(data, whole);
    if (left > whole) {
        m_partialLength = left - whole;
        std::memcpy(m_partial, data + whole, m_partialLength);
    }
    return plat::S_OK;
}

CTsSinkFilter::CTsSinkFilter(plat::CriticalSection* lock)
    : BaseFilter(CLSID_TsSinkFilter), m_pLock(lock), m_pin(this, lock) {}

MediaType CTsSinkFilter::TransportType() {
    MediaType type;
    type.majorType = plat::bda::MEDIATYPE_Stream;
    type.subType = plat::bda::MEDIASUBTYPE_BDA_MPEG2_TRANSPORT;
    type.fixedSizeSamples = true;
    type.sampleSize = kTsPacketSize;
    return type;
}
