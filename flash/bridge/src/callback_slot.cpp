/*
 * Holds the host's callback in an atomic, so Get needs no lock; Set and Wake notify under the
 * mutex, so a WaitFor between its check and its sleep cannot miss them.
 */
#include "callback_slot.h"

namespace swfbridge {

void CallbackSlot::Set(FlashClientCallback* callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_.store(callback, std::memory_order_release);
    changed_.notify_all();
}

FlashClientCallback* CallbackSlot::WaitFor(const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stop.load() || Get() != nullptr; });
    return stop.load() ? nullptr : Get();
}

void CallbackSlot::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

}  // namespace swfbridge
