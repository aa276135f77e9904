// The simulated devices' configuration is a file a test or the demo names:
// any text must parse or be refused with the line at fault, never crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/sim_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::bda::sim::detail::SimConfig config;
    std::string error;
    if (!plat::bda::sim::detail::ParseSimConfig(text, &config, &error) &&
        error.rfind("line ", 0) != 0) {
        std::abort();
    }
    for (const auto& tuner : config.tuners) {
        if (tuner.receivers < 0 || tuner.receivers > 7) {
            std::abort();
        }
    }
    return 0;
}
