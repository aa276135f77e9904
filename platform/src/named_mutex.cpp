#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/codepage.h"
#include "platform/folders.h"

namespace plat {
namespace {

// "Global\Name" and "Name" are one word on disk; separators cannot stay.
std::string LockFilePath(std::string_view name) {
    std::string word = AnsiToUtf8(name);
    for (char& c : word) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    return NativeRuntimeFolder() + "/mutex." + word + ".lock";
}

}  // namespace

NamedMutex::NamedMutex(std::string_view name) {
    if (name.empty()) {
        error_ = EINVAL;
        return;
    }
    const std::string path = LockFilePath(name);
    // Close-on-exec: a started program must not carry our lock away.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = errno;
        status_ = error_ == EACCES || error_ == EPERM ? NamedMutexStatus::AccessDenied
                                                      : NamedMutexStatus::Failed;
        return;
    }
    int rc;
    do {
        rc = flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        status_ = NamedMutexStatus::Created;
        return;
    }
    const int lockError = errno;
    close(fd_);
    fd_ = -1;
    if (lockError == EWOULDBLOCK) {
        status_ = NamedMutexStatus::AlreadyExists;
    } else {
        error_ = lockError;
        status_ = NamedMutexStatus::Failed;
    }
}

NamedMutex::~NamedMutex() {
    Release();
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      status_(std::exchange(other.status_, NamedMutexStatus::Failed)),
      error_(other.error_) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        status_ = std::exchange(other.status_, NamedMutexStatus::Failed);
        error_ = other.error_;
    }
    return *this;
}

void NamedMutex::Release() {
    // The file stays: removing it would let a second process lock a fresh
    // file while a third still holds the old one.
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace plat
