// Threads: creation, the handle table, exit codes, waits, terminate and
// suspend, thread ids and the processor count.
#include "platform/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "clock_wait.h"
#include "platform/debug_output.h"
#include "platform/environment_number.h"
#include "platform/kill_point.h"
#include "thread_block.h"

namespace plat {

using detail::ThreadBlock;

namespace {

// Open handles. Values are never reused, so a stale handle names nothing
// rather than another thread. Leaked on purpose: threads may use it at exit.
struct HandleTable {
    // Guards both `blocks` and `next`; Open, Find and CloseThreadHandle each hold it for their
    // whole lookup or change.
    std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<ThreadBlock>> blocks;
    // Each Open takes the current value and increments it, so no two handles ever share a value.
    uint64_t next = 0x100;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// The table keeps one shared owner of the block until CloseThreadHandle erases it, so the block
// can outlive its thread while a handle is open.
ThreadHandle Open(std::shared_ptr<ThreadBlock> block) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uint64_t value = table.next++;
    table.blocks.emplace(value, std::move(block));
    return ThreadHandle{value};
}

// Returns a shared owner, so the caller can keep using the block after the lock drops, even if the
// handle is closed meanwhile; null for an unknown or closed value.
std::shared_ptr<ThreadBlock> Find(ThreadHandle handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.blocks.find(handle.value);
    return it == table.blocks.end() ? nullptr : it->second;
}

// Entry of every created thread: it publishes its kernel id, which CreateThread waits for, then
// blocks until released or killed. The exit code becomes the kill code if a kill was marked,
// otherwise the body's return.
void RunThread(std::shared_ptr<ThreadBlock> block, ThreadBody body, std::string debugName) {
    if (!debugName.empty()) {
        // Linux thread names hold at most 16 bytes including the terminator, hence the cut to 15
        // characters.
        pthread_setname_np(pthread_self(), debugName.substr(0, 15).c_str());
    }
    detail::SetCurrentThreadBlock(block.get());
    {
        std::unique_lock<std::mutex> lock(block->mutex);
        block->threadId = GetCurrentThreadId();
        block->idKnown = true;
        block->changed.notify_all();
        // A held thread parks here until ReleaseThread; a kill also ends the wait, and the check
        // below then skips the body.
        block->changed.wait(lock, [&] { return block->released || block->kill.load(); });
    }
    uint32_t code = 0;
    try {
        if (!block->kill.load()) {
            code = body();
        }
    } catch (const detail::ThreadKilled&) {
        // The terminate recorded the exit code.
    }
    detail::SetCurrentThreadBlock(nullptr);
    std::lock_guard<std::mutex> lock(block->mutex);
    // Read under the lock: Interrupt marks a kill only while `ended` is false, so a terminate that
    // lands after the body returned still replaces the code.
    block->exitCode = block->kill.load() ? block->killCode : code;
    block->ended = true;
    // Each pointer belongs to a live ThreadEndWatch, because its destructor removes the pointer
    // under this same lock.
    for (const auto* watcher : block->endWatchers) {
        (*watcher)();
    }
    block->changed.notify_all();
}

// Marks a kill or a suspension on a thread that has not ended (`mark` runs
// under the block's lock) and wakes it. False when the thread has ended.
bool Interrupt(ThreadBlock& block, const std::function<void()>& mark) {
    {
        // Checking `ended` and marking under one lock means a mark never reaches a thread that
        // RunThread has already finished.
        std::lock_guard<std::mutex> lock(block.mutex);
        if (block.ended) {
            return false;
        }
        mark();
    }
    // The lock is released first; WakeForKill runs wake callbacks, such as the one WaitForThread
    // registers, that lock a block mutex themselves.
    detail::WakeForKill(block);
    return true;
}

// Waits with no limit. After 1 s of real time it logs once that the thread has not reached a kill
// point, then waits again.
void WaitUntilEnded(ThreadBlock& block) {
    std::unique_lock<std::mutex> lock(block.mutex);
    const auto noteAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    if (block.changed.wait_until(lock, noteAt, [&] { return block.ended; })) {
        return;
    }
    const uint32_t id = block.threadId;
    // Unlocked while printing, so the thread can still take its lock and finish ending.
    lock.unlock();
    char line[128];
    std::snprintf(line, sizeof line,
                  "TerminateThread: thread %u has not reached a kill point after 1 s\n", id);
    OutputDebugString(line);
    lock.lock();
    block.changed.wait(lock, [&] { return block.ended; });
}

// Set by SetProcessorCountOverride; 0 means no override.
std::atomic<uint32_t> g_processorOverride{0};

uint32_t ProcessorsFromEnvironment() {
    return EnvironmentNumber("VXT_PROCESSOR_COUNT", 0, 4096).value_or(0);
}

}  // namespace

// The thread is detached and the handle table, not a std::thread object, owns the block. The
// function returns only after the new thread stored its kernel id, and a default ThreadStart when
// the thread cannot start.
ThreadStart CreateThread(ThreadBody body, const ThreadOptions& options) {
    auto block = std::make_shared<ThreadBlock>();
    block->released = !options.held;
    std::string debugName = options.debugName != nullptr ? options.debugName : "";
    try {
        std::thread(RunThread, block, std::move(body), std::move(debugName)).detach();
    } catch (const std::system_error&) {
        return {};
    }
    uint32_t id = 0;
    {
        std::unique_lock<std::mutex> lock(block->mutex);
        // This wait ends even for a held thread, since RunThread sets idKnown before it waits for
        // release.
        block->changed.wait(lock, [&] { return block->idKnown; });
        id = block->threadId;
    }
    return ThreadStart{Open(std::move(block)), id};
}

bool ReleaseThread(ThreadHandle handle) {
    const auto block = Find(handle);
    if (!block) {
        return false;
    }
    std::lock_guard<std::mutex> lock(block->mutex);
    block->released = true;
    block->changed.notify_all();
    return true;
}

// Only the table's owner is dropped; the running thread holds its own owner, so it keeps running
// and its block lives until it ends.
bool CloseThreadHandle(ThreadHandle handle) {
    std::shared_ptr<ThreadBlock> block;  // freed after the table's lock
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.blocks.find(handle.value);
    if (it == table.blocks.end()) {
        return false;
    }
    block = std::move(it->second);
    table.blocks.erase(it);
    return true;
}

// Gives kStillActive until RunThread stores the final code.
std::optional<uint32_t> GetThreadExitCode(ThreadHandle handle) {
    const auto block = Find(handle);
    if (!block) {
        return std::nullopt;
    }
    return block->exitCode.load();
}

WaitResult WaitForThread(ThreadHandle handle, uint32_t timeoutMs) {
    const auto block = Find(handle);
    if (!block) {
        return WaitResult::Failed;
    }
    // The kill points on both sides let a kill or suspend of the waiting thread act here. The
    // KillPointWake lets a kill cut the condition wait short: its callback notifies the target's
    // condition, and the predicate then sees wake.Pending().
    KillPoint();
    KillPointWake wake([&block] {
        std::lock_guard<std::mutex> lock(block->mutex);
        block->changed.notify_all();
    });
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(block->mutex);
        detail::WaitOnClock(lock, block->changed, timeoutMs,
                            [&] { return block->ended || wake.Pending(); });
        ended = block->ended;
    }
    KillPoint();
    return ended ? WaitResult::Signalled : WaitResult::TimedOut;
}

bool TerminateThread(ThreadHandle handle, uint32_t exitCode) {
    return TerminateThreadWithin(handle, exitCode, kInfinite) != WaitResult::Failed;
}

WaitResult TerminateThreadWithin(ThreadHandle handle, uint32_t exitCode, uint32_t timeoutMs) {
    const auto block = Find(handle);
    if (!block) {
        return WaitResult::Failed;
    }
    // Only the first terminate sets the code: a later one finds `kill` already set and leaves
    // killCode as it is.
    if (!Interrupt(*block, [&] {
            if (!block->kill.load()) {
                block->killCode = exitCode;
                block->kill = true;
            }
        })) {
        return WaitResult::Signalled;  // ended already
    }
    if (block.get() == detail::CurrentThreadBlock()) {
        KillPoint();  // does not return unless the thread is already unwinding
        return WaitResult::Signalled;
    }
    // An infinite wait goes through WaitUntilEnded, which adds the 1 s note. A finite wait returns
    // TimedOut with the kill still marked.
    if (timeoutMs == kInfinite) {
        WaitUntilEnded(*block);
        return WaitResult::Signalled;
    }
    std::unique_lock<std::mutex> lock(block->mutex);
    return detail::WaitOnClock(lock, block->changed, timeoutMs, [&] { return block->ended; })
               ? WaitResult::Signalled
               : WaitResult::TimedOut;
}

bool SuspendThread(ThreadHandle handle) {
    const auto block = Find(handle);
    if (!block) {
        return false;
    }
    // Returns true even for an ended thread; Interrupt's false only skips the self-suspend.
    if (Interrupt(*block, [&] { block->suspend = true; }) &&
        block.get() == detail::CurrentThreadBlock()) {
        KillPoint();
    }
    return true;
}

uint32_t GetCurrentThreadId() {
    // gettid runs once per thread, and later calls return the cached value.
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

bool SetThreadPriority(ThreadHandle handle, ThreadPriority priority) {
    const auto block = Find(handle);
    if (!block) {
        return false;
    }
    const int level = static_cast<int>(priority);
    // Cleared because getpriority may return -1 as a valid value; only a changed errno marks
    // failure.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));  // the main thread's
    if (base == -1 && errno != 0) {
        return false;
    }
    // Each priority level moves the nice value two steps below the process's own, clamped to
    // -20..19; Idle is always 19. Example: base 0 with level 2 gives -4.
    const int nice = priority == ThreadPriority::Idle ? 19 : std::clamp(base - 2 * level, -20, 19);
    // Under the block's lock the thread cannot finish ending, so its kernel
    // id is still its own and not one the kernel gave to a newer thread.
    std::lock_guard<std::mutex> lock(block->mutex);
    if (block->ended || !block->idKnown) {
        return false;
    }
    // With a thread id, PRIO_PROCESS on Linux changes only that one thread.
    return setpriority(PRIO_PROCESS, block->threadId, nice) == 0;
}

uint32_t GetProcessorCount() {
    // Precedence: the override first, then the environment (read once per process), then the
    // online processors, and never less than 1.
    if (const uint32_t forced = g_processorOverride.load(); forced != 0) {
        return forced;
    }
    static const uint32_t fromEnvironment = ProcessorsFromEnvironment();
    if (fromEnvironment != 0) {
        return fromEnvironment;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<uint32_t>(online) : 1;
}

void SetProcessorCountOverride(uint32_t count) {
    g_processorOverride = count;
}

ThreadEndWatch::ThreadEndWatch(ThreadHandle handle, std::function<void()> onEnd)
    : block_(Find(handle)), onEnd_(std::move(onEnd)) {
    // An unknown handle leaves `block_` null: the watch never fires and HasEnded reports false.
    if (block_) {
        std::lock_guard<std::mutex> lock(block_->mutex);
        block_->endWatchers.push_back(&onEnd_);
    }
}

ThreadEndWatch::~ThreadEndWatch() {
    if (block_) {
        std::lock_guard<std::mutex> lock(block_->mutex);
        // Removed under the block lock, so once the destructor returns, RunThread can no longer
        // call `onEnd_`.
        std::erase(block_->endWatchers, &onEnd_);
    }
}

bool ThreadEndWatch::HasEnded() const {
    if (!block_) {
        return false;
    }
    std::lock_guard<std::mutex> lock(block_->mutex);
    return block_->ended;
}

}  // namespace plat
