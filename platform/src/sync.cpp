#include "platform/sync.h"

#include <algorithm>

namespace plat {

Event::Event(EventReset reset, bool initiallySet) : reset_(reset), set_(initiallySet) {}

void Event::Set() {
    // Notified under the lock: a waiter may destroy the event as soon as it
    // sees it set.
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    cv_.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool Event::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!WaitOnClock(lock, cv_, timeoutMs, [&] { return set_; })) {
        return false;
    }
    if (reset_ == EventReset::Auto) {
        set_ = false;
    }
    return true;
}

bool WaitOnClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint32_t timeoutMs, const std::function<bool()>& done) {
    if (timeoutMs == kInfinite) {
        cv.wait(lock, done);
        return true;
    }
    if (GetClockMode() == ClockMode::Real) {
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }
    // Virtual clock: the deadline is in virtual time. Wake in short real
    // slices to see it pass; in Auto mode a wait nobody ends moves the clock
    // itself, at one fiftieth of real speed, as Sleep() does.
    const uint64_t deadline = GetTickCount64() + timeoutMs;
    const uint32_t slice = 2;
    while (!done() && GetTickCount64() < deadline) {
        cv.wait_for(lock, std::chrono::milliseconds(slice));
        if (!done() && GetClockMode() == ClockMode::Auto) {
            const uint64_t now = GetTickCount64();
            if (now < deadline) {
                lock.unlock();
                AdvanceClock(std::min<uint64_t>(deadline - now, slice * 50));
                lock.lock();
            }
        }
    }
    return done();
}

}  // namespace plat
