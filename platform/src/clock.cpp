/*
 * Keeps the platform clock in one of three modes: real monotonic milliseconds, or virtual time
 * that moves only through AdvanceClock (Manual) or through the sleeps themselves (Auto). The mode
 * starts from VXT_CLOCK and can be changed later. All state lives in one never-freed block. Each
 * mode change or advance raises the generation and wakes every waiter, so virtual sleepers and
 * WaitClockChange look again. Sleep is a kill point both on entry and on return.
 */
#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/kill_point.h"
#include "thread_block.h"

namespace plat {
namespace {

uint64_t RealTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Only "manual" and "auto" select a virtual mode; any other value means Real.
ClockMode ModeFromEnvironment() {
    const char* value = std::getenv("VXT_CLOCK");
    if (value == nullptr) {
        return ClockMode::Real;
    }
    if (std::strcmp(value, "manual") == 0) {
        return ClockMode::Manual;
    }
    if (std::strcmp(value, "auto") == 0) {
        return ClockMode::Auto;
    }
    return ClockMode::Real;
}

// All clock state behind one lock; sleepers on the virtual clock wait on the
// condition variable that AdvanceClock() notifies.
struct ClockState {
    std::mutex mutex;
    std::condition_variable advanced;
    std::atomic<ClockMode> mode{ModeFromEnvironment()};
    // Starts at the real time, so virtual ticks go on from where real ticks stood.
    std::atomic<uint64_t> virtualNow{RealTicks()};
    // Counts clock changes; waiters compare it to notice any change at all.
    std::atomic<uint64_t> generation{0};
};

ClockState& State() {
    static ClockState* state = new ClockState;  // never destroyed: threads may sleep at exit
    return *state;
}

}  // namespace

uint64_t GetTickCount64() {
    ClockState& s = State();
    if (s.mode.load() == ClockMode::Real) {
        return RealTicks();
    }
    return s.virtualNow.load();
}

// Truncated to 32 bits, so the value wraps about every 49.7 days.
uint32_t GetTickCount() {
    return static_cast<uint32_t>(GetTickCount64());
}

ClockMode GetClockMode() {
    return State().mode.load();
}

void SetClockMode(ClockMode mode) {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only a switch from Real restarts virtual time. A switch between the two virtual modes keeps
    // the virtual time.
    if (s.mode.load() == ClockMode::Real && mode != ClockMode::Real) {
        s.virtualNow = RealTicks();  // virtual time goes on from the real one
    }
    s.mode = mode;
    ++s.generation;
    s.advanced.notify_all();
}

void AdvanceClock(uint64_t milliseconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Has no effect in Real mode: neither the time nor the generation changes.
    if (s.mode.load() == ClockMode::Real) {
        return;
    }
    s.virtualNow += milliseconds;
    ++s.generation;
    s.advanced.notify_all();
}

void Sleep(uint32_t milliseconds) {
    KillPoint();
    ClockState& s = State();
    switch (s.mode.load()) {
        case ClockMode::Real:
            if (milliseconds == 0) {
                std::this_thread::yield();
            } else if (detail::ThreadBlock* self = detail::CurrentThreadBlock()) {
                detail::SleepOnBlock(*self, milliseconds);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            }
            break;
        case ClockMode::Auto: {
            // Time jumps at once; a short real pause keeps polling loops
            // from spinning and lets other threads run.
            AdvanceClock(milliseconds);
            // Sleep(500) pauses 10 real ms, Sleep(5000) pauses 20 (the cap), and Sleep(40) only
            // yields.
            const uint32_t realMs = std::min<uint32_t>(milliseconds / 50, 20);
            if (realMs == 0) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
            }
            break;
        }
        case ClockMode::Manual: {
            // Notifies under the clock lock, so a kill request cannot slip in between the waiter's
            // check and its wait.
            KillPointWake wake([&s] {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.advanced.notify_all();
            });
            std::unique_lock<std::mutex> lock(s.mutex);
            // The wait also ends when the mode returns to Real.
            const uint64_t deadline = s.virtualNow.load() + milliseconds;
            s.advanced.wait(lock, [&] {
                return s.virtualNow.load() >= deadline || s.mode.load() == ClockMode::Real ||
                       wake.Pending();
            });
            break;
        }
    }
    // A terminate that arrives during the sleep unwinds here instead of after the caller's next
    // step.
    KillPoint();
}

uint64_t ClockGeneration() {
    return State().generation.load();
}

// Returns after at most realSliceMs of real time, or earlier once the generation differs. Read
// ClockGeneration before the check that leads here, so that a change made in between is not
// missed.
void WaitClockChange(uint64_t generation, uint32_t realSliceMs) {
    ClockState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.advanced.wait_for(lock, std::chrono::milliseconds(realSliceMs),
                        [&] { return s.generation.load() != generation; });
}

}  // namespace plat
