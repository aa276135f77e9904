#include "platform/ipc_mutex.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "named_object.h"
#include "wait_deadline.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace plat {
namespace {

// A glibc robust, process-shared, recursive mutex: the kernel marks it when
// the owner thread ends while holding it, and the next locker is told.
static_assert(detail::kControlBodyOffset + sizeof(pthread_mutex_t) <= detail::kControlFileSize);

// Real time between checks of the platform clock while waiting.
constexpr std::chrono::milliseconds kSliceCap{100};

pthread_mutex_t* MutexOf(const std::shared_ptr<detail::ObjectFile>& file) {
    return reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(file->control()) +
                                              detail::kControlBodyOffset);
}

bool InitialiseMutex(void* control) {
    auto* mutex = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(control) +
                                                     detail::kControlBodyOffset);
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) {
        return false;
    }
    const bool ready = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                       pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                       pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                       pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ready;
}

// Absolute real-time point `slice` from now, as pthread_mutex_timedlock
// takes it (the one timed lock ThreadSanitizer knows about).
timespec RealTimeAfter(std::chrono::nanoseconds slice) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto total =
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) + slice;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(total);
    timespec at{};
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>((total - seconds).count());
    return at;
}

}  // namespace

IpcMutex IpcMutex::Create(std::string_view name) {
    return IpcMutex(detail::CreateObject(detail::ObjectKind::Mutex, name, 0, InitialiseMutex));
}

IpcMutex IpcMutex::Open(std::string_view name) {
    return IpcMutex(detail::OpenObject(detail::ObjectKind::Mutex, name));
}

WaitResult IpcMutex::Wait(uint32_t timeoutMs) {
    if (!file_) {
        return WaitResult::Failed;
    }
    pthread_mutex_t* mutex = MutexOf(file_);
    const detail::WaitDeadline deadline(timeoutMs);
    int rc = pthread_mutex_trylock(mutex);
    while (rc == EBUSY || rc == ETIMEDOUT) {
        if (deadline.Passed()) {
            return WaitResult::TimedOut;
        }
        const std::chrono::nanoseconds slice = deadline.NextSlice(kSliceCap);
        if (slice.count() <= 0) {
            return WaitResult::TimedOut;
        }
        const timespec until = RealTimeAfter(slice);
        rc = pthread_mutex_timedlock(mutex, &until);
        if (rc == ETIMEDOUT) {
            deadline.AfterSlice();
        }
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer's timed lock does not count a lock that comes with
        // EOWNERDEAD as taken (its plain and try locks do).
        if (rc == EOWNERDEAD) {
            __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
            __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock, 0);
        }
#endif
    }
    if (rc == 0) {
        return WaitResult::Signaled;
    }
    if (rc == EOWNERDEAD) {
        // Ours now; marked consistent so that it works on after its release.
        pthread_mutex_consistent(mutex);
        return WaitResult::Abandoned;
    }
    return WaitResult::Failed;
}

bool IpcMutex::Release() {
    // Only the owner thread may release it. The C library would refuse the
    // others too, but the thread checker takes such a try for a fault.
    return file_ && detail::MutexOwnerThread(file_->control()) == static_cast<uint32_t>(gettid()) &&
           pthread_mutex_unlock(MutexOf(file_)) == 0;
}

}  // namespace plat
