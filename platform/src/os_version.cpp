/*
 * Reports the OS version. A per-process override comes first, then the VXT_OS_VERSION setting,
 * then a default-constructed OsVersion. The override is guarded by a mutex, so
 * SetOsVersionOverride may run alongside readers. The setting is parsed strictly by ParseVersion,
 * whose helpers TakeNumber and TakeDot consume the view in place.
 */
#include "platform/os_version.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace plat {
namespace {

std::mutex g_overrideLock;
std::optional<OsVersion> g_override;

// A decimal number of one to nine digits at the start of `text`, which moves
// past it.
std::optional<uint32_t> TakeNumber(std::string_view& text) {
    size_t digits = 0;
    uint32_t value = 0;
    // Stopping at nine digits keeps the value below 10^9, inside uint32_t; a tenth digit stays in
    // the text and makes ParseVersion fail.
    while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return value;
}

bool TakeDot(std::string_view& text) {
    if (text.empty() || text.front() != '.') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// "major.minor" or "major.minor.build"; nullopt for anything else.
std::optional<OsVersion> ParseVersion(std::string_view text) {
    const auto major = TakeNumber(text);
    if (!major || !TakeDot(text)) {
        return std::nullopt;
    }
    const auto minor = TakeNumber(text);
    if (!minor) {
        return std::nullopt;
    }
    std::optional<uint32_t> build = 0;
    // The build is optional: "10.0" gives build 0, "10.0.19041" gives 19041, and "10.0." or
    // "10.0x" fail.
    if (!text.empty() && (!TakeDot(text) || !(build = TakeNumber(text)))) {
        return std::nullopt;
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return OsVersion{*major, *minor, *build};
}

}  // namespace

std::optional<OsVersion> GetOsVersion() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (g_override) {
            return g_override;
        }
    }
    const char* setting = std::getenv("VXT_OS_VERSION");
    if (setting == nullptr) {
        // An unset variable gives the default, while a set but malformed one gives nullopt.
        return OsVersion{};
    }
    return ParseVersion(setting);
}

void SetOsVersionOverride(std::optional<OsVersion> version) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_override = version;
}

}  // namespace plat
