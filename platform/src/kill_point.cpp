// Kill points: where a thread of the layer is unwound by TerminateThread or
// parked by SuspendThread.
#include "platform/kill_point.h"

#include <chrono>
#include <exception>

#include "thread_block.h"

namespace plat {
namespace detail {
namespace {

thread_local ThreadBlock* t_block = nullptr;

// A suspended thread stays here until it is killed.
void Park(ThreadBlock& block) {
    std::unique_lock<std::mutex> lock(block.mutex);
    block.changed.wait(lock, [&] { return block.kill.load(); });
}

}  // namespace

ThreadBlock* CurrentThreadBlock() {
    return t_block;
}

void SetCurrentThreadBlock(ThreadBlock* block) {
    t_block = block;
}

void WakeForKill(ThreadBlock& block) {
    const std::function<void()>* wake = nullptr;
    {
        std::lock_guard<std::mutex> lock(block.mutex);
        block.changed.notify_all();
        wake = block.wake;
        if (wake != nullptr) {
            ++block.wakeCalls;
        }
    }
    if (wake == nullptr) {
        return;
    }
    // Called without the block's lock: the wake takes the lock of whatever
    // the thread waits on, and that thread may be terminating this one.
    (*wake)();
    std::lock_guard<std::mutex> lock(block.mutex);
    --block.wakeCalls;
    block.changed.notify_all();
}

void SleepOnBlock(ThreadBlock& block, uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(block.mutex);
    block.changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return block.kill.load() || block.suspend.load(); });
}

}  // namespace detail

using detail::ThreadBlock;

void KillPoint() {
    ThreadBlock* block = detail::t_block;
    if (block == nullptr || (!block->kill.load() && !block->suspend.load())) {
        return;
    }
    if (std::uncaught_exceptions() > 0) {
        return;  // already unwinding: the thread is on its way out
    }
    if (!block->kill.load()) {
        detail::Park(*block);
    }
    throw detail::ThreadKilled{};
}

bool PollKillPoint() {
    ThreadBlock* block = detail::t_block;
    if (block == nullptr) {
        return false;
    }
    if (block->kill.load()) {
        return true;
    }
    if (!block->suspend.load()) {
        return false;
    }
    if (std::uncaught_exceptions() == 0) {
        detail::Park(*block);
    }
    return true;
}

bool IsKillPending() {
    const ThreadBlock* block = detail::t_block;
    return block != nullptr && (block->kill.load() || block->suspend.load());
}

KillPointWake::KillPointWake(std::function<void()> wake) : wake_(std::move(wake)) {
    ThreadBlock* block = detail::t_block;
    if (block == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(block->mutex);
    previous_ = block->wake;
    block->wake = &wake_;
    registered_ = true;
}

KillPointWake::~KillPointWake() {
    if (!registered_) {
        return;
    }
    ThreadBlock* block = detail::t_block;
    std::unique_lock<std::mutex> lock(block->mutex);
    // A terminating thread may be calling wake_ right now.
    block->changed.wait(lock, [&] { return block->wakeCalls == 0; });
    block->wake = previous_;
}

bool KillPointWake::Pending() const {
    return IsKillPending();
}

}  // namespace plat
