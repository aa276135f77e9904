/*
 * Time-outs for waits, measured in real time (steady clock) or on the platform tick count,
 * depending on the clock mode at construction. A caller loops: wait for NextSlice, check Passed,
 * call AfterSlice when the slice failed.
 */
#include "wait_deadline.h"

#include <algorithm>

#include "platform/clock.h"

namespace plat::detail {
namespace {

// Virtual modes wait in real slices of at most 2 ms, so a change in virtual time is noticed soon.
constexpr std::chrono::milliseconds kVirtualSlice{2};
// In Auto mode a wait nobody ends moves the clock at one fiftieth of real
// speed, as the other waits of the layer do.
constexpr uint64_t kAutoStepMs = 100;

}  // namespace

// The mode is read once here; a mode change during the wait does not switch which deadline is
// checked.
WaitDeadline::WaitDeadline(uint32_t timeoutMs)
    : infinite_(timeoutMs == kInfinite), real_(GetClockMode() == ClockMode::Real) {
    if (real_) {
        realDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    } else {
        virtualDeadline_ = GetTickCount64() + timeoutMs;
    }
}

bool WaitDeadline::Passed() const {
    if (infinite_) {
        return false;
    }
    return real_ ? std::chrono::steady_clock::now() >= realDeadline_
                 : GetTickCount64() >= virtualDeadline_;
}

std::chrono::nanoseconds WaitDeadline::NextSlice(std::chrono::nanoseconds cap) const {
    if (!real_) {
        return std::min<std::chrono::nanoseconds>(cap, kVirtualSlice);
    }
    if (infinite_) {
        return cap;
    }
    const auto left = realDeadline_ - std::chrono::steady_clock::now();
    return std::clamp<std::chrono::nanoseconds>(left, std::chrono::nanoseconds(0), cap);
}

void WaitDeadline::AfterSlice() const {
    if (GetClockMode() != ClockMode::Auto || infinite_) {
        return;
    }
    const uint64_t now = GetTickCount64();
    if (now < virtualDeadline_) {
        // Moves Auto time at most 100 ms per failed slice and never past the deadline: with 250 ms
        // left it moves 100, 100, then 50.
        AdvanceClock(std::min(virtualDeadline_ - now, kAutoStepMs));
    }
}

}  // namespace plat::detail
