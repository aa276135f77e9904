// Threads of the platform layer: start, handles, exit codes, waits with a
// time-out on the platform clock, terminate and suspend, the processor count.
//
// Linux has no safe way to stop a thread from outside, so "terminate" and
// "suspend" are requests that the thread honours at its next kill point
// (kill_point.h lists them: the layer's sleeps and waits, message reads, the
// HTTP transfer). A killed thread unwinds from that point with an exception
// private to the layer; its body's destructors run, nothing after the body
// does. Lock entry is never a kill point.
//
// A handle names a state block that the thread and every open handle share:
// the block outlives the thread, so waiting on, querying or closing a handle
// after the thread ended is safe, and closing a handle twice is harmless
// (values are never reused). Handles are plain values and fit in an atomic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace plat {

// The exit code of a thread that has not ended.
inline constexpr uint32_t kStillActive = 259;

struct ThreadHandle {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ThreadHandle, ThreadHandle) = default;
};

// The thread's body; its result is the thread's exit code.
using ThreadBody = std::function<uint32_t()>;

struct ThreadOptions {
    // The new thread waits before its body until ReleaseThread(), so the
    // creator can record the handle and id where the body will look for them.
    bool held = false;
    // Shown by debuggers and `ps -L` (cut to 15 bytes); empty keeps the
    // creator's name.
    const char* debugName = nullptr;
};

struct ThreadStart {
    ThreadHandle handle;    // empty when no thread could be made
    uint32_t threadId = 0;  // the id GetCurrentThreadId() answers on the thread
    explicit operator bool() const { return static_cast<bool>(handle); }
};

// Starts a thread with the default stack size. The id is known when this
// returns, so messages can be posted to the thread at once.
ThreadStart CreateThread(ThreadBody body, const ThreadOptions& options = {});
// Lets a thread created held enter its body. False for a closed handle.
bool ReleaseThread(ThreadHandle handle);

// Forgets a handle. False when it was not open (closed before); harmless.
bool CloseThreadHandle(ThreadHandle handle);

// kStillActive while the thread runs; the code given to TerminateThread from
// the moment it was called; else the body's result. Empty for a handle that
// is not open.
std::optional<uint32_t> GetThreadExitCode(ThreadHandle handle);

enum class WaitResult { Signalled, TimedOut, Failed };
// Waits until the thread has left its body or the time-out (platform clock;
// kInfinite waits for ever) has passed. Failed for a handle that is not open.
// A kill point of the waiting thread.
WaitResult WaitForThread(ThreadHandle handle, uint32_t timeoutMs);

// Ends a thread: records `exitCode` at once, wakes the thread if it waits at
// a kill point, and returns when the thread has left its body. A thread that
// never reaches a kill point keeps this call waiting; after a second a line
// on the debug-output channel says so. A second terminate keeps the first
// code. On the calling thread itself, unwinds it at once. False for a handle
// that is not open.
bool TerminateThread(ThreadHandle handle, uint32_t exitCode);

// As TerminateThread, but waits at most `timeoutMs` (platform clock) for the
// thread to leave its body, and is no kill point of the caller. Signalled
// when it has left it (or had ended before); TimedOut when it is still in its
// body: it stays marked, unwinds at its next kill point and never runs past
// it; one that never reaches a kill point runs on until its body returns.
// Failed for a handle that is not open.
WaitResult TerminateThreadWithin(ThreadHandle handle, uint32_t exitCode, uint32_t timeoutMs);

// Parks the thread at its next kill point for good; only a terminate ends it
// there. Returns at once. False for a handle that is not open.
bool SuspendThread(ThreadHandle handle);

// The kernel's id of the calling thread, as the window system and the
// process list know it.
uint32_t GetCurrentThreadId();

// Priorities relative to the process, with the Windows values.
enum class ThreadPriority : int {
    Idle = -15,
    Lowest = -2,
    BelowNormal = -1,
    Normal = 0,
    AboveNormal = 1,
    Highest = 2,
    TimeCritical = 15,
};

// Best effort: sets the thread's nice value relative to the process's (two
// steps per level; Idle is the weakest). Raising a thread above the process
// needs a right the user may not have: false then, and the thread runs on
// as before. False also for a handle that is not open or a thread that has
// ended.
bool SetThreadPriority(ThreadHandle handle, ThreadPriority priority);

// Number of processors the system reports, unless overridden: by
// SetProcessorCountOverride, else by the environment variable
// VXT_PROCESSOR_COUNT.
uint32_t GetProcessorCount();
// Tests give a fixed count; 0 removes the override.
void SetProcessorCountOverride(uint32_t count);

// ---------------------------------------------------------------------------
// For waits that combine a thread with other wake-up sources (the window
// system's "thread or new input").

namespace detail {
struct ThreadBlock;
}

// Calls `onEnd` on the ending thread when the thread of `handle` leaves its
// body, as long as this object lives. `onEnd` must be short and take no lock
// that the ending thread could hold.
class ThreadEndWatch {
public:
    ThreadEndWatch(ThreadHandle handle, std::function<void()> onEnd);
    ~ThreadEndWatch();
    ThreadEndWatch(const ThreadEndWatch&) = delete;
    ThreadEndWatch& operator=(const ThreadEndWatch&) = delete;

    // False when the handle was not open; nothing is watched then.
    bool IsWatching() const { return block_ != nullptr; }
    bool HasEnded() const;

private:
    std::shared_ptr<detail::ThreadBlock> block_;
    std::function<void()> onEnd_;
};

}  // namespace plat
