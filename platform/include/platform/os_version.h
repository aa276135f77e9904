// The Windows version the layer answers the system's version query with.
// Code that chooses between the old and the new per-user folders (the
// media library's settings readers) asks it, so both branches run here.
//
// The answer is 6.1 build 7601 unless a setting names another version:
// SetOsVersionOverride() in this process, else the environment variable
// VXT_OS_VERSION ("5.1", "6.1.7601"), which programs started by tests
// inherit. A VXT_OS_VERSION that is not a version makes the query fail, as
// the original query could, so callers' fallbacks can be tested too.
//
// Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

struct OsVersion {
    uint32_t major = 6;
    uint32_t minor = 1;
    uint32_t build = 7601;
};

// The version, or nullopt when the query fails.
std::optional<OsVersion> GetOsVersion();

// Tests answer with a fixed version; nullopt removes the override.
void SetOsVersionOverride(std::optional<OsVersion> version);

}  // namespace plat
