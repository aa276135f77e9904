// The simulator's configuration as parsed from its text (sim_device.h has
// the format). A parser of outside input: every line is checked, numbers are
// range-checked, and a bad line is named in the error.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plat::bda::sim::detail {

enum class TunerKind { Cable, Terrestrial, Satellite };

struct TunerConfig {
    std::u16string name;
    TunerKind kind = TunerKind::Cable;
    int receivers = 0;  // 0..7
};

// Bytes per second; 0 means "from the clock references", -1 unthrottled.
inline constexpr int64_t kRateFromPcr = 0;
inline constexpr int64_t kUnthrottled = -1;

struct StreamConfig {
    std::string path;
    int64_t rate = kRateFromPcr;
};

struct StatisticsConfig {
    int32_t strength = 0;
    int32_t quality = 0;
    bool locked = false;
    bool strengthFails = false;
    bool qualityFails = false;
    bool lockedFails = false;
};

struct CaReply {
    uint32_t tag = 0;
    std::vector<uint8_t> bytes;
    // The length word the driver writes; by default the bytes' count.
    int64_t length = -1;
};

struct SimConfig {
    std::vector<TunerConfig> tuners;
    int receiverComponents = 6;
    bool tif = true;
    bool ca = true;
    std::map<uint32_t, StreamConfig> streams;  // by kHz
    std::map<uint32_t, StatisticsConfig> statistics;
    bool randomSamples = false;
    uint32_t sampleMin = 18'800;
    uint32_t sampleMax = 18'800;
    bool hasCaReply = false;
    CaReply caReply;
    bool hasCaStatus = false;
    CaReply caStatus;
    std::string caLogPath;
    // Failing steps: how many times each passes before it fails.
    std::map<std::string, uint32_t> faults;
    std::map<std::string, uint32_t> slowSteps;
};

// False with `error` ("line N: ...") for text it cannot take.
bool ParseSimConfig(std::string_view text, SimConfig* config, std::string* error);

}  // namespace plat::bda::sim::detail
