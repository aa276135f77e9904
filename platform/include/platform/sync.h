// Events with time-outs on the platform clock, for thread hand-offs such as
// "worker done" signals and stop requests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/clock.h"

namespace plat {

enum class EventReset { Manual, Auto };

// Waits on `cv`, with `lock` held, until `done` answers true or `timeoutMs`
// passed on the platform clock (kInfinite waits for ever). In the virtual
// modes the deadline is watched in short real slices, and in Auto mode a
// wait nobody ends moves the clock on itself, as Sleep() does. Returns
// `done()` as it stands at the end.
bool WaitOnClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint32_t timeoutMs, const std::function<bool()>& done);

class Event {
public:
    explicit Event(EventReset reset = EventReset::Manual, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was set before the time-out (kInfinite waits for
    // ever). An auto-reset event is cleared by the wait that takes it. A kill
    // point (kill_point.h).
    bool Wait(uint32_t timeoutMs = kInfinite);

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    EventReset reset_;
    bool set_;
};

}  // namespace plat
