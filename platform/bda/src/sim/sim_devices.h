// The simulated devices: tuner, receiver component, transport-information
// filter, CA device. Each reads the simulator's shared state (SimState).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/bda/base_filter.h"
#include "sim_config.h"
#include "stream_source.h"

namespace plat::bda::sim::detail {

// What the simulator's devices share: the configuration, counters, the
// sources loaded so far and every tuner's loss flag.
struct SimState {
    std::mutex mutex;
    SimConfig config;
    std::map<uint32_t, std::shared_ptr<StreamSource>> sources;  // by kHz
    std::vector<std::weak_ptr<std::atomic<bool>>> lossFlags;
    std::vector<std::string> caLog;
    std::string lastLocator;
    std::map<int, std::weak_ptr<BaseFilter>> receivers;  // bound components
    std::atomic<int32_t> lastInversion{0};
    std::map<std::string, uint32_t> stepCounts;  // passes of each failing step
    std::atomic<uint64_t> graphBuilds{0};
    std::atomic<uint64_t> tuneRequests{0};
    std::atomic<uint64_t> rfCommits{0};
    std::atomic<uint64_t> bytesDelivered{0};
    std::atomic<uint64_t> caCommands{0};

    // The source of a frequency (loaded on first use); null when none plays.
    std::shared_ptr<StreamSource> Source(uint32_t kilohertz);
    SimConfig Config();
    // Fails or slows a step as configured.
    HResult Step(std::string_view step);
};

std::shared_ptr<BaseFilter> MakeSimTuner(const std::shared_ptr<SimState>& state,
                                         const TunerConfig& tuner);
std::shared_ptr<BaseFilter> MakeSimReceiver(int index);
std::shared_ptr<BaseFilter> MakeSimTif();
std::shared_ptr<BaseFilter> MakeSimCaDevice(const std::shared_ptr<SimState>& state);

}  // namespace plat::bda::sim::detail
