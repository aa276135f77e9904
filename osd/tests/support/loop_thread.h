// A thread that runs the dialog library's loop, as a program's main thread
// does, and runs test code on itself between messages. Boxes must be made
// (and closed) on this thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "osd_library.h"
#include "platform/ui/types.h"

namespace osd_test {

class LoopThread {
public:
    explicit LoopThread(const OsdApi& api);
    ~LoopThread();
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    // Runs `task` on the loop thread after every message posted to that
    // thread before it (keys and mouse input included), and waits for it.
    void Run(const std::function<void()>& task);
    // Waits until the messages posted so far are handled.
    void Sync() {
        Run([] {});
    }
    // How often the dialog loop has returned (it is entered again at once).
    int LoopReturns() const { return loopReturns_.load(); }
    // Waits (real time) until the loop has returned `count` times in all;
    // false when it did not within the time-out. Posts nothing meanwhile: a
    // quit request is only read once no posted message waits.
    bool WaitForLoopReturns(int count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    uint32_t ThreadId() const { return threadId_.load(); }

private:
    void Body();

    const OsdApi& api_;
    std::atomic<bool> finishing_{false};
    std::atomic<int> loopReturns_{0};
    std::atomic<uint32_t> threadId_{0};
    std::atomic<uint32_t> taskWindow_{0};
    std::thread thread_;
};

}  // namespace osd_test
