// The simulated tuner: takes tune requests from its network provider and
// RF changes through its device control, and while it runs plays the
// current frequency's file on its own streaming thread, at the file's rate,
// in samples of the configured sizes, to its output pin.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <random>
#include <thread>

#include "../stock_filters.h"
#include "platform/bda/device_backend.h"
#include "platform/bda/filter_graph.h"
#include "platform/bda/object.h"
#include "platform/bda/tuner_control.h"
#include "sim_devices.h"

namespace plat::bda::sim::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the network-provider class the tuner's input pin accepts. Satellite, and any value outside
// the switch, give the DVB-S provider.
Guid ProviderOf(TunerKind kind) {
    switch (kind) {
        case TunerKind::Cable:
            return CLSID_DVBCNetworkProvider;
        case TunerKind::Terrestrial:
            return CLSID_DVBTNetworkProvider;
        case TunerKind::Satellite:
            break;
    }
    return CLSID_DVBSNetworkProvider;
}

// What the tuner and its control nodes share.
struct TunerCore {
    // The core is shared with every control node the tuner hands out, so a frequency committed
    // through an RF node is seen by the streaming thread and by the statistics nodes.
    std::shared_ptr<SimState> state;
    std::atomic<uint32_t> frequency{0};   // kHz, 0 before the first tune
    std::atomic<uint32_t> pending{0};     // set on the RF node, applied on commit
    std::atomic<uint32_t> tuneSerial{0};  // moves on every retune
    std::atomic<int32_t> inversion{0};
    // The same flag is registered in SimState::lossFlags as a weak pointer, so the simulator can
    // mark this tuner lost while the core owns the flag.
    std::shared_ptr<std::atomic<bool>> lost = std::make_shared<std::atomic<bool>>(false);

    StatisticsConfig Statistics() {
        // Statistics follow the frequency currently tuned; a frequency with no entry gets a
        // default StatisticsConfig.
        auto config = state->Config();
        auto it = config.statistics.find(frequency.load());
        return it != config.statistics.end() ? it->second : StatisticsConfig{};
    }
};

class StatisticsNode final : public ControlNode, public SignalStatistics {
public:
    explicit StatisticsNode(std::shared_ptr<TunerCore> core) : m_core(std::move(core)) {}
    // Each read looks the statistics up again, so values change as soon as the tuner retunes or
    // the configuration changes.
    HResult get_SignalStrength(int32_t* strength) override {
        auto s = m_core->Statistics();
        if (strength == nullptr || s.strengthFails) {
            return E_FAIL;
        }
        *strength = s.strength;
        return S_OK;
    }
    HResult get_SignalQuality(int32_t* quality) override {
        auto s = m_core->Statistics();
        if (quality == nullptr || s.qualityFails) {
            return E_FAIL;
        }
        *quality = s.quality;
        return S_OK;
    }
    HResult get_SignalLocked(uint8_t* locked) override {
        auto s = m_core->Statistics();
        if (locked == nullptr || s.lockedFails) {
            return E_FAIL;
        }
        *locked = s.locked ? 1 : 0;
        return S_OK;
    }

private:
    std::shared_ptr<TunerCore> m_core;
};

class RfNode final : public ControlNode, public FrequencyFilter, public DigitalDemodulator {
public:
    explicit RfNode(std::shared_ptr<TunerCore> core) : m_core(std::move(core)) {}
    HResult put_Frequency(uint32_t kilohertz) override {
        // The frequency is only staged here and takes effect on CommitChanges. A later put before
        // the commit overwrites it.
        m_core->pending = kilohertz;
        return S_OK;
    }
    HResult put_SpectralInversion(int32_t inversion) override {
        m_core->inversion = inversion;
        // The value is also stored in the shared state, which keeps the last inversion set by any
        // tuner.
        m_core->state->lastInversion = inversion;
        return S_OK;
    }
    HResult get_SpectralInversion(int32_t* inversion) override {
        if (inversion == nullptr) {
            return E_POINTER;
        }
        *inversion = m_core->inversion;
        return S_OK;
    }

private:
    std::shared_ptr<TunerCore> m_core;
};

class NetworkInputPin final : public Pin {
public:
    NetworkInputPin(BaseFilter* owner, const Guid& provider)
        : Pin(owner, "Input0", PinDirection::Input), m_provider(provider) {}
    HResult CheckMediaType(const MediaType& type) override {
        // Connects only to a network provider of this tuner's kind, whose output offer names its
        // own class.
        return type.majorType == MEDIATYPE_BdaNetwork && type.networkProvider == m_provider
                   ? S_OK
                   : VFW_E_CANNOT_CONNECT;
    }

private:
    Guid m_provider;
};

class SignalOutputPin final : public Pin {
public:
    SignalOutputPin(BaseFilter* owner, int stages)
        : Pin(owner, "MPEG2 Transport", PinDirection::Output), m_stages(stages) {}
    HResult CheckMediaType(const MediaType& type) override {
        MediaType own;
        GetMediaType(0, &own);
        return type == own ? S_OK : VFW_E_CANNOT_CONNECT;
    }
    HResult GetMediaType(int position, MediaType* type) override {
        if (position < 0) {
            return E_INVALIDARG;
        }
        if (position > 0) {
            return VFW_S_NO_MORE_ITEMS;
        }
        // With no receivers configured, the tuner emits a transport stream directly. Otherwise it
        // emits a signal that needs that many receiver stages.
        if (m_stages == 0) {
            *type = plat::bda::detail::TransportStreamType();
        } else {
            *type = MediaType{};
            type->majorType = MEDIATYPE_Stream;
            type->subType = MEDIASUBTYPE_BdaSignal;
            type->stagesLeft = m_stages;
        }
        return S_OK;
    }

private:
    int m_stages;
};

class SimTuner final : public BaseFilter,
                       public Object,
                       public TunerDevice,
                       public BdaTopology,
                       public BdaDeviceControl {
public:
    SimTuner(std::shared_ptr<SimState> state, const TunerConfig& tuner)
        : BaseFilter(plat::com::GUID_NULL), m_provider(ProviderOf(tuner.kind)) {
        m_core = std::make_shared<TunerCore>();
        m_core->state = std::move(state);
        m_input = std::make_unique<NetworkInputPin>(this, m_provider);
        m_output = std::make_unique<SignalOutputPin>(this, tuner.receivers);
        std::lock_guard lock(m_core->state->mutex);
        auto& flags = m_core->state->lossFlags;
        // Under the shared mutex, flags of tuners already destroyed are dropped before this one is
        // added, so the list does not grow with every tuner made.
        std::erase_if(flags, [](const auto& flag) { return flag.expired(); });
        flags.push_back(m_core->lost);
    }
    // The streaming thread uses this object, so it is joined before any member is destroyed.
    ~SimTuner() override { StopStreaming(); }

    int GetPinCount() override { return 2; }
    Pin* GetPin(int n) override {
        return n == 0 ? static_cast<Pin*>(m_input.get()) : n == 1 ? m_output.get() : nullptr;
    }

    HResult Run() override {
        BaseFilter::Run();
        std::lock_guard lock(m_threadMutex);
        // Starts a thread only when none runs and the tuner is not lost. Run returns S_OK in every
        // case, including when a thread was already running.
        if (!m_thread.joinable() && !m_core->lost->load()) {
            m_stop = false;
            // m_stop is cleared first, so a stop left from an earlier run does not end the new
            // thread at once.
            m_thread = std::thread([this] { Stream(); });
        }
        return S_OK;
    }
    HResult Pause() override {
        // Pause also stops delivery, so samples flow only while running.
        StopStreaming();
        return BaseFilter::Pause();
    }
    HResult Stop() override {
        StopStreaming();
        return BaseFilter::Stop();
    }

    HResult ApplyTuneRequest(const Guid& provider, const Locator& locator) override {
        // A request for another network kind, or to a lost tuner, fails before anything is counted
        // or recorded.
        if (provider != m_provider || m_core->lost->load()) {
            return E_FAIL;
        }
        ++m_core->state->tuneRequests;
        {
            std::lock_guard lock(m_core->state->mutex);
            m_core->state->lastLocator = locator.ToText();
        }
        // A locator without a positive carrier frequency is still counted and recorded, but the
        // tuned frequency stays as it was.
        if (locator.carrierFrequency > 0) {
            m_core->frequency = static_cast<uint32_t>(locator.carrierFrequency);
            // Bumping the serial makes the streaming thread reload the source and start again from
            // the beginning of the file.
            ++m_core->tuneSerial;
        }
        return S_OK;
    }

    HResult GetNodeTypes(uint32_t maxCount, std::vector<uint32_t>* types) override {
        if (types == nullptr) {
            return E_POINTER;
        }
        *types = {0, 1};
        // Node 0 carries signal statistics and node 1 the RF controls. A smaller maxCount
        // truncates the list, so maxCount 1 gives just {0}.
        types->resize(std::min<size_t>(types->size(), maxCount));
        return S_OK;
    }
    HResult GetNodeInterfaces(uint32_t nodeType, uint32_t maxCount,
                              std::vector<Guid>* interfaces) override {
        if (interfaces == nullptr) {
            return E_POINTER;
        }
        if (nodeType == 0) {
            *interfaces = {IID_IBDA_SignalStatistics};
        } else if (nodeType == 1) {
            *interfaces = {IID_IBDA_FrequencyFilter, IID_IBDA_DigitalDemodulator};
        } else {
            return E_INVALIDARG;
        }
        interfaces->resize(std::min<size_t>(interfaces->size(), maxCount));
        return S_OK;
    }
    HResult GetControlNode(uint32_t inputPin, uint32_t outputPin, uint32_t nodeType,
                           std::shared_ptr<ControlNode>* node) override {
        if (node == nullptr) {
            return E_POINTER;
        }
        // There is one path, input pin 0 to output pin 1. Each call makes a new node, but every
        // node shares this tuner's core.
        if (inputPin != 0 || outputPin != 1 || nodeType > 1) {
            return E_INVALIDARG;
        }
        if (nodeType == 0) {
            *node = std::make_shared<StatisticsNode>(m_core);
        } else {
            *node = std::make_shared<RfNode>(m_core);
        }
        return S_OK;
    }

    HResult StartChanges() override {
        // Clearing the staged frequency means a commit without a new put_Frequency does not
        // retune.
        m_core->pending = 0;
        return S_OK;
    }
    HResult CheckChanges() override { return S_OK; }
    HResult CommitChanges() override {
        // The "commit" step runs first, so when it fails the staged frequency stays for a later
        // commit.
        const HResult step = m_core->state->Step("commit");
        if (Failed(step)) {
            return step;
        }
        if (m_core->lost->load()) {
            return E_FAIL;
        }
        ++m_core->state->rfCommits;
        // exchange takes the staged value and clears it, so one commit applies each put_Frequency.
        // A commit with nothing staged is still counted but does not retune.
        if (const uint32_t pending = m_core->pending.exchange(0); pending != 0) {
            m_core->frequency = pending;
            ++m_core->tuneSerial;
        }
        return S_OK;
    }

private:
    void StopStreaming() {
        std::lock_guard lock(m_threadMutex);
        if (m_thread.joinable()) {
            {
                // m_stop is set under the wait mutex, so the streaming thread cannot test the
                // flag, miss it and then sleep through the notify.
                std::lock_guard wake(m_wakeMutex);
                m_stop = true;
            }
            m_wake.notify_all();
            // Runs under m_threadMutex, so Run, Pause and Stop on different threads cannot start
            // and join the thread at the same time.
            m_thread.join();
        }
    }

    // Waits until `until` or a stop; false on a stop.
    bool WaitUntil(Clock::time_point until) {
        std::unique_lock lock(m_wakeMutex);
        // With a predicate, wait_until returns true whenever the stop flag is set, even at the
        // deadline, so a stop always ends the wait.
        return !m_wake.wait_until(lock, until, [&] { return m_stop.load(); });
    }

    void Stream() {
        // The seed is fixed, so every streaming thread draws the same sequence of random sizes.
        std::mt19937 random(12345);
        std::vector<uint8_t> scratch;
        // tuneSerial starts at 0, so the first pass through the loop loads the source.
        uint32_t serial = ~0u;
        std::shared_ptr<StreamSource> source;
        size_t position = 0;
        uint64_t sent = 0;
        Clock::time_point start;
        while (true) {
            // Device loss is checked before each sample: the thread posts EC_DEVICE_LOST to its
            // graph, if it has one, and ends. Run will not restart it while the flag is set.
            if (m_core->lost->load()) {
                if (FilterGraph* graph = Graph()) {
                    graph->NotifyEvent(EC_DEVICE_LOST, 0, 0);
                }
                return;
            }
            if (const uint32_t now = m_core->tuneSerial.load(); now != serial) {
                serial = now;
                // A retune, by request or by commit, reloads the source and restarts both the file
                // position and the pacing clock.
                source = m_core->state->Source(m_core->frequency.load());
                position = 0;
                sent = 0;
                start = Clock::now();
            }
            // With nothing to play, before a first tune or with no source for the frequency, the
            // thread polls every 10 ms for a retune or a stop.
            if (source == nullptr) {
                if (!WaitUntil(Clock::now() + std::chrono::milliseconds(10))) {
                    return;
                }
                continue;
            }
            // Example: with sampleMin 188 and random sizes off, every sample is 188 bytes. With
            // random sizes on and sampleMax 1880, each size is drawn from 188 to 1880 inclusive.
            const SimConfig config = SampleConfig();
            uint32_t size = config.sampleMin;
            if (config.randomSamples) {
                size = std::uniform_int_distribution<uint32_t>(config.sampleMin,
                                                               config.sampleMax)(random);
            }
            if (source->rate > 0) {
                // Pacing counts total bytes since the last retune, so timing slips do not
                // accumulate. At 1,000,000 bytes per second, after 500,000 bytes the next sample
                // is due 0.5 s after start.
                const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(sent / source->rate));
                if (due > Clock::now() && !WaitUntil(due)) {
                    return;
                }
            } else if (m_stop) {
                return;
            }
            scratch.resize(size);
            for (size_t filled = 0; filled < size;) {
                // Copies wrap around the file. With a 1000-byte file, position 900 and size 300,
                // it copies 100 bytes, wraps to 0, then copies 200 and leaves position at 200.
                const size_t take = std::min(size - filled, source->Bytes().size() - position);
                std::memcpy(scratch.data() + filled, source->Bytes().data() + position, take);
                filled += take;
                position = (position + take) % source->Bytes().size();
            }
            BufferSample sample(scratch.data(), static_cast<int32_t>(size));
            m_output->Deliver(&sample);
            sent += size;
            // Counted once Deliver returns, whatever it returned.
            m_core->state->bytesDelivered += size;
        }
    }

    // Sample sizes are read once per sample: a configuration can change
    // between two samples.
    SimConfig SampleConfig() {
        // Only the three size fields are copied under the shared mutex, not the whole
        // configuration.
        std::lock_guard lock(m_core->state->mutex);
        SimConfig sizes;
        sizes.randomSamples = m_core->state->config.randomSamples;
        sizes.sampleMin = m_core->state->config.sampleMin;
        sizes.sampleMax = m_core->state->config.sampleMax;
        return sizes;
    }

    Guid m_provider;
    std::shared_ptr<TunerCore> m_core;
    std::unique_ptr<NetworkInputPin> m_input;
    std::unique_ptr<SignalOutputPin> m_output;
    std::mutex m_threadMutex;
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
};

}  // namespace

std::shared_ptr<BaseFilter> MakeSimTuner(const std::shared_ptr<SimState>& state,
                                         const TunerConfig& tuner) {
    return std::make_shared<SimTuner>(state, tuner);
}

}  // namespace plat::bda::sim::detail
