#include "platform/ipc_event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <new>

#include "named_object.h"
#include "wait_deadline.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define VXT_TSAN_ACQUIRE(address) __tsan_acquire(address)
#define VXT_TSAN_RELEASE(address) __tsan_release(address)
#else
#define VXT_TSAN_ACQUIRE(address) ((void)(address))
#define VXT_TSAN_RELEASE(address) ((void)(address))
#endif

namespace plat {
namespace {

// The state word of the event file: 0 clear, 1 set. A shared (not private)
// futex, so waiters in every process that maps the file are woken.
using StateWord = std::atomic<uint32_t>;
static_assert(sizeof(StateWord) == sizeof(uint32_t) && StateWord::is_always_lock_free);

constexpr std::chrono::milliseconds kSliceCap{1000};

StateWord* StateOf(const std::shared_ptr<detail::ObjectFile>& file) {
    return reinterpret_cast<StateWord*>(static_cast<char*>(file->control()) +
                                        detail::kControlBodyOffset);
}

bool InitialiseEvent(void* control) {
    new (static_cast<char*>(control) + detail::kControlBodyOffset) StateWord(0);
    return true;
}

long Futex(StateWord* word, int operation, uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), operation, value, timeout, nullptr,
                   0);
}

}  // namespace

IpcEvent IpcEvent::Create(std::string_view name) {
    return IpcEvent(detail::CreateObject(detail::ObjectKind::Event, name, 0, InitialiseEvent));
}

IpcEvent IpcEvent::Open(std::string_view name) {
    return IpcEvent(detail::OpenObject(detail::ObjectKind::Event, name));
}

bool IpcEvent::Set() {
    if (!file_) {
        return false;
    }
    StateWord* state = StateOf(file_);
    VXT_TSAN_RELEASE(state);
    // Only the change from clear to set wakes anyone: a second Set before a
    // wait took the first releases nobody more.
    if (state->exchange(1, std::memory_order_acq_rel) == 0) {
        Futex(state, FUTEX_WAKE, 1, nullptr);
    }
    return true;
}

WaitResult IpcEvent::Wait(uint32_t timeoutMs) {
    if (!file_) {
        return WaitResult::Failed;
    }
    StateWord* state = StateOf(file_);
    const detail::WaitDeadline deadline(timeoutMs);
    for (;;) {
        uint32_t set = 1;
        if (state->compare_exchange_strong(set, 0, std::memory_order_acq_rel)) {
            VXT_TSAN_ACQUIRE(state);
            return WaitResult::Signaled;
        }
        if (deadline.Passed()) {
            return WaitResult::TimedOut;
        }
        const std::chrono::nanoseconds slice = deadline.NextSlice(kSliceCap);
        if (slice.count() <= 0) {
            return WaitResult::TimedOut;
        }
        timespec relative{};
        relative.tv_sec = static_cast<time_t>(slice.count() / 1'000'000'000);
        relative.tv_nsec = static_cast<long>(slice.count() % 1'000'000'000);
        // Returns at once when the word is no longer 0 (set meanwhile).
        if (Futex(state, FUTEX_WAIT, 0, &relative) != 0 && errno == ETIMEDOUT) {
            deadline.AfterSlice();
        }
    }
}

}  // namespace plat
