/*
 * Runs calls one at a time in the order they arrive, using tickets. Each caller takes the next
 * ticket and waits until the serving count reaches it. A thread that already holds the turn skips
 * the queue.
 */
#include "call_queue.h"

namespace linkprobe {

CallQueue::Turn::Turn(CallQueue& queue) : queue_(queue) {
    // Only the holder's own thread can see its id here, because Leave clears holder_ before
    // passing the turn on.
    nested_ = queue_.holder_.load() == std::this_thread::get_id();
    if (!nested_)
        queue_.Enter();
}

CallQueue::Turn::~Turn() {
    if (!nested_)
        queue_.Leave();
}

void CallQueue::Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t ticket = nextTicket_++;
    turnPassed_.wait(lock, [&] { return serving_ == ticket; });
    holder_.store(std::this_thread::get_id());
}

void CallQueue::Leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holder_.store(std::thread::id());
        ++serving_;
    }
    turnPassed_.notify_all();
}

uint64_t CallQueue::Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The holder has a ticket too but does not wait.
    const uint64_t queued = nextTicket_ - serving_;
    return queued > 0 ? queued - 1 : 0;
}

CallQueue& TheCallQueue() {
    static CallQueue queue;
    return queue;
}

}  // namespace linkprobe
