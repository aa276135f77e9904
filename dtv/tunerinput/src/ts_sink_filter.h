// CTsSinkFilter: the plug-in's own filter at the end of the capture graph
// ("Dest"). Its one input pin, "Input", cuts the incoming stream into
// 188-byte packets that start with the sync byte and writes each into the
// plug-in's transport-stream buffer; it has no output and renders nothing.
//
// Threads: Receive runs on the graph's streaming thread under the receive
// lock the capture graph supplies; the buffer takes its own lock once for
// each run of whole packets of a sample, so the tuning library reads it at
// the same time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bda/base_filter.h"
#include "platform/critical_section.h"
#include "tunerinput/share_buffer.h"

inline constexpr plat::com::Guid CLSID_TsSinkFilter =
    plat::com::MakeGuid("90D647A7-DFBB-48F9-861F-33F3660C03FD");

class CTsSinkFilter;

class CTsSinkInputPin final : public plat::bda::Pin {
public:
    CTsSinkInputPin(CTsSinkFilter* filter, plat::CriticalSection* receiveLock);

    void SetBuffer(CShareBuffer* buffer) { m_pBuffer = buffer; }
    // Forgets any partial packet and lets samples in.
    void StartReceiving();

    plat::HResult CheckMediaType(const plat::bda::MediaType& type) override;
    plat::HResult GetMediaType(int position, plat::bda::MediaType* type) override;
    plat::HResult Receive(plat::bda::MediaSample* sample) override;
    plat::HResult EndOfStream() override;

private:
    void WritePacket(const uint8_t* packet);
    // Writes the whole packets of packets[0, length) (a multiple of 188).
    void WritePackets(const uint8_t* packets, uint32_t length);

    CTsSinkFilter* m_pFilter;
    plat::CriticalSection* m_pReceiveLock;
    CShareBuffer* m_pBuffer = nullptr;
    std::atomic<uint8_t> m_bReceiving{0};
    uint8_t m_partial[kTsPacketSize] = {};
    uint32_t m_partialLength = 0;
};

class CTsSinkFilter final : public plat::bda::BaseFilter {
public:
    // `lock` is the capture graph's; it outlives the filter.
    explicit CTsSinkFilter(plat::CriticalSection* lock);

    int GetPinCount() override { return 1; }
    plat::bda::Pin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    CTsSinkInputPin& InputPin() { return m_pin; }
    plat::CriticalSection* FilterLock() const { return m_pLock; }

    // The media type the graph asks for: stream, transport, 188-byte samples.
    static plat::bda::MediaType TransportType();

private:
    plat::CriticalSection* m_pLock;
    CTsSinkInputPin m_pin;
};
