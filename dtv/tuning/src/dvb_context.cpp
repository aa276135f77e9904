#include "dvb_context.h"

#include <vector>

#include "dvb_device_kqz.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kModulation = 3;     // 64-QAM
constexpr int32_t kSymbolRate = 6875;  // thousands of symbols per second

constexpr uint32_t kIdleDeviceReadMs = 10;
// The device-read thread wakes the pipe feed after each read; the feed
// looks by itself only this often.
constexpr uint32_t kIdlePipeFeedMs = 20;
constexpr uint32_t kPausedMs = 100;

// What a thread ends with when it finds no state block or no device.
constexpr uint32_t kNoDevice = static_cast<uint32_t>(-2);

}  // namespace

CDVBContext::CDVBContext(DeviceFactory factory) : m_factory(std::move(factory)) {
    if (!m_factory) {
        m_factory = [] { return std::make_unique<CDVBDeviceKqz>(); };
    }
}

CDVBContext::~CDVBContext() {
    Shutdown();
}

// ---------------------------------------------------------------------------
// Init and reset.

void CDVBContext::CreateDevice() {
    if (m_device.load() != nullptr) {
        return;
    }
    std::unique_ptr<CDVBDeviceBase> device;
    try {
        device = m_factory();
    } catch (...) {
        return;
    }
    if (!device) {
        return;
    }
    // A device whose plug-in did not bind stays, with no tuner names.
    device->Init();
    std::unique_lock<std::shared_mutex> use(m_deviceUse);
    m_device = device.release();
}

void CDVBContext::CreateFilters() {
    if (FiltersCreated()) {
        return;
    }
    m_pipeOutput = std::make_unique<CDVBTsOutPipe>();
    m_pipeOutput->Create(kPipeName);  // without a pipe, every pipe write is dropped
    for (CDVBFilterNormal*& filter : m_clientFilters) {
        filter = new CDVBFilterNormal();  // not configured, not open, not enabled
    }
    m_rawFilter = new CDVBFilterNormal();
    m_rawFilter->Configure(3, 0, 0, nullptr);  // every PID, the large ring
    m_rawFilter->Open();
    m_rawFilter->Enable();
    m_pipeFilter = new CDVBFilterNormal(m_pipeOutput.get());
    m_pipeFilter->Configure(2, 1, 0, nullptr);  // no PID until a switch
    m_pipeFilter->Open();
    m_pipeFilter->Enable();
    m_filtersCreated.store(true, std::memory_order_release);
}

namespace {

// A thread that was never started counts as ended.
bool Ended(plat::ThreadHandle thread) {
    return !thread || plat::WaitForThread(thread, 0) == plat::WaitResult::Signalled;
}

}  // namespace

// A thread is started again only once the one before has ended: its running
// flag is set only when it begins its loop, and an earlier thread that has
// not got there yet must not be forgotten (and left to use what Shutdown
// frees).
void CDVBContext::StartThreads() {
    if (Ended(m_pipeFeedThread)) {
        plat::CloseThreadHandle(m_pipeFeedThread);
        plat::ThreadOptions options;
        options.debugName = "dtv-feed";
        m_pipeFeedThread = plat::CreateThread([this] { return PipeFeedThread(); }, options).handle;
        plat::SetThreadPriority(m_pipeFeedThread, plat::ThreadPriority::Highest);  // best effort
    }
    if (Ended(m_deviceReadThread)) {
        plat::CloseThreadHandle(m_deviceReadThread);
        plat::ThreadOptions options;
        options.debugName = "dtv-read";
        m_deviceReadThread =
            plat::CreateThread([this] { return DeviceReadThread(); }, options).handle;
    }
}

int CDVBContext::Init() {
    std::lock_guard<std::mutex> change(m_change);
    if (m_initialised || m_stopping) {
        return 0;
    }
    CreateDevice();
    try {
        CreateFilters();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    CDVBDeviceBase* device = m_device.load();
    if (device == nullptr) {
        return -1;
    }
    std::vector<std::u16string> names;
    if (const int result = device->GetDeviceList(&names); result != 0) {
        return result;
    }
    if (names.empty()) {
        return 0;  // no tuner, or no plug-in: nothing runs, not initialised
    }
    if (const int result = device->Open(&names.front()); result != 0) {
        return result;
    }
    StartThreads();
    m_initialised = true;
    return 0;
}

// Once it is out of the block, no host call reaches the device: an
// is_removed that still holds it is waited for.
std::unique_ptr<CDVBDeviceBase> CDVBContext::TakeDevice() {
    std::unique_lock<std::shared_mutex> use(m_deviceUse);
    return std::unique_ptr<CDVBDeviceBase>(m_device.exchange(nullptr));
}

int CDVBContext::Reset() {
    std::lock_guard<std::mutex> change(m_change);  // after a settuner or switch in progress
    if (std::unique_ptr<CDVBDeviceBase> device = TakeDevice()) {
        // The device-read thread sees the device gone before its next read;
        // the device goes once that thread has ended.
        if (m_deviceReadThread) {
            plat::WaitForThread(m_deviceReadThread, plat::kInfinite);
        }
    }
    m_initialised = false;
    return 0;
}

bool CDVBContext::Shutdown(uint32_t timeoutMs) {
    m_stopping = true;
    // First end a pipe write that waits for the host: a switch in progress
    // may wait for it while it holds m_change.
    if (FiltersCreated()) {
        m_pipeOutput->Close();
    }
    std::lock_guard<std::mutex> change(m_change);
    if (m_pipeOutput) {
        m_pipeOutput->Close();  // also the connect wait of a pipe made since
    }
    for (plat::ThreadHandle thread : {m_pipeFeedThread, m_deviceReadThread}) {
        if (thread && plat::WaitForThread(thread, timeoutMs) != plat::WaitResult::Signalled) {
            return false;  // it may still use what is below: leave it all
        }
    }
    plat::CloseThreadHandle(m_pipeFeedThread);
    plat::CloseThreadHandle(m_deviceReadThread);
    m_pipeFeedThread = {};
    m_deviceReadThread = {};
    TakeDevice().reset();
    if (m_filtersCreated.exchange(false)) {
        for (CDVBFilterNormal*& filter : m_clientFilters) {
            delete filter;
            filter = nullptr;
        }
        delete m_rawFilter;
        delete m_pipeFilter;
        m_rawFilter = nullptr;
        m_pipeFilter = nullptr;
    }
    m_pipeOutput.reset();
    m_initialised = false;
    return true;
}

// ---------------------------------------------------------------------------
// Host calls on the device.

bool CDVBContext::IsRemoved() {
    std::shared_lock<std::shared_mutex> use(m_deviceUse);
    CDVBDeviceBase* device = m_device.load();
    return device == nullptr || device->IsRemoved();
}

int CDVBContext::SetTuner(int32_t frequency) {
    std::lock_guard<std::mutex> change(m_change);
    CDVBDeviceBase* device = m_device.load();
    return device == nullptr ? -1 : device->Tune(frequency, kModulation, kSymbolRate);
}

int CDVBContext::SwitchChannel(int32_t frequency, int serviceId, int caWordA, int caWordB,
                               int transportStreamId, int pid1, int pid2, int pid3, int pid4) {
    DVBChannelInfo channel;
    channel.frequency = frequency;
    channel.modulation = kModulation;
    channel.symbolRate = kSymbolRate;
    channel.serviceId = static_cast<uint16_t>(serviceId);
    channel.transportStreamId = static_cast<uint16_t>(transportStreamId);
    channel.caWordB = static_cast<uint16_t>(caWordB);
    channel.caWordA = static_cast<uint16_t>(caWordA);
    channel.pids = {static_cast<uint16_t>(pid1), static_cast<uint16_t>(pid2),
                    static_cast<uint16_t>(pid3), static_cast<uint16_t>(pid4)};
    channel.pidCount = 4;

    std::lock_guard<std::mutex> change(m_change);
    CDVBDeviceBase* device = m_device.load();
    if (device == nullptr) {
        return 0;  // the current channel stays as it was
    }
    if (device->Tune(frequency, kModulation, kSymbolRate) == 0) {
        device->SendChannelCA(channel);
        // What the tuner delivered before the switch and the device-read
        // thread has not read yet (a backlog of a paused or slow reader,
        // perhaps from before an earlier retune) never reaches the pipe.
        device->DiscardBuffered();
        if (FiltersCreated()) {
            // Waits for a pipe write in progress; afterwards only what the
            // pipe's buffer holds is left of the old channel, and a device
            // read begun before is not stored.
            m_pipeFilter->SwitchPids(*m_rawFilter, static_cast<int>(channel.pids.size()),
                                     channel.pids.data());
        }
    }
    // Whatever the tune did, this is the current channel now.
    std::lock_guard<std::mutex> lock(m_channelLock);
    m_currentChannel = channel;
    m_currentIds = static_cast<uint32_t>(channel.serviceId) << 16 | channel.transportStreamId;
    return 0;
}

DVBChannelInfo CDVBContext::CurrentChannel() {
    std::lock_guard<std::mutex> lock(m_channelLock);
    return m_currentChannel;
}

int CDVBContext::CurrentId(int shift) {
    if (m_pipeFeedPaused || !m_pipeFeedRunning) {
        return -1;
    }
    const uint32_t id = (m_currentIds.load() >> shift) & 0xFFFF;
    return id == 0xFFFF ? -1 : static_cast<int>(id);
}

int CDVBContext::GetCurrentTsid() {
    return CurrentId(0);
}

int CDVBContext::GetCurrentServiceId() {
    return CurrentId(16);
}

// ---------------------------------------------------------------------------
// Client filters.

CDVBFilterNormal* CDVBContext::ClientFilter(unsigned index) {
    if (index >= airtuner::kClientFilterCount || !FiltersCreated()) {
        return nullptr;
    }
    return m_clientFilters[index];
}

int CDVBContext::FilterCreate(int type, int mode, int count, const uint16_t* pids) {
    if (!FiltersCreated()) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_filterCreate);
    for (int index = 0; index < airtuner::kClientFilterCount; ++index) {
        CDVBFilterNormal* filter = m_clientFilters[index];
        if (!filter->IsOpen()) {
            // Configured while closed: the device-read thread does not write
            // to it until it is open.
            filter->Configure(type, mode, count, pids);
            filter->Open();
            return index;
        }
    }
    return -1;
}

int CDVBContext::FilterClose(unsigned index) {
    if (CDVBFilterNormal* filter = ClientFilter(index)) {
        filter->WaitIdle();
        filter->Close();
    }
    return 0;
}

int CDVBContext::FilterAddPids(unsigned index, int count, const uint16_t* pids) {
    if (CDVBFilterNormal* filter = ClientFilter(index)) {
        filter->AddPids(count, pids);
    }
    return 0;
}

int CDVBContext::FilterRead(unsigned index, uint8_t* buffer, int length) {
    CDVBFilterNormal* filter = ClientFilter(index);
    return filter != nullptr ? filter->Read(buffer, length) : 0;
}

int CDVBContext::FilterClear(unsigned index) {
    if (CDVBFilterNormal* filter = ClientFilter(index)) {
        filter->Flush();
    }
    return 0;
}

int CDVBContext::FilterEnable(unsigned index) {
    if (CDVBFilterNormal* filter = ClientFilter(index)) {
        filter->Enable();
    }
    return 0;
}

int CDVBContext::FilterDisable(unsigned index) {
    if (CDVBFilterNormal* filter = ClientFilter(index)) {
        filter->Disable();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The threads.

uint32_t CDVBContext::DeviceReadThread() {
    if (m_device.load() == nullptr) {
        m_deviceReadRunning = false;
        return kNoDevice;
    }
    m_deviceReadRunning = true;
    airtuner::DeviceReader reader;
    const airtuner::PacketTargets targets{m_clientFilters, m_rawFilter, m_pipeFilter};
    for (;;) {
        while (m_deviceReadPaused && !m_stopping && m_device.load() != nullptr) {
            plat::Sleep(kPausedMs);
        }
        // Reset takes the device away and waits for this thread to end
        // before it destroys the device.
        CDVBDeviceBase* device = m_device.load();
        if (device == nullptr || m_stopping) {
            m_deviceReadRunning = false;
            return 0;
        }
        if (reader.Step(*device, targets) <= 0) {
            plat::Sleep(kIdleDeviceReadMs);
        } else {
            m_pipeFeedWake.Set();
        }
    }
}

uint32_t CDVBContext::PipeFeedThread() {
    if (m_device.load() == nullptr) {
        m_pipeFeedRunning = false;
        return kNoDevice;
    }
    m_pipeFeedRunning = true;
    airtuner::PipeFeeder feeder;
    while (!m_stopping) {
        if (m_pipeFeedPaused) {
            plat::Sleep(kPausedMs);
            continue;
        }
        if (feeder.Step(*m_rawFilter, *m_pipeFilter) <= 0) {
            m_pipeFeedWake.Wait(kIdlePipeFeedMs);
        }
    }
    return 0;
}
