// The call queue: threads take their turns in the order they arrive, and the
// thread holding the turn passes straight through.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "call_queue.h"

using linkprobe::CallQueue;

namespace {

// Waits, with a generous bound, until `count` threads wait for their turn.
bool AwaitWaiting(const CallQueue& queue, uint64_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue.Waiting() < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(CallQueue, TurnsGoInArrivalOrder) {
    CallQueue queue;
    std::optional<CallQueue::Turn> first(std::in_place, queue);
    EXPECT_FALSE(first->nested());

    std::mutex mutex;
    std::vector<int> served;
    std::vector<std::thread> threads;
    for (int i = 1; i <= 4; ++i) {
        threads.emplace_back([&, i] {
            CallQueue::Turn turn(queue);
            std::lock_guard<std::mutex> lock(mutex);
            served.push_back(i);
        });
        // The next thread starts only once this one waits.
        const bool waiting = AwaitWaiting(queue, static_cast<uint64_t>(i));
        EXPECT_TRUE(waiting) << "thread " << i << " never queued";
        if (!waiting)
            break;
    }
    first.reset();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(served, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST(CallQueue, TheHolderPassesThrough) {
    CallQueue queue;
    {
        CallQueue::Turn outer(queue);
        CallQueue::Turn inner(queue);  // would wait for ever if it queued
        EXPECT_TRUE(inner.nested());
        CallQueue::Turn deeper(queue);
        EXPECT_TRUE(deeper.nested());
    }
    // The outer turn passed on: another thread gets it at once.
    std::thread other([&] {
        CallQueue::Turn turn(queue);
        EXPECT_FALSE(turn.nested());
    });
    other.join();
}
