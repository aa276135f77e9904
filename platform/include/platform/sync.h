// Events with time-outs on the platform clock, for thread hand-offs such as
// "worker done" signals and stop requests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace plat {

enum class EventReset { Manual, Auto };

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
