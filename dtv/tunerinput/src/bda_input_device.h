// CBdaInputDevice: between the input module and the capture graph. It owns
// the transport-stream buffer (its block of 14,981,551 bytes) and hands it
// to the graph, opens and closes the graph by tuner name, does not retune
// to cable parameters already locked, keeps the PID list, forwards CA
// commands and status requests, and reads or drains the buffer.
//
// Threads: open, close, tune and the PID list take the device's lock, so
// two tunes never mix their last parameters; read, drain, CA and status do
// not (the graph serialises its work on its worker, the buffer has its own
// lock, the CA control its own).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "bda_graph.h"
#include "platform/critical_section.h"
#include "tunerinput/share_buffer.h"

class CBdaInputDevice {
public:
    static constexpr int kMaxPids = 150;
    static constexpr int32_t kNoPid = 8191;
    static constexpr uint32_t kDrainPiece = 18'800;

    CBdaInputDevice();
    ~CBdaInputDevice();
    CBdaInputDevice(const CBdaInputDevice&) = delete;
    CBdaInputDevice& operator=(const CBdaInputDevice&) = delete;

    bool Open(const std::u16string& name);
    void Close();
    // -1 not running (or a network it cannot tune), 0 not tuned, 1 tuned.
    int32_t Tune(const int32_t* list, int32_t length, int32_t flag);
    // Drops what the buffer holds when it begins (what the graph writes
    // meanwhile may stay); true.
    bool Drain();
    uint32_t Read(uint8_t* buffer, uint32_t length);
    bool SendCA(uint32_t tag, const uint8_t* bytes, uint32_t length);
    bool GetCA(uint32_t* tag, std::vector<uint8_t>* bytes);
    int32_t Status(int32_t* type, int32_t* locked, int32_t* strength, int32_t* quality,
                   int32_t* caValue);
    // 6 for a network tuned by frequency alone (DMB-TH), else the type.
    int32_t DeviceType() const;
    int32_t PidCount() const;
    bool SetFilter(const std::vector<int32_t>& pids);
    bool AddPid(int32_t pid);
    bool IsRemoved() const { return m_graph.IsRemoved(); }

    int32_t LastFrequency() const { return m_nLastFrequency.load(); }
    CBdaGraph& Graph() { return m_graph; }
    CShareBuffer& Buffer() { return m_buffer; }

private:
    static void Log(const wchar_t* format, int32_t value = 0);
    void ResetPidList();

    std::atomic<uint8_t> m_bOpened{0};
    int32_t m_pids[kMaxPids];  // under m_lock
    int32_t m_nPidCount = 0;   // under m_lock
    CShareBuffer m_buffer;
    ShareBlockPtr m_pBlock;
    mutable plat::CriticalSection m_lock;
    CBdaGraph m_graph;
    std::atomic<uint8_t> m_bLocked{0};
    std::atomic<int32_t> m_nLastFrequency{0};
    int32_t m_nLastSymbolRate = 0;  // under m_lock
    int32_t m_nLastModulation = 0;  // under m_lock
    std::atomic<int32_t> m_nNetworkType{-1};
};
