// The one clock of the platform layer: tick counts, sleeps and time-outs.
//
// Tests switch the clock to a virtual mode so that an 81-second watchdog or a
// 60-second time-out runs in milliseconds:
//   - Manual: virtual time stands still until AdvanceClock() moves it;
//     sleepers and waiters wake when their deadline has been passed.
//   - Auto: every Sleep() moves virtual time forward by its own length at
//     once, so whole programs run their pauses instantly.
// The environment variable VXT_CLOCK ("real", "manual", "auto") picks the
// mode at start, so programs started by integration tests follow it too.
#pragma once

#include <chrono>
#include <cstdint>

namespace plat {

enum class ClockMode { Real, Manual, Auto };

// Milliseconds since an arbitrary start; wraps like the 32-bit tick count.
uint32_t GetTickCount();
uint64_t GetTickCount64();

// Sleeps on the platform clock. A kill point (kill_point.h).
void Sleep(uint32_t milliseconds);

ClockMode GetClockMode();
void SetClockMode(ClockMode mode);
// Moves virtual time forward (Manual and Auto modes) and wakes every sleeper
// and waiter whose deadline has passed. Does nothing in Real mode.
void AdvanceClock(uint64_t milliseconds);

// Deadline helper for waits with a time-out on the platform clock.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// Called by waiters to learn about virtual-time changes: returns a counter
// that AdvanceClock() increments, and blocks (in real time, at most
// `realSliceMs`) until it changes. Used by Event and the window system to
// wait on a virtual deadline without spinning.
uint64_t ClockGeneration();
void WaitClockChange(uint64_t generation, uint32_t realSliceMs);

}  // namespace plat
