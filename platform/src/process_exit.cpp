// Ending the own process from any thread. A plain exit() from a worker would
// run static destructors while other threads still use those objects; here
// the registered tear-down steps run first, then the process ends at once.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace plat {
namespace {

// Never destroyed: the steps may run from an atexit handler.
struct TearDown {
    std::mutex mutex;
    std::vector<std::function<void()>> steps;
    bool registeredAtExit = false;
};

TearDown& Steps() {
    static TearDown* tearDown = new TearDown;
    return *tearDown;
}

void RunSteps() {
    TearDown& tearDown = Steps();
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> lock(tearDown.mutex);
            if (tearDown.steps.empty()) {
                return;
            }
            step = std::move(tearDown.steps.back());
            tearDown.steps.pop_back();
        }
        if (step) {
            step();
        }
    }
}

std::atomic<bool> g_exiting{false};
std::atomic<std::thread::id> g_exitingThread{};

}  // namespace

void AtProcessExit(std::function<void()> step) {
    TearDown& tearDown = Steps();
    std::lock_guard<std::mutex> lock(tearDown.mutex);
    tearDown.steps.push_back(std::move(step));
    if (!tearDown.registeredAtExit) {
        tearDown.registeredAtExit = true;
        std::atexit(RunSteps);
    }
}

void ExitProcess(int exitCode) {
    if (g_exiting.exchange(true)) {
        // Another thread is tearing down and will end the process; a step
        // that itself asks to exit goes straight out.
        if (g_exitingThread.load() == std::this_thread::get_id()) {
            std::fflush(nullptr);
            _exit(exitCode);
        }
        for (;;) {
            pause();
        }
    }
    g_exitingThread.store(std::this_thread::get_id());
    RunSteps();
    std::fflush(nullptr);
    _exit(exitCode);
}

}  // namespace plat
