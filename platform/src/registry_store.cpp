#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "name_index.h"
#include "open_regular.h"
#include "private_modes.h"
#include "registry_hive_file.h"
#include "save_spot.h"

namespace plat::reg {
namespace {

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

HiveStore::FileStamp HiveStore::StampFrom(const struct stat& st) {
    return FileStamp{
        true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

namespace {

// Holds the hive's cross-process lock while it lives. The lock file is
// opened where every write lands (save_spot.h) and must be one that no
// other user can open: this user's (then made 0600) or the folder owner's,
// whose folder it is anyway, with a single name (a second name could be
// another user's hard link to a file of ours, whose mode we would change).
// Anything else is refused with EACCES, but for a lock that cannot be made
// private on a disk whose file system decides owners and modes itself.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds wait) {
        std::error_code error;
        std::optional<detail::WriteTarget> target =
            detail::OpenWriteTarget(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600, error);
        if (!target) {
            error_ = error.value();
            return;
        }
        fd_ = target->fd;
        const struct stat& st = target->st;
        if (!S_ISREG(st.st_mode) || !target->ownerTrusted) {
            Refuse(EACCES);
            return;
        }
        // Others could open it and hold the lock; but on a disk whose file
        // system decides modes itself it is as private as anything there.
        if ((st.st_mode & 077) != 0 && fchmod(fd_, 0600) != 0 &&
            !(errno == EPERM && detail::DecidesOwnersAndModes(path))) {
            Refuse(EACCES);
            return;
        }
        if (!TakeWithin(wait)) {
            Refuse(errno);
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            close(fd_);  // drops the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    void Refuse(int error) {
        error_ = error;
        close(fd_);
        fd_ = -1;
    }

    // Tries in growing steps until `limit` has passed; false with errno
    // (ETIMEDOUT when the holder kept the lock all along).
    bool TakeWithin(std::chrono::steady_clock::duration limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto pause = std::chrono::microseconds(100);
        for (;;) {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                errno = ETIMEDOUT;
                return false;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
        }
    }

    int fd_ = -1;
    int error_ = 0;
};

bool ReadWhole(int fd, size_t size, std::string* content) {
    content->resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, content->data() + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;  // an error, or the file shrank under us
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HiveStore::HiveStore(std::string file, mode_t mode, std::chrono::milliseconds lockWait)
    : file_(std::move(file)), lockFile_(file_ + ".lock"), mode_(mode), lockWait_(lockWait) {}

HiveStore::~HiveStore() {
    if (heldFd_ >= 0) {
        close(heldFd_);
    }
}

bool HiveStore::StampOf(FileStamp* stamp) const {
    struct stat st {};
    if (stat(file_.c_str(), &st) != 0) {
        *stamp = FileStamp{};
        return errno == ENOENT;
    }
    *stamp = StampFrom(st);
    return true;
}

void HiveStore::Hold(int fd, const struct stat& st) {
    if (heldFd_ >= 0) {
        close(heldFd_);
    }
    heldFd_ = fd;
    stamp_ = StampFrom(st);
}

LStatus HiveStore::Refresh() {
    FileStamp now;
    if (!StampOf(&now)) {
        Forget();
        return ERROR_BADDB;  // there, but not even its size can be read
    }
    if (loaded_ && now == stamp_) {
        return damaged_ ? ERROR_BADDB : ERROR_SUCCESS;
    }
    return Load();
}

LStatus HiveStore::Load() {
    loaded_ = true;
    damaged_ = false;
    root_ = std::make_unique<HiveKey>();
    stamp_ = FileStamp{};
    // Without blocking: a FIFO in the hive's place is refused, not waited on.
    struct stat st {};
    const int fd = detail::OpenRegularForReading(file_, O_CLOEXEC, st);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ERROR_SUCCESS;  // no file yet: an empty hive
        }
        loaded_ = false;
        return ERROR_BADDB;
    }
    std::string content;
    const bool read = static_cast<size_t>(st.st_size) <= kMaxHiveFileBytes &&
                      ReadWhole(fd, static_cast<size_t>(st.st_size), &content);
    if (!read) {
        close(fd);
        loaded_ = false;  // try again on the next call
        return ERROR_BADDB;
    }
    Hold(fd, st);
    if (DecodeHive(content, &root_) != ERROR_SUCCESS) {
        root_ = std::make_unique<HiveKey>();
        damaged_ = true;
        return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
}

void HiveStore::Forget() {
    loaded_ = false;
}

LStatus HiveStore::Modify(const std::function<LStatus(HiveKey& root)>& change) {
    std::error_code ec;
    const size_t slash = file_.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        detail::MakeFolders(file_.substr(0, slash), detail::NewFolderMode, ec);
    }
    const FileLock lock(lockFile_, lockWait_);
    if (!lock.held()) {
        if (lock.error() == ETIMEDOUT) {
            std::fprintf(stderr, "vextora: %s stayed locked by another writer for %lld ms\n",
                         lockFile_.c_str(), static_cast<long long>(lockWait_.count()));
        }
        return Win32ErrorFromErrno(lock.error(), ERROR_CANTWRITE);
    }
    if (const LStatus status = Refresh(); status != ERROR_SUCCESS) {
        return status;  // a damaged file is never overwritten
    }
    if (const LStatus status = change(*root_); status != ERROR_SUCCESS) {
        return status;
    }
    const std::string content = EncodeHive(*root_, static_cast<size_t>(stamp_.size));
    if (content.size() > kMaxHiveFileBytes) {
        Forget();
        return ERROR_CANTWRITE;
    }
    // The file the save puts in place is held, not opened again by its name:
    // whatever is put there next is read (without blocking) on the next call.
    int saved = -1;
    if (!detail::SaveAtomically(file_, content, mode_, ec, detail::NoteEntryCreated, &saved)) {
        Forget();
        return Win32ErrorFromErrno(ec.value(), ERROR_CANTWRITE);
    }
    struct stat st {};
    if (saved < 0 || fstat(saved, &st) != 0) {
        if (saved >= 0) {
            close(saved);
        }
        Forget();
        return ERROR_SUCCESS;
    }
    Hold(saved, st);
    return ERROR_SUCCESS;
}

}  // namespace plat::reg
