/*
 * The system major version: a non-zero value stored by SetSystemMajorVersion wins. Otherwise it is
 * VXT_SYSTEM_MAJOR_VERSION, read on every call, when that is a whole decimal number from 1 to 100,
 * and otherwise kDefaultSystemMajorVersion.
 */
#include "platform/system_version.h"

#include <atomic>
#include <cstdlib>

namespace plat {

namespace {

std::atomic<uint32_t> g_override{0};

uint32_t FromSetting() {
    const char* value = std::getenv("VXT_SYSTEM_MAJOR_VERSION");
    if (value == nullptr || *value == '\0') {
        return kDefaultSystemMajorVersion;
    }
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 10);
    // Trailing text such as "10x", a 0, or a number above 100 falls back to the default.
    if (*end != '\0' || number == 0 || number > 100) {
        return kDefaultSystemMajorVersion;
    }
    return static_cast<uint32_t>(number);
}

}  // namespace

uint32_t GetSystemMajorVersion() {
    const uint32_t forced = g_override.load();
    return forced != 0 ? forced : FromSetting();
}

void SetSystemMajorVersion(uint32_t major) {
    g_override.store(major);
}

}  // namespace plat
