// Helpers for tests of threads: waiting in real time for what another thread
// does, stepping the manual clock, and seeing that a killed body unwound.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/clock.h"

namespace vxt_test {

// Polls `condition` every millisecond of real time; false when it is still
// false after `limit`.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The manual clock for one scope: the real one comes back when the scope
// ends, also when a failed assertion leaves it early.
struct ManualClock {
    ManualClock() { plat::SetClockMode(plat::ClockMode::Manual); }
    ~ManualClock() { plat::SetClockMode(plat::ClockMode::Real); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

// Moves the manual clock on 1 ms at a time with a short real pause after
// each step, so threads polling on the clock follow step by step.
inline void AdvanceInSteps(uint32_t milliseconds,
                           std::chrono::microseconds pause = std::chrono::microseconds(100)) {
    for (uint32_t i = 0; i < milliseconds; ++i) {
        plat::AdvanceClock(1);
        std::this_thread::sleep_for(pause);
    }
}

// Sets its flag when destroyed: a body that holds one shows that it was
// unwound.
struct UnwindMarker {
    std::atomic<bool>& flag;
    ~UnwindMarker() { flag = true; }
};

}  // namespace vxt_test
