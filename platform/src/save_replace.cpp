// Replacing the entry the walk found by a new file, whole or not at all:
// the atomic save and the copy (save_spot.h has the rule).
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "errno_code.h"
#include "platform/file_handle.h"
#include "private_modes.h"
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new temporary file beside the spot's entry, this process's and private,
// made only where nothing was; its descriptor (and `name`), or -1 with
// errno. It is named after the entry when that name fits, else with a short
// name of its own.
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

// Why the entry `old` may not be replaced (0 when it may).
int ReplaceError(const SaveSpot& spot, const struct stat& old, const Replacement& how) {
    if (how.noReplace) {
        return EEXIST;
    }
    if (!S_ISREG(old.st_mode)) {
        return S_ISDIR(old.st_mode) ? EISDIR : ENOTSUP;  // a device is never replaced
    }
    if (how.source != nullptr && SameFile(old, *how.source)) {
        return EINVAL;  // a copy onto its own source
    }
    return LandingError(spot, old);
}

// Decides, on the entry at the spot's name as it is now, whose the new file
// `fd` becomes, and gives it that owner, group and mode in one go: the old
// file's, or this user's with the new file's mode where nothing is. A file
// that turns out to replace another is synced first, if it was not. 0, or
// why the entry may not be replaced.
int GiveOwner(const SaveSpot& spot, int fd, const Replacement& how, bool synced) {
    struct stat now {};
    if (fstatat(spot.folder(), spot.name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        return fchmod(fd, NewFileMode(spot.path(), how.newFileMode)) == 0 ? 0 : errno;
    }
    if (const int refused = ReplaceError(spot, now, how); refused != 0) {
        return refused;
    }
    if (!synced && fsync(fd) != 0) {
        return errno;
    }
    // The owner where this process may give it (a file of this user's
    // always keeps both), then the mode (a change of owner clears set-id bits).
    if (fchown(fd, now.st_uid, now.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), now.st_gid);
    }
    return fchmod(fd, now.st_mode & 07777) == 0 ? 0 : errno;
}

// A device is written into as a plain write would, never replaced.
bool FillDevice(const SaveSpot& spot, const ContentWriter& fill, std::error_code& error) {
    const UniqueFd fd(spot.OpenEntry(O_WRONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
        return Fail(error, errno);  // ENXIO: a device that is not there
    }
    if (!S_ISCHR(st.st_mode)) {
        return Fail(error, ENOTSUP);  // replaced since the walk: refused, not guessed at
    }
    ClearNonBlocking(fd.get(), 0);
    errno = 0;
    if (!fill(fd.get())) {
        return Fail(error, errno != 0 ? errno : EIO);
    }
    error.clear();
    return true;
}

// Writes the replacement into a new temporary file beside the spot's entry,
// gives it its owner and renames it over the entry: 0, or why not (and then
// the temporary file is gone again).
int PutInPlace(const SaveSpot& spot, const ContentWriter& fill, const Replacement& how) {
    std::string temp;
    UniqueFd fd(CreateTemporary(spot, temp));
    if (fd.get() < 0) {
        return errno;
    }
    errno = 0;
    int failure = 0;
    const bool synced = how.syncNewFile || spot.entry() != nullptr;
    if (!fill(fd.get())) {
        failure = errno != 0 ? errno : EIO;
    } else if (synced && fsync(fd.get()) != 0) {
        failure = errno;
    }
    if (failure == 0) {
        failure = GiveOwner(spot, fd.get(), how, synced);
    }
    if (failure == 0) {
        failure = RenameAt(spot.folder(), temp.c_str(), spot.folder(), spot.name().c_str(),
                           how.noReplace);
    }
    if (failure != 0) {
        unlinkat(spot.folder(), temp.c_str(), 0);
        return failure;
    }
    if (how.kept != nullptr) {
        *how.kept = fd.Release();
    }
    return 0;
}

}  // namespace

bool ReplaceEntry(const std::string& nativePath, const ContentWriter& fill, const Replacement& how,
                  std::error_code& error, const EntryNote& done) {
    if (how.kept != nullptr) {
        *how.kept = -1;
    }
    // Through a symbolic link the rule trusts, the real file is replaced and
    // the link stays; one that must not replace stops at any link.
    const std::optional<SaveSpot> spot =
        FindSaveSpot(nativePath, error, how.noReplace ? LastLink::Keep : LastLink::Follow);
    if (!spot) {
        return false;
    }
    if (spot->namedAsFolder()) {
        return Fail(error, spot->FolderNameError(true));
    }
    const struct stat* old = spot->entry();
    if (old != nullptr && !how.noReplace && S_ISCHR(old->st_mode)) {
        return FillDevice(*spot, fill, error);
    }
    if (old != nullptr && spot->kernelLink()) {
        return Fail(error, ENOTSUP);  // an open file has no name to rename over
    }
    // Refused before anything is written, where the walk already tells.
    if (old != nullptr) {
        if (const int refused = ReplaceError(*spot, *old, how); refused != 0) {
            return Fail(error, refused);
        }
    }
    if (const int failed = PutInPlace(*spot, fill, how); failed != 0) {
        return Fail(error, failed);
    }
    if (done) {
        done(spot->path());
    }
    error.clear();
    return true;
}

bool SaveAtomically(const std::string& nativePath, std::string_view content, mode_t newFileMode,
                    std::error_code& error, const EntryNote& done, int* kept) {
    const auto fill = [content](int fd) {
        return fs::WriteFileHandle(fd, content.data(), content.size()) == content.size();
    };
    Replacement how;
    how.newFileMode = newFileMode;
    how.kept = kept;
    return ReplaceEntry(nativePath, fill, how, error, done);
}

}  // namespace plat::detail
