// The state block a thread shares with its handles, and the parts of the
// kill machinery that the thread service and the layer's waits share.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/thread.h"

namespace plat::detail {

struct ThreadBlock {
    std::mutex mutex;
    // Notified when the id is known, the thread is released, ends, or is
    // asked to stop (kill or suspend).
    std::condition_variable changed;

    uint32_t threadId = 0;
    bool idKnown = false;
    bool released = true;  // false while a thread created held waits
    bool ended = false;    // the body has been left

    // kStillActive until the body has been left, as a terminate only asks
    // the thread to unwind; the code a terminate gave waits in killCode.
    std::atomic<uint32_t> exitCode{kStillActive};
    uint32_t killCode = 0;
    std::atomic<bool> kill{false};
    std::atomic<bool> suspend{false};

    // How to wake the thread from the wait it blocks in (KillPointWake), and
    // how many wake calls are running on other threads right now.
    const std::function<void()>* wake = nullptr;
    int wakeCalls = 0;

    // Called under `mutex` when the thread ends (ThreadEndWatch).
    std::vector<const std::function<void()>*> endWatchers;
};

// The exception that unwinds a killed thread. Only the thread's start
// catches it.
struct ThreadKilled {};

// The calling thread's block; null on threads not started by CreateThread.
ThreadBlock* CurrentThreadBlock();
void SetCurrentThreadBlock(ThreadBlock* block);

// Wakes the thread after its kill or suspend flag was set: notifies the
// block and calls the registered wake of its current wait.
void WakeForKill(ThreadBlock& block);

// Sleeps `milliseconds` of real time on the thread's own block; ends early
// when a kill or suspension arrives.
void SleepOnBlock(ThreadBlock& block, uint32_t milliseconds);

}  // namespace plat::detail
