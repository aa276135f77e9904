/*
 * Simulates the broadcast device backend from a text configuration loaded from the VXT_BDA_SIM
 * file or through Configure. Shared SimState holds the configuration, the loaded stream sources,
 * step counters, receiver bindings and logs. Backend calls and the simulated devices read that
 * state, while the control functions and the exported C command entry point reconfigure it or read
 * it back. One simulator object exists for the life of the process.
 */
#include "sim_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/bda/sim_device.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "sim_devices.h"

namespace plat::bda::sim {
namespace detail {

// Returns the stream loaded for a frequency in kHz, or null when none is configured.
std::shared_ptr<StreamSource> SimState::Source(uint32_t kilohertz) {
    std::lock_guard lock(mutex);
    auto it = sources.find(kilohertz);
    return it != sources.end() ? it->second : nullptr;
}

SimConfig SimState::Config() {
    std::lock_guard lock(mutex);
    return config;
}

// Every backend step ends here. A step listed in slowSteps sleeps for its delay, and a step listed
// in faults passes its allowed number of times and then fails.
HResult SimState::Step(std::string_view step) {
    uint32_t slowMs = 0;
    bool fails = false;
    {
        std::lock_guard lock(mutex);
        if (auto it = config.slowSteps.find(std::string(step)); it != config.slowSteps.end()) {
            slowMs = it->second;
        }
        if (auto it = config.faults.find(std::string(step)); it != config.faults.end()) {
            // For example, "fault = run|2" lets the first two run steps pass, since counts 0 and 1
            // are below 2. From the third call on, every run step fails. A count of 0 fails from
            // the first call.
            fails = stepCounts[it->first]++ >= it->second;
        }
    }
    // The sleep happens after the lock is released, so other threads can use the state while one
    // step is held up.
    if (slowMs != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    }
    return fails ? E_FAIL : S_OK;
}

namespace {

class Simulator final : public DeviceBackend {
public:
    Simulator() : m_state(std::make_shared<SimState>()) {
        // A bad configuration file only prints a warning, and the simulator keeps its default
        // configuration.
        const char* path = std::getenv("VXT_BDA_SIM");
        if (path != nullptr && *path != '\0') {
            std::string error;
            if (!ConfigureFile(path, &error)) {
                std::fprintf(stderr, "broadcast simulator: %s: %s\n", path, error.c_str());
            }
        }
    }

    HResult Devices(const Guid& category, std::vector<DeviceDescription>* devices) override {
        devices->clear();
        const SimConfig config = m_state->Config();
        // Each create function captures the shared state, so the filters it builds keep that state
        // alive.
        auto state = m_state;
        if (category == KSCATEGORY_BDA_NETWORK_TUNER) {
            for (const auto& tuner : config.tuners) {
                devices->push_back(
                    {tuner.name, true, [state, tuner] { return MakeSimTuner(state, tuner); }});
            }
        } else if (category == KSCATEGORY_BDA_RECEIVER_COMPONENT) {
            // A component is one device: it is bound into one graph at a time.
            for (int i = 1; i <= config.receiverComponents; ++i) {
                devices->push_back({Utf8ToUtf16("Sim Receiver Component " + std::to_string(i)),
                                    true, [state, i]() -> std::shared_ptr<BaseFilter> {
                                        // Each component number has a weak slot in receivers.
                                        // While a filter from an earlier bind is alive, binding
                                        // returns null, and once it is destroyed the component can
                                        // be bound again.
                                        std::lock_guard lock(state->mutex);
                                        auto& bound = state->receivers[i];
                                        if (bound.lock() != nullptr) {
                                            return nullptr;
                                        }
                                        auto filter = MakeSimReceiver(i);
                                        bound = filter;
                                        return filter;
                                    }});
            }
        } else if (category == KSCATEGORY_BDA_TRANSPORT_INFORMATION) {
            if (config.tif) {
                devices->push_back({u"Sim Transport Information Filter", true, MakeSimTif});
            }
        } else if (category == KSCATEGORY_CA_DEVICE) {
            if (config.ca) {
                devices->push_back(
                    {kCaDeviceName, true, [state] { return MakeSimCaDevice(state); }});
            }
        }
        return S_OK;
    }

    HResult Step(std::string_view step) override { return m_state->Step(step); }
    void OnGraphCreated() override { ++m_state->graphBuilds; }

    // Parses and loads everything before taking the lock, so a failed parse leaves the running
    // configuration untouched.
    bool Configure(std::string_view text, std::string* error) {
        SimConfig config;
        if (!ParseSimConfig(text, &config, error)) {
            return false;
        }
        // Files are read now, not when a tuner first plays them: a large file
        // would hold up the first samples. Each file is read once.
        std::map<uint32_t, std::shared_ptr<StreamSource>> sources;
        std::map<std::string, std::shared_ptr<StreamSource>> loaded;
        for (const auto& [kilohertz, stream] : config.streams) {
            // Frequencies that name the same path share one loaded source and differ only in their
            // rate wrapper.
            auto& file = loaded[stream.path];
            if (file == nullptr) {
                file = LoadStreamSource(stream.path, kRateFromPcr);
            }
            // A stream that fails to load is dropped without failing the configuration, and its
            // frequency then has no source.
            if (file != nullptr) {
                sources[kilohertz] = WithRate(file, stream.rate);
            }
        }
        std::lock_guard lock(m_state->mutex);
        m_state->config = std::move(config);
        m_state->sources = std::move(sources);
        // A new configuration restarts fault counting and clears the recorded locator, inversion
        // and CA log.
        m_state->stepCounts.clear();
        m_state->lastLocator.clear();
        m_state->lastInversion = 0;
        m_state->caLog.clear();
        return true;
    }

    bool ConfigureFile(const std::string& path, std::string* error) {
        auto text = plat::fs::ReadFile(path);
        if (!text) {
            if (error != nullptr) {
                *error = "cannot be read";
            }
            return false;
        }
        return Configure(*text, error);
    }

    const std::shared_ptr<SimState>& State() const { return m_state; }

private:
    std::shared_ptr<SimState> m_state;
};

Simulator& TheSimulatorObject() {
    // Created on first use and never destroyed, so the simulator outlives every static holder of
    // the backend.
    static auto* simulator = new std::shared_ptr<Simulator>(std::make_shared<Simulator>());
    return **simulator;
}

}  // namespace

std::shared_ptr<DeviceBackend> TheSimulator() {
    static auto* holder = new std::shared_ptr<DeviceBackend>(
        std::shared_ptr<DeviceBackend>(std::shared_ptr<DeviceBackend>{}, &TheSimulatorObject()));
    return *holder;
}

}  // namespace detail

bool Configure(std::string_view text, std::string* error) {
    return detail::TheSimulatorObject().Configure(text, error);
}

bool ConfigureFromFile(const std::string& path, std::string* error) {
    return detail::TheSimulatorObject().ConfigureFile(path, error);
}

Counters GetCounters() {
    // Each counter is read on its own, so the set is not a single snapshot.
    const auto& state = detail::TheSimulatorObject().State();
    return {state->graphBuilds.load(), state->tuneRequests.load(), state->rfCommits.load(),
            state->bytesDelivered.load(), state->caCommands.load()};
}

void LoseDevices() {
    const auto& state = detail::TheSimulatorObject().State();
    std::lock_guard lock(state->mutex);
    // Sets the loss flag of every device still alive and forgets them all, so a device created
    // afterwards is not affected.
    for (auto& weak : state->lossFlags) {
        if (auto flag = weak.lock()) {
            flag->store(true);
        }
    }
    state->lossFlags.clear();
}

std::string LastLocator() {
    const auto& state = detail::TheSimulatorObject().State();
    std::lock_guard lock(state->mutex);
    return state->lastLocator;
}

int32_t LastSpectralInversion() {
    return detail::TheSimulatorObject().State()->lastInversion;
}

std::vector<std::string> CaLog() {
    const auto& state = detail::TheSimulatorObject().State();
    std::lock_guard lock(state->mutex);
    return state->caLog;
}

// Text form of the controls: "counters", "lose", "calog" and "configure <path>". Any other command
// returns "unknown", and a failed configure returns its error text.
std::string Command(std::string_view command) {
    if (command == "counters") {
        const Counters c = GetCounters();
        std::ostringstream text;
        text << "graphs=" << c.graphBuilds << " tunes=" << c.tuneRequests
             << " commits=" << c.rfCommits << " bytes=" << c.bytesDelivered
             << " ca=" << c.caCommands;
        return text.str();
    }
    if (command == "lose") {
        LoseDevices();
        return "lost";
    }
    if (command == "calog") {
        std::string lines;
        for (const auto& line : CaLog()) {
            // The log entries are joined with " / ".
            lines += (lines.empty() ? "" : " / ") + line;
        }
        return lines;
    }
    if (command.rfind("configure ", 0) == 0) {
        std::string error;
        return ConfigureFromFile(std::string(command.substr(10)), &error) ? "ok" : error;
    }
    return "unknown";
}

}  // namespace plat::bda::sim

// C entry point for the text commands. It copies at most size - 1 bytes and a terminating NUL, and
// returns the full answer length, or -1 for a null command. For example, "lose" with size 3 writes
// "lo" and returns 4, so a return value of size or more means the answer was cut short.
extern "C" __attribute__((visibility("default"))) int vxt_bda_sim_command(const char* command,
                                                                          char* answer, int size) {
    if (command == nullptr) {
        return -1;
    }
    const std::string text = plat::bda::sim::Command(command);
    if (answer != nullptr && size > 0) {
        const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(answer, text.data(), count);
        answer[count] = '\0';
    }
    return static_cast<int>(text.size());
}
