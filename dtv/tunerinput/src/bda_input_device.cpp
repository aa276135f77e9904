/*
 * Wraps a capture graph as a tuner input device. The constructor puts a lock-guarded shared block
 * into the buffer and hands the buffer to the graph, which writes the transport stream there while
 * Read and Drain take it out. Open starts the graph by name, records the network type and maps the
 * fixed PIDs. Tune turns an integer list into a tune record for cable or DMB-TH, skipping cable
 * tunes already locked. SetFilter and AddPid keep the stored PID list in step with what the graph
 * maps. Until Open succeeds, Tune returns -1, because the network type starts at -1.
 */
#include "bda_input_device.h"

#include <algorithm>

#include "tunerinput/kqz_server.h"

namespace {

// PIDs mapped on every open and always placed first in the list SetFilter builds, ahead of any
// caller PIDs.
constexpr int32_t kFixedPids[] = {0, 1, 2, 0x10, 0x11, 0x12, 0x13, 0x14};
constexpr int32_t kLogLevel = 5;

}  // namespace

CBdaInputDevice::CBdaInputDevice() {
    // The lock goes in before the block so the buffer is guarded from its first use; the graph
    // gets the buffer only after it has a block to write into.
    m_buffer.SetLock(std::make_unique<plat::CriticalSection>());
    m_pBlock = MakeShareBlock(kTsBufferCapacity);
    m_buffer.SetBlock(m_pBlock.get());
    m_graph.SetBuffer(&m_buffer);
    // kNoPid marks an empty slot; m_nPidCount, not these marks, bounds the stored list.
    std::fill(std::begin(m_pids), std::end(m_pids), kNoPid);
}

CBdaInputDevice::~CBdaInputDevice() {
    // Asks the graph to close before any member is destroyed.
    m_graph.RequestClose();
    // The graph (a member declared after the block) goes first; the buffer
    // lets go of the block before it is freed.
}

void CBdaInputDevice::Log(const wchar_t* format, int32_t value) {
    CKqzServer::GetInstance()->SvrLogMessage(kLogLevel, format, value);
}

void CBdaInputDevice::ResetPidList() {
    std::fill(std::begin(m_pids), std::end(m_pids), kNoPid);
    m_nPidCount = 0;
}

bool CBdaInputDevice::Open(const std::u16string& name) {
    plat::CriticalSectionLock lock(&m_lock);
    // Clearing the lock flag means the first cable tune after an open is always sent, even with
    // the last parameters.
    m_bLocked = 0;
    const int32_t type = m_graph.RequestOpen(name);
    // A type below 1 is a failed open; the type goes back to -1 so Tune and DeviceType see no
    // network.
    if (type < 1) {
        m_nNetworkType = -1;
        m_bOpened = 0;
        return false;
    }
    m_nNetworkType = type;
    for (int32_t pid : kFixedPids) {
        m_graph.MapPid(pid);
    }
    // The fixed PIDs are mapped in the graph but the stored list starts empty, so the first
    // SetFilter maps them again as new.
    ResetPidList();
    m_bOpened = 1;
    return true;
}

void CBdaInputDevice::Close() {
    plat::CriticalSectionLock lock(&m_lock);
    m_graph.RequestClose();
    // Forgets the lock so a later tune with the same parameters is not skipped; the network type
    // stays as it was.
    m_bLocked = 0;
}

int32_t CBdaInputDevice::Tune(const int32_t* list, int32_t length, int32_t flag) {
    plat::CriticalSectionLock lock(&m_lock);
    int32_t result = -1;
    // -1 covers a lost graph and an empty or null list; a network type other than cable or DMB-TH
    // also falls through to -1.
    if (m_graph.IsRemoved() || list == nullptr || length < 1) {
        return result;
    }
    const int32_t type = m_nNetworkType.load();
    if (type == kNetworkDvbC) {
        const int32_t frequency = list[0];
        const int32_t symbolRate = length >= 3 ? list[1] : 0;
        const int32_t modulation = length >= 3 ? list[2] : 0;
        // Symbol rate and modulation default to 0 when the list is short, e.g. {474000} alone
        // gives 0 and 0.
        const bool same = m_bLocked.load() != 0 && frequency == m_nLastFrequency.load() &&
                          symbolRate == m_nLastSymbolRate && modulation == m_nLastModulation;
        // A cable tune needs exactly frequency, symbol rate and modulation. With flag 0 and the
        // same triple already locked, e.g. 474000, 6875, 3 twice, the second call returns 0
        // without tuning. Any other length also returns 0 here, and neither case reaches the
        // closing log.
        if ((flag == 0 && same) || length != 3) {
            Log(L"InputModule 不需要实际锁频");
            return 0;
        }
        TuneRecord record = MakeTuneRecord(kTuneDvbC);
        record.frequency = static_cast<uint32_t>(frequency);
        record.symbolRate = static_cast<uint32_t>(symbolRate);
        record.modulationIndex = static_cast<uint8_t>(modulation);
        // A nonzero flag asks the graph for a full tune instead of a quick frequency change; the
        // last parameters are kept only on success, so a failed tune is never treated as locked.
        if (m_graph.RequestTune(&record, flag != 0)) {
            m_bLocked = 1;
            m_nLastFrequency = frequency;
            m_nLastSymbolRate = symbolRate;
            m_nLastModulation = modulation;
            Log(L"InputModule 发送锁频命令成功");
            result = 1;
        } else {
            m_bLocked = 0;
            result = 0;
        }
    } else if (type == kNetworkDvbT) {
        TuneRecord record = MakeTuneRecord(kTuneDmbTh);
        record.frequency = static_cast<uint32_t>(list[0]);
        // Here the flag is set before the request and cleared on failure; only the frequency is
        // taken from the list.
        m_bLocked = 1;
        if (m_graph.RequestTune(&record, flag != 0)) {
            m_nLastFrequency = list[0];
            Log(L"InputModule 发送锁频命令成功");
            result = 1;
        } else {
            // A tune that did not complete reports 0, as the cable path does.
            m_bLocked = 0;
            result = 0;
        }
    }
    // The result is passed as the log's %d value.
    Log(L"InputModule 锁频结束，结果%d", result);
    return result;
}

// Takes no more than the buffer held when it began: reads are oldest first,
// so that is all of it, and a graph that writes faster than the drain
// reads cannot keep it going.
bool CBdaInputDevice::Drain() {
    uint8_t scratch[kDrainPiece];  // one per drain: two drains may run at once
    for (uint64_t left = m_buffer.Buffered(); left > 0 && !m_graph.IsRemoved();) {
        const uint32_t taken =
            m_buffer.Read(scratch, static_cast<uint32_t>(std::min<uint64_t>(left, kDrainPiece)));
        // A read of zero ends the drain early, e.g. when another reader emptied the buffer first.
        if (taken == 0) {
            break;
        }
        left -= taken;
    }
    return true;
}

uint32_t CBdaInputDevice::Read(uint8_t* buffer, uint32_t length) {
    // A lost graph reads nothing even if the buffer still holds bytes.
    if (m_graph.IsRemoved()) {
        return 0;
    }
    return m_buffer.Read(buffer, length);
}

bool CBdaInputDevice::SendCA(uint32_t tag, const uint8_t* bytes, uint32_t length) {
    return !m_graph.IsRemoved() && m_graph.SendCACommand(tag, bytes, length);
}

bool CBdaInputDevice::GetCA(uint32_t* tag, std::vector<uint8_t>* bytes) {
    return !m_graph.IsRemoved() && m_graph.GetCAReply(tag, bytes);
}

int32_t CBdaInputDevice::Status(int32_t* type, int32_t* locked, int32_t* strength, int32_t* quality,
                                int32_t* caValue) {
    if (m_graph.IsRemoved()) {
        return 0;
    }
    if (type != nullptr) {
        *type = m_nNetworkType.load();
    }
    // Zeroed so a failed status request reports 0 for every value.
    SignalStatusRecord status{};
    const bool read = m_graph.RequestStatus(&status);
    const int32_t values[] = {read ? status.locked : 0, read ? status.strength : 0,
                              read ? status.quality : 0, read ? status.caValue : 0};
    int32_t* outs[] = {locked, strength, quality, caValue};
    for (int i = 0; i < 4; ++i) {
        if (outs[i] != nullptr) {
            *outs[i] = values[i];
        }
    }
    // Returns 0 whether or not the status request succeeded; only the outputs tell.
    return 0;
}

int32_t CBdaInputDevice::DeviceType() const {
    const int32_t type = m_nNetworkType.load();
    return type == kNetworkDvbT ? 6 : type;
}

int32_t CBdaInputDevice::PidCount() const {
    plat::CriticalSectionLock lock(&m_lock);
    return m_nPidCount;
}

bool CBdaInputDevice::SetFilter(const std::vector<int32_t>& pids) {
    plat::CriticalSectionLock lock(&m_lock);
    if (m_graph.IsRemoved()) {
        return false;
    }
    // The new list is the fixed PIDs, then each requested PID once, with kNoPid dropped; e.g.
    // requests {0x100, 0x11, 8191} give the eight fixed PIDs plus 0x100.
    std::vector<int32_t> list(std::begin(kFixedPids), std::end(kFixedPids));
    for (int32_t pid : pids) {
        if (pid != kNoPid && std::find(list.begin(), list.end(), pid) == list.end()) {
            list.push_back(pid);
        }
    }
    const int32_t* current = m_pids;
    const int32_t* currentEnd = m_pids + m_nPidCount;
    // Maps only PIDs the stored list lacks, then unmaps stored PIDs the new list lacks, so PIDs
    // found in both stay mapped untouched.
    for (int32_t pid : list) {
        if (std::find(current, currentEnd, pid) == currentEnd) {
            m_graph.MapPid(pid);
        }
    }
    for (const int32_t* p = current; p != currentEnd; ++p) {
        if (std::find(list.begin(), list.end(), *p) == list.end()) {
            m_graph.UnmapPid(*p);
        }
    }
    ResetPidList();
    // The stored list keeps at most kMaxPids entries, the fixed ones first.
    m_nPidCount = static_cast<int32_t>(std::min<size_t>(list.size(), kMaxPids));
    std::copy_n(list.begin(), m_nPidCount, m_pids);
    return true;
}

bool CBdaInputDevice::AddPid(int32_t pid) {
    plat::CriticalSectionLock lock(&m_lock);
    // A duplicate or a full list is ignored, and true is returned either way.
    if (std::find(m_pids, m_pids + m_nPidCount, pid) == m_pids + m_nPidCount &&
        m_nPidCount < kMaxPids) {
        m_pids[m_nPidCount++] = pid;
        m_graph.MapPid(pid);
    }
    return true;
}
