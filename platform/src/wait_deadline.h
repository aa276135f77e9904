// Time-outs of waits on cross-process objects, on the platform clock. The
// kernel waits in real time, so a wait runs in slices: in real mode up to a
// cap, in the virtual modes in short real slices that watch virtual time
// (and move it in Auto mode, as Event::Wait does).
#pragma once

#include <chrono>
#include <cstdint>

namespace plat::detail {

class WaitDeadline {
public:
    explicit WaitDeadline(uint32_t timeoutMs);

    // True once the time-out has passed (never for kInfinite).
    bool Passed() const;
    // Real time to wait next: at most `cap`, never past the deadline.
    std::chrono::nanoseconds NextSlice(std::chrono::nanoseconds cap) const;
    // Called after a slice ended without success.
    void AfterSlice() const;

private:
    bool infinite_;
    bool real_;
    std::chrono::steady_clock::time_point realDeadline_;
    uint64_t virtualDeadline_ = 0;
};

}  // namespace plat::detail
