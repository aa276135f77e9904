// The system's version as programs written for the original system query
// it. Only the major number is read anywhere; it tells the old system (5 or
// lower) from a newer one, whose video paths behave differently.
//
// The number comes from the setting VXT_SYSTEM_MAJOR_VERSION (a decimal
// number); without it, or with a text that is not a number, a newer system
// (6) is answered. Tests may set it in process.
#pragma once

#include <cstdint>

namespace plat {

inline constexpr uint32_t kDefaultSystemMajorVersion = 6;

uint32_t GetSystemMajorVersion();
// Overrides the setting in this process; 0 returns to the setting.
void SetSystemMajorVersion(uint32_t major);

}  // namespace plat
