// The host's callback object of one client. The reply reader waits here
// while none is set, so replies stay in the pipe (nothing is read, nothing
// is lost) until the host sets one, and it does not spin meanwhile.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "swfbridge/swfbridge.h"

namespace swfbridge {

class CallbackSlot {
public:
    void Set(FlashClientCallback* callback);
    FlashClientCallback* Get() const { return callback_.load(std::memory_order_acquire); }

    // Waits until a callback is set or `stop` is true (see Wake). Returns
    // the callback, or null when stopped.
    FlashClientCallback* WaitFor(const std::atomic<bool>& stop);
    // Wakes every WaitFor to look at its stop flag again.
    void Wake();

private:
    std::atomic<FlashClientCallback*> callback_{nullptr};
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace swfbridge
