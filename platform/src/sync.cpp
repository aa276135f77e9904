#include "platform/sync.h"

#include "clock_wait.h"
#include "platform/kill_point.h"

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
    KillPoint();
    KillPointWake wake([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        cv_.notify_all();
    });
    bool taken = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        detail::WaitOnClock(lock, cv_, timeoutMs, [&] { return set_ || wake.Pending(); });
        if (wake.Pending()) {
            // A killed thread does not take an auto-reset event with it.
            lock.unlock();
            KillPoint();
            lock.lock();
        }
        taken = set_;
        if (set_ && reset_ == EventReset::Auto) {
            set_ = false;
        }
    }
    KillPoint();
    return taken;
}

bool WaitOnClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint32_t timeoutMs, const std::function<bool()>& done) {
    return detail::WaitOnClock(lock, cv, timeoutMs, done);
}

}  // namespace plat
