// Writing into the entry the walk found: files opened for writing, and the
// atomic save that replaces a file by a new one (save_spot.h has the rule).
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/file_handle.h"
#include "private_modes.h"
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

std::error_code Errno(int value) {
    return {value, std::generic_category()};
}

// What a file (not a folder) named with a trailing separator gives, as the
// kernel's open does.
int FolderNameError(const SaveSpot& spot, int flags) {
    if (spot.entry() != nullptr) {
        return S_ISDIR(spot.entry()->st_mode) ? EISDIR : ENOTDIR;
    }
    return (flags & O_CREAT) != 0 ? EISDIR : ENOENT;
}

// `flags` are those the file was opened with, O_NONBLOCK aside.
void ClearNonBlocking(int fd, int flags) {
    fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME));
}

// Opens the spot's entry without following a link there and without
// blocking. A file is only ever made where nothing was (O_EXCL), so
// `created` tells for sure that the file is this call's own. The walk's
// look at the entry says which open to try first.
int OpenEntry(const SaveSpot& spot, int flags, mode_t mode, bool& created) {
    const int base = (flags & ~(O_TRUNC | O_CREAT | O_EXCL)) | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    const char* name = spot.name().c_str();
    const bool mayCreate = (flags & O_CREAT) != 0;
    const bool exclusive = mayCreate && (flags & O_EXCL) != 0;
    created = false;
    bool existing = !mayCreate || (!exclusive && spot.entry() != nullptr);
    for (int attempt = 0; attempt < 2; ++attempt, existing = !existing) {
        if (existing) {
            const int fd = openat(spot.folder(), name, base);
            if (fd >= 0 || errno != ENOENT || !mayCreate) {
                return fd;
            }
        } else {
            const int fd = openat(spot.folder(), name, base | O_CREAT | O_EXCL, mode);
            created = fd >= 0;
            if (fd >= 0 || errno != EEXIST || exclusive) {
                return fd;
            }
        }
    }
    return -1;  // gone and back meanwhile: errno says what the last try met
}

}  // namespace

std::optional<WriteTarget> OpenWriteTarget(const std::string& nativePath, int flags, mode_t mode,
                                           std::error_code& error) {
    const bool exclusive = (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0;
    const std::optional<SaveSpot> spot =
        FindSaveSpot(nativePath, error, exclusive ? LastLink::Keep : LastLink::Follow);
    if (!spot) {
        return std::nullopt;
    }
    if (spot->namedAsFolder()) {
        error = Errno(FolderNameError(*spot, flags));
        return std::nullopt;
    }
    if (const struct stat* entry = spot->entry(); entry != nullptr) {
        const int refused = exclusive ? EEXIST : LandingError(*spot, *entry);
        if (refused != 0) {
            error = Errno(refused);
            return std::nullopt;
        }
    }
    WriteTarget target;
    UniqueFd fd(OpenEntry(*spot, flags, NewFileMode(spot->path(), mode), target.created));
    if (fd.get() < 0) {
        // A FIFO or socket put there since the walk answers ENXIO at once.
        error = Errno(errno == ENXIO ? ENOTSUP : errno);
        return std::nullopt;
    }
    // The rule again on what was opened: the entry may have been replaced.
    if (fstat(fd.get(), &target.st) != 0) {
        error = Errno(errno);
        return std::nullopt;
    }
    if (const int refused = LandingError(*spot, target.st); refused != 0) {
        error = Errno(refused);
        return std::nullopt;
    }
    if ((flags & O_TRUNC) != 0 && S_ISREG(target.st.st_mode) && target.st.st_size != 0) {
        if (ftruncate(fd.get(), 0) != 0) {
            error = Errno(errno);
            return std::nullopt;
        }
        target.st.st_size = 0;
    }
    target.ownerTrusted = target.st.st_uid == geteuid();
    if (!target.ownerTrusted) {
        struct stat folder {};
        target.ownerTrusted =
            fstat(spot->folder(), &folder) == 0 && folder.st_uid == target.st.st_uid;
    }
    ClearNonBlocking(fd.get(), flags);
    target.fd = fd.Release();
    target.path = spot->path();
    error.clear();
    return target;
}

namespace {

// A new temporary file beside the spot's entry, made only where nothing
// was; its descriptor (and `name`), or -1 with errno. It is named after the
// entry when that name fits, else with a short name of its own.
int CreateTemporary(const SaveSpot& spot, std::string& name) {
    static std::atomic<uint32_t> counter{0};
    bool shortName = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t value = 0;
        if (getrandom(&value, sizeof(value), GRND_NONBLOCK) != sizeof(value)) {
            value = static_cast<uint32_t>(getpid()) * 2654435761u + counter++;
        }
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%06x", value & 0xFFFFFFu);
        name = (shortName ? std::string(".vxt") : spot.name()) + ".tmp." + suffix;
        const int fd = openat(spot.folder(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return fd;
        }
        if (errno == ENAMETOOLONG && !shortName) {
            shortName = true;
        } else if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file `fd` the owner, group and mode of the entry it replaces
// (`old`; nullopt for a new entry). 0, or why that entry may not be replaced.
int TakeOver(const SaveSpot& spot, int fd, const std::optional<struct stat>& old,
             mode_t newFileMode) {
    if (!old) {
        fchmod(fd, NewFileMode(spot.path(), newFileMode));
        return 0;
    }
    if (!S_ISREG(old->st_mode)) {
        return S_ISDIR(old->st_mode) ? EISDIR : ENOTSUP;  // a device is never replaced
    }
    if (const int refused = LandingError(spot, *old); refused != 0) {
        return refused;
    }
    // The owner where this process may give it (a file of this user's
    // always keeps both), then the mode (a change of owner clears set-id bits).
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
    fchmod(fd, old->st_mode & 07777);
    return 0;
}

std::optional<struct stat> EntryNow(const SaveSpot& spot, int& error) {
    struct stat st {};
    if (fstatat(spot.folder(), spot.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        error = 0;
        return st;
    }
    error = errno == ENOENT ? 0 : errno;
    return std::nullopt;
}

bool SameEntry(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino && a->st_uid == b->st_uid &&
           a->st_gid == b->st_gid && a->st_mode == b->st_mode;
}

// A device is written into as a plain write would, never replaced.
bool WriteIntoDevice(const SaveSpot& spot, std::string_view content, std::error_code& error) {
    const UniqueFd fd(openat(spot.folder(), spot.name().c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
        error = Errno(errno == ENXIO ? ENOTSUP : errno);
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        error = Errno(ENOTSUP);  // replaced since the walk: refused, not guessed at
        return false;
    }
    ClearNonBlocking(fd.get(), 0);
    if (fs::WriteFileHandle(fd.get(), content.data(), content.size()) != content.size()) {
        error = Errno(errno);
        return false;
    }
    error.clear();
    return true;
}

}  // namespace

bool SaveAtomically(const std::string& nativePath, std::string_view content, mode_t newFileMode,
                    std::error_code& error, const EntryNote& done) {
    // Through a symbolic link the rule trusts, the real file is replaced and
    // the link stays.
    const std::optional<SaveSpot> spot = FindSaveSpot(nativePath, error);
    if (!spot) {
        return false;
    }
    if (spot->namedAsFolder()) {
        error = Errno(FolderNameError(*spot, O_CREAT));
        return false;
    }
    std::optional<struct stat> old;
    if (spot->entry() != nullptr) {
        old = *spot->entry();
        if (S_ISCHR(old->st_mode)) {
            return WriteIntoDevice(*spot, content, error);
        }
    }
    std::string temp;
    const UniqueFd fd(CreateTemporary(*spot, temp));
    if (fd.get() < 0) {
        error = Errno(errno);
        return false;
    }
    int failure = TakeOver(*spot, fd.get(), old, newFileMode);
    if (failure == 0 &&
        (fs::WriteFileHandle(fd.get(), content.data(), content.size()) != content.size() ||
         fsync(fd.get()) != 0)) {
        failure = errno != 0 ? errno : EIO;
    }
    if (failure == 0) {
        // Decided on the entry as it is now: another may have taken its place.
        std::optional<struct stat> now = EntryNow(*spot, failure);
        if (failure == 0 && !SameEntry(now, old)) {
            failure = TakeOver(*spot, fd.get(), now, newFileMode);
        }
    }
    if (failure == 0 &&
        renameat(spot->folder(), temp.c_str(), spot->folder(), spot->name().c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        unlinkat(spot->folder(), temp.c_str(), 0);
        error = Errno(failure);
        return false;
    }
    if (done) {
        done(spot->path());
    }
    error.clear();
    return true;
}

}  // namespace plat::detail
