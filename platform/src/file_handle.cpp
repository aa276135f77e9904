/*
 * Implements Windows-style file handles as POSIX descriptors. Opening converts the path, keeps any
 * trailing separator, and takes one of two routes: handles that may write or create go through the
 * shared write-target helper, and read-only handles open directly. Both routes then refuse
 * anything but a regular file. Reads and writes loop until the count is met, and range locks are
 * open-file-description locks, so they belong to the handle, not the process.
 */
#include "platform/file_handle.h"

#include "name_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/paths.h"
#include "save_spot.h"

namespace plat::fs {
namespace {

int OpenFlags(const FileOpenOptions& options) {
    int flags = O_CLOEXEC | O_NONBLOCK;  // a pipe must not block the open
    // Only ReadWrite gets write access; any other access opens read-only.
    flags |= options.access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
    if (options.writeThrough) {
        flags |= O_DSYNC;
    }
    // OpenExisting adds no flag, so the open fails with ENOENT when the file is missing.
    switch (options.creation) {
        case FileCreation::CreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case FileCreation::OpenAlways:
            flags |= O_CREAT;
            break;
        case FileCreation::OpenExisting:
            break;
    }
    return flags;
}

bool RangeFits(uint64_t offset, uint64_t length) {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // Written as length <= max - offset so the check itself cannot overflow. For example, offset
    // max with length 1 fails.
    return offset <= kMax && length <= kMax - offset;
}

bool SetLock(FileHandle handle, short type, uint64_t offset, uint64_t length) {
    if (length == 0) {
        return true;  // fcntl would read 0 as "to the end of the file and beyond"
    }
    if (!RangeFits(offset, length)) {
        errno = EINVAL;
        return false;
    }
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    // F_SETLK fails at once on a conflict instead of waiting. Two handles to one file conflict
    // even within one process.
    return fcntl(handle, F_OFD_SETLK, &lock) == 0;
}

// A handle that may write (or create, or empty the file) opens its file
// where every write lands (save_spot.h), which leaves it blocking; `st`
// gets what was opened.
int OpenForWrite(const std::string& native, int flags, struct stat& st) {
    std::error_code error;
    const std::optional<detail::WriteTarget> target =
        detail::OpenWriteTarget(native, flags, 0666, error);
    if (!target) {
        errno = error.value();
        return -1;
    }
    // Only a file that this open actually made is reported as created.
    if (target->created) {
        detail::NoteEntryCreated(target->path);
    }
    st = target->st;
    return target->fd;
}

// A handle that only reads follows any link; `st` gets what was opened.
int OpenForRead(const std::string& native, int flags, struct stat& st) {
    const int fd = open(native.c_str(), flags);
    // When fstat fails, the descriptor is closed, and fstat's errno is kept for the caller.
    if (fd >= 0 && fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

FileHandle OpenNative(const std::optional<std::string>& native, const FileOpenOptions& options) {
    if (!native) {
        errno = ENOENT;
        return kInvalidFileHandle;
    }
    const int flags = OpenFlags(options);
    // OpenAlways and CreateAlways count as writing even with read access, since they may create or
    // truncate the file.
    const bool writes = options.access == FileAccess::ReadWrite || (flags & O_CREAT) != 0;
    struct stat st {};
    const int fd = writes ? OpenForWrite(*native, flags, st) : OpenForRead(*native, flags, st);
    if (fd < 0) {
        return kInvalidFileHandle;
    }
    // The descriptor is closed first. A folder then fails with EISDIR, and a device, pipe or other
    // non-file with EACCES.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return kInvalidFileHandle;
    }
    if (!writes) {
        // O_NONBLOCK served only the open; later reads on the regular file block as usual.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

}  // namespace

FileHandle OpenFileHandle(std::string_view path, const FileOpenOptions& options) {
    auto native = ToNativePath(path);
    if (native) {
        *native = detail::KeepTrailingSeparator(std::move(*native), path);
    }
    return OpenNative(native, options);
}

FileHandle OpenFileHandle(WStringView path, const FileOpenOptions& options) {
    auto native = ToNativePathW(path);
    if (native) {
        *native = detail::KeepTrailingSeparator(std::move(*native), path);
    }
    return OpenNative(native, options);
}

bool CloseFileHandle(FileHandle handle) {
    // The invalid handle fails without reaching close.
    return handle != kInvalidFileHandle && close(handle) == 0;
}

std::optional<uint64_t> GetFileHandleSize(FileHandle handle) {
    struct stat st {};
    if (fstat(handle, &st) != 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

std::optional<uint64_t> SeekFileHandle(FileHandle handle, int64_t distance, SeekOrigin origin) {
    // Any origin other than Begin or Current is treated as End.
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t position = lseek(handle, static_cast<off_t>(distance), whence);
    if (position < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(position);
}

bool SetEndOfFileHandle(FileHandle handle) {
    // Cuts or extends the file to the current position, which lseek with offset 0 reports.
    const off_t position = lseek(handle, 0, SEEK_CUR);
    return position >= 0 && ftruncate(handle, position) == 0;
}

std::optional<size_t> ReadFileHandle(FileHandle handle, void* buffer, size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    // Short reads are retried, so getting fewer bytes than count means end of file. For example,
    // asking 100 bytes of a 60-byte file gives 60.
    while (done < count) {
        const ssize_t n = read(handle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;  // end of file
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

std::optional<size_t> WriteFileHandle(FileHandle handle, const void* data, size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(handle, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write or a non-EINTR error stops the loop; bytes already written are still
        // reported.
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Only a failure before any byte was written yields nullopt; a zero count answers 0.
    if (done == 0 && count != 0) {
        return std::nullopt;
    }
    return done;
}

bool LockFileRange(FileHandle handle, uint64_t offset, uint64_t length) {
    // A write lock needs a handle open for writing; Windows locks are
    // exclusive either way, and a read lock still keeps out write lockers.
    const int mode = fcntl(handle, F_GETFL);
    // A descriptor whose flags cannot be read gets a read lock.
    const short type = mode >= 0 && (mode & O_ACCMODE) != O_RDONLY ? F_WRLCK : F_RDLCK;
    return SetLock(handle, type, offset, length);
}

bool UnlockFileRange(FileHandle handle, uint64_t offset, uint64_t length) {
    // Unlocking follows the same range rules, so a zero length succeeds without a call.
    return SetLock(handle, F_UNLCK, offset, length);
}

}  // namespace plat::fs
