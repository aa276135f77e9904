// Numbers the layer takes from its environment settings (VXT_PROCESSOR_COUNT,
// VXT_HTTP_PORT, VXT_DISPLAY_DEPTH ...), read one way for all of them.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

// The decimal number the environment variable `name` holds, when it holds a
// number and nothing after it and the number lies from `min` to `max`;
// nullopt when it is unset or holds anything else.
std::optional<uint32_t> EnvironmentNumber(const char* name, uint32_t min, uint32_t max);

}  // namespace plat
