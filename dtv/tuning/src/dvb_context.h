// The tuning library's state block: the tuner device, the 32 client filters,
// the raw and pipe filters, the pipe output, the device-read and pipe-feed
// threads and the current channel, with what the exports do on them.
//
// Threads: the host calls from any of its threads. What changes the device
// or the channel (init, reset, settuner, switchchannel) runs one call at a
// time under m_change, so a tune, its CA command and its PID switch are
// never mixed with another's, nor with a device being made or destroyed.
// is_removed holds the device only shared and does not wait for a tune.
// Reset takes the device out of the block, waits for the device-read thread
// to end, and then destroys it; nothing else frees it while the library
// runs. Filter creation is serialised, so two host threads never get the
// same index. The per-packet road takes no lock of the block: flags, the
// current channel's ids and the PID tables are atomics, each filter has its
// own lock.
//
// Unload: Shutdown() closes the pipe (ending a write that waits for the
// host, which a switch may wait for), ends the library's threads and then
// frees what they use; a thread that does not end in time keeps everything
// alive. It frees the device as reset does, so init, reset, settuner,
// switchchannel and is_removed may meet it (init then does nothing and
// answers 0, the others answer as without a device); no filter call may be
// in progress then.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "dvb_device.h"
#include "dvb_filter.h"
#include "dvb_ts_out.h"
#include "packet_path.h"
#include "platform/sync.h"
#include "platform/thread.h"

class CDVBContext {
public:
    using DeviceFactory = std::function<std::unique_ptr<CDVBDeviceBase>()>;

    static constexpr const char16_t* kPipeName = u"\\\\.\\Pipe\\vxt_dtv_pipe";

    // `factory` makes the device at init; by default a CDVBDeviceKqz that
    // binds the plug-in beside the executable.
    explicit CDVBContext(DeviceFactory factory = {});
    ~CDVBContext();
    CDVBContext(const CDVBContext&) = delete;
    CDVBContext& operator=(const CDVBContext&) = delete;

    int Init();
    int Reset();
    bool IsRemoved();
    int SetTuner(int32_t frequency);
    int SwitchChannel(int32_t frequency, int serviceId, int caWordA, int caWordB,
                      int transportStreamId, int pid1, int pid2, int pid3, int pid4);

    void SetDeviceReadPaused(bool paused) { m_deviceReadPaused = paused; }
    void SetPipeFeedPaused(bool paused) { m_pipeFeedPaused = paused; }

    int FilterCreate(int type, int mode, int count, const uint16_t* pids);
    int FilterClose(unsigned index);
    int FilterAddPids(unsigned index, int count, const uint16_t* pids);
    int FilterRead(unsigned index, uint8_t* buffer, int length);
    int FilterClear(unsigned index);
    int FilterEnable(unsigned index);
    int FilterDisable(unsigned index);

    int GetCurrentTsid();
    int GetCurrentServiceId();

    // Ends the threads (waiting up to `timeoutMs` for each) and frees the
    // device, the filters and the pipe output. False, with nothing freed,
    // when a thread did not end.
    bool Shutdown(uint32_t timeoutMs = 5000);

    // For tests and measurements.
    CDVBFilterNormal* ClientFilter(unsigned index);
    CDVBFilterNormal* RawFilter() { return FiltersCreated() ? m_rawFilter : nullptr; }
    CDVBFilterNormal* PipeFilter() { return FiltersCreated() ? m_pipeFilter : nullptr; }
    CDVBTsOutPipe* PipeOutput() { return m_pipeOutput.get(); }
    DVBChannelInfo CurrentChannel();

private:
    void CreateDevice();
    void CreateFilters();
    void StartThreads();  // under m_change
    std::unique_ptr<CDVBDeviceBase> TakeDevice();
    uint32_t DeviceReadThread();
    uint32_t PipeFeedThread();
    bool FiltersCreated() const { return m_filtersCreated.load(std::memory_order_acquire); }
    int CurrentId(int shift);

    DeviceFactory m_factory;

    std::mutex m_change;            // Init, Reset, SetTuner, SwitchChannel, Shutdown
    std::shared_mutex m_deviceUse;  // shared by IsRemoved; exclusive to replace m_device
    std::atomic<CDVBDeviceBase*> m_device{nullptr};

    // Made once, by the first init, before m_filtersCreated is set.
    airtuner::ClientFilterTable m_clientFilters{};
    CDVBFilterNormal* m_rawFilter = nullptr;
    CDVBFilterNormal* m_pipeFilter = nullptr;
    std::unique_ptr<CDVBTsOutPipe> m_pipeOutput;
    std::atomic<bool> m_filtersCreated{false};
    std::mutex m_filterCreate;

    std::atomic<bool> m_deviceReadPaused{false};
    std::atomic<bool> m_pipeFeedPaused{false};
    plat::ThreadHandle m_pipeFeedThread;    // under m_change
    plat::ThreadHandle m_deviceReadThread;  // under m_change
    std::atomic<bool> m_pipeFeedRunning{false};
    std::atomic<bool> m_deviceReadRunning{false};
    std::atomic<bool> m_stopping{false};
    plat::Event m_pipeFeedWake{plat::EventReset::Auto};  // set after each device read
    bool m_initialised = false;                          // under m_change

    std::mutex m_channelLock;
    DVBChannelInfo m_currentChannel;          // under m_channelLock
    std::atomic<uint32_t> m_currentIds{~0u};  // service id << 16 | transport-stream id
};
