// Outcome of a wait on a named object (mutex or event), with the Windows
// values written once.
#pragma once

#include <cstdint>

namespace plat {

enum class WaitResult : uint32_t {
    Signaled = 0,      // the event was set, or the mutex is now ours
    Abandoned = 0x80,  // the mutex is ours, but its last owner died holding it
    TimedOut = 0x102,  // nothing happened within the time-out
    Failed = 0xFFFFFFFF,
};

}  // namespace plat
