// Condition-variable waits with a time-out on the platform clock, shared by
// the layer's events and thread waits.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace plat::detail {

// Waits on `cv`, whose mutex `lock` holds, until `ready()` answers true or
// `timeoutMs` of the platform clock have passed (kInfinite: for ever). True
// when ready. On the virtual clock the deadline is watched in short real
// slices; in Auto mode a wait nobody ends moves the clock itself, at one
// fiftieth of real speed, as Sleep() does.
template <typename Ready>
bool WaitOnClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint32_t timeoutMs, Ready ready) {
    if (timeoutMs == kInfinite) {
        cv.wait(lock, ready);
        return true;
    }
    if (GetClockMode() == ClockMode::Real) {
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    const uint64_t deadline = GetTickCount64() + timeoutMs;
    constexpr uint32_t kSliceMs = 2;
    // Back on the real clock, a virtual deadline means nothing: the wait
    // ends, as a virtual sleep does.
    while (!ready() && GetClockMode() != ClockMode::Real && GetTickCount64() < deadline) {
        cv.wait_for(lock, std::chrono::milliseconds(kSliceMs));
        if (!ready() && GetClockMode() == ClockMode::Auto) {
            const uint64_t now = GetTickCount64();
            if (now < deadline) {
                lock.unlock();
                AdvanceClock(std::min<uint64_t>(deadline - now, kSliceMs * 50));
                lock.lock();
            }
        }
    }
    return ready();
}

}  // namespace plat::detail
