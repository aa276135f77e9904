/*
 * Parses an environment variable as a decimal number within [min, max]. It returns nullopt when
 * the variable is unset or empty, has trailing text, is out of range, or contains a minus sign.
 */
#include "platform/environment_number.h"

#include <cstdlib>
#include <cstring>

namespace plat {

std::optional<uint32_t> EnvironmentNumber(const char* name, uint32_t min, uint32_t max) {
    const char* value = std::getenv(name);
    // strtoul would wrap -1 to a huge value, so any '-' is refused first.
    if (value == nullptr || std::strchr(value, '-') != nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (end == value || *end != '\0' || number < min || number > max) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(number);
}

}  // namespace plat
