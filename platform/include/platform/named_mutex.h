// Named mutex for "one instance per user": a lock file in the per-user
// runtime folder held with flock. The kernel drops the lock when the holder
// dies, so a file left by a crashed run does not count as held.
#pragma once

#include <string_view>

namespace plat {

enum class NamedMutexStatus {
    Created,        // this object holds the mutex
    AlreadyExists,  // a live holder has it (another process, or another object)
    AccessDenied,   // the lock file may not be opened (another user's)
    Failed,         // any other error (see error())
};

class NamedMutex {
public:
    // Opens or creates the mutex `name` (ANSI code page, such as
    // "AutoUpdate-5vxt-Mutex") and holds it when nobody else does.
    explicit NamedMutex(std::string_view name);
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    NamedMutexStatus status() const { return status_; }
    // True while this object holds the mutex.
    bool IsOwner() const { return fd_ >= 0; }
    // errno of an AccessDenied or Failed status, else 0.
    int error() const { return error_; }

    // Releases the mutex (also done by the destructor).
    void Release();

private:
    int fd_ = -1;
    NamedMutexStatus status_ = NamedMutexStatus::Failed;
    int error_ = 0;
};

}  // namespace plat
