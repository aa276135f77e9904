// CBdaGraph: the capture graph of one tuner. It keeps the three tuning
// spaces the plug-in uses (DVB-S, DMB-TH through the DVB-T model, DVB-C),
// lists tuners and usable tuning spaces, builds and runs the graph for a
// tuner by name (network provider, tuner, receiver components, tee,
// demultiplexer, the sink filter "Dest", the CA device), watches it for a
// lost device, tunes it, reads its signal statistics and exchanges CA
// commands with the CA device.
//
// Threads: every graph operation (open, close, tune, statistics) runs on the
// object's one worker thread. A requesting thread takes the request mutex,
// posts its request and looks every 20 ms, at most 200 times, whether the
// worker has served it; a request that takes longer answers as failed and
// the worker still finishes it later. The worker serves a copy of each
// request (an open carries the tuning spaces listed for it), so a late
// request never reads inputs a later one wrote. The enumerations and CA
// commands run on the caller's thread; the lists they fill are under the
// list lock, and CA commands hold the CA lock, so closing the graph never
// frees the CA control under one.
// Failures of graph building are shown in message boxes on the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/bda/filter_graph.h"
#include "platform/bda/ks_property.h"
#include "platform/bda/tuner_control.h"
#include "platform/bda/tuning_space.h"
#include "platform/critical_section.h"
#include "tune_record.h"
#include "tunerinput/share_buffer.h"
#include "tunerinput/worker_thread.h"

class CTsSinkFilter;

// The signal-status record (16 bytes).
struct SignalStatusRecord {
    uint8_t spare;
    uint8_t locked;
    int32_t strength;
    int32_t quality;
    int32_t caValue;
};
static_assert(sizeof(SignalStatusRecord) == 16);

// Network types the open answers.
inline constexpr int32_t kNetworkDvbC = 1;
inline constexpr int32_t kNetworkDvbS = 2;
inline constexpr int32_t kNetworkDvbT = 3;

class CBdaGraph : private CWorkerThread {
public:
    static constexpr int kMaxTuningSpaces = 20;
    static constexpr int kMaxTuners = 20;
    static constexpr int kMaxReceiverComponents = 6;
    static constexpr uint32_t kPollMs = 20;
    static constexpr int kPollCount = 200;

    CBdaGraph();
    ~CBdaGraph() override;

    // Caller's thread.
    void EnumerateTuners();
    std::vector<std::u16string> TunerNames() const;
    void ListTuningSpaces();
    int TuningSpaceCount() const;

    // Requests (worker thread). Open: the network type when the open
    // finished in time and the graph runs (3 DVB-T, 1 DVB-C, 2 DVB-S), else 0.
    int32_t RequestOpen(const std::u16string& name);
    void RequestClose();
    // True when the worker finished in time. `record` null: no record.
    bool RequestTune(const TuneRecord* record, bool force);
    bool RequestStatus(SignalStatusRecord* status);

    bool MapPid(int32_t) { return true; }
    bool UnmapPid(int32_t) { return true; }
    bool IsRemoved() const { return m_bRemoved.load(); }
    bool IsRunning() const { return m_bRunning.load(); }

    void SetBuffer(CShareBuffer* buffer) { m_pBuffer = buffer; }

    // CA commands, caller's thread.
    bool SendCACommand(uint32_t tag, const uint8_t* bytes, uint32_t length);
    bool GetCAReply(uint32_t* tag, std::vector<uint8_t>* bytes);

    // What the graph holds now (tests): the filters' names in the graph.
    std::vector<std::string> FilterNames() const;

private:
    enum RequestKind { kOpen, kStatus, kClose, kTune, kRequestKinds };
    struct TuningSpaceEntry {
        std::u16string uniqueName;
        std::string uniqueName8;
        std::u16string friendlyName;
        std::string friendlyName8;
        int32_t index = 0;
    };
    struct Request {
        std::u16string name;
        std::vector<TuningSpaceEntry> spaces;  // an open tries these in order
        TuneRecord record{};
        bool hasRecord = false;
        bool force = false;
    };

    uint32_t Run() override;
    // Posts a request and waits for it as described above.
    bool Post(RequestKind kind, const Request& request);
    void Serve(RequestKind kind, const Request& request);

    void FindOrCreateTuningSpace(const char16_t* uniqueName);
    void OpenDevice(const Request& request);
    bool BuildGraph(const TuningSpaceEntry& space, const std::u16string& name);
    int32_t RunningNetworkType() const;
    void StopGraph();
    void CloseGraph();
    void StartEventThread();
    void EventThread();

    // Library-level searches (bda_graph_filters.cpp).
    plat::HResult LoadFilter(const plat::bda::Guid& category,
                             std::shared_ptr<plat::bda::BaseFilter>* found,
                             plat::bda::BaseFilter* connectTo, bool connectDownstream,
                             const std::u16string& deviceName);
    plat::HResult ConnectFilters(plat::bda::BaseFilter* upstream,
                                 plat::bda::BaseFilter* downstream);
    void FindCaDevice();

    // Tuning (bda_tuning.cpp).
    bool Tune(const TuneRecord* record, bool force);
    int32_t BuildTuneRequest(std::shared_ptr<plat::bda::TuneRequest>* request,
                             const TuneRecord* record);
    void FindRfNode();
    plat::HResult RetuneFrequency(uint32_t kilohertz);
    bool ReadStatistics(SignalStatusRecord* status);
    bool IsProvider(const plat::bda::Guid& provider) const {
        return m_clsidNetworkProvider == provider;
    }

    static void Report(const char* text);

    // Requests.
    std::mutex m_requestMutex;  // serialises the requesting threads
    std::mutex m_inputMutex;    // guards m_requests and the results below
    Request m_requests[kRequestKinds];
    std::atomic<uint64_t> m_requested[kRequestKinds] = {};
    std::atomic<uint64_t> m_served[kRequestKinds] = {};
    SignalStatusRecord m_statusResult{};
    int32_t m_openResult = 0;  // network type of the graph the last open built
    std::atomic<bool> m_bExit{false};

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bRemoved{true};
    mutable std::mutex m_listLock;  // m_spaces, m_tunerNames
    std::vector<TuningSpaceEntry> m_spaces;
    std::vector<std::u16string> m_tunerNames;
    std::u16string m_deviceName;  // worker thread

    // The graph (worker thread only, but for the CA part under m_caLock).
    std::shared_ptr<plat::bda::FilterGraph> m_pGraph;
    plat::bda::MediaControl* m_pMediaControl = nullptr;
    uint32_t m_dwRotCookie = 0;
    std::shared_ptr<plat::bda::TuningSpace> m_pTuningSpace;
    plat::bda::Guid m_clsidNetworkProvider;
    std::shared_ptr<plat::bda::BaseFilter> m_pNetworkProvider;
    std::shared_ptr<plat::bda::BaseFilter> m_pTuner;
    std::vector<std::shared_ptr<plat::bda::BaseFilter>> m_receivers;
    std::shared_ptr<plat::bda::BaseFilter> m_pInfTee;
    std::shared_ptr<plat::bda::BaseFilter> m_pDemux;
    std::shared_ptr<plat::bda::BaseFilter> m_pTif;
    std::shared_ptr<CTsSinkFilter> m_pSink;
    plat::bda::BdaDeviceControl* m_pDeviceControl = nullptr;
    plat::bda::FrequencyFilter* m_pFrequencyFilter = nullptr;
    std::shared_ptr<plat::bda::ControlNode> m_pRfNode;
    TuneRecord m_lastTune = MakeTuneRecord(TuneKind{0});
    CShareBuffer* m_pBuffer = nullptr;
    plat::CriticalSection m_sinkLock;

    mutable std::mutex m_caLock;
    std::shared_ptr<plat::bda::BaseFilter> m_pCaDevice;
    plat::bda::KsPropertySet* m_pCaControl = nullptr;

    mutable std::mutex m_graphLock;  // m_pGraph against FilterNames
    std::thread m_eventThread;
};
