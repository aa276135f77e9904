// Replacing the entry the walk found by a new file, whole or not at all:
// the atomic save and the copy (save_spot.h has the rule).
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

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

// Tries `make` on fresh temporary names beside the spot's entry (named
// after the entry where that fits, else short ones) until one is free
// (`make` fails with EEXIST on a name in use): what `make` answered, or -1
// with errno. `name` gets the name tried last.
template <typename Make>
int OnFreshName(const SaveSpot& spot, std::string& name, const Make& make) {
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
        const int made = make(name.c_str());
        if (made >= 0) {
            return made;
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

// A new temporary file beside the spot's entry, this process's and private:
// its descriptor (and `name`), or -1 with errno.
int CreateTemporary(const SaveSpot& spot, std::string& name) {
    return OnFreshName(spot, name, [&spot](const char* fresh) {
        return openat(spot.folder(), fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    });
}

// Removes the temporary file `name`, which `fd` holds, after a failure. It
// is emptied and closed first: a file system may refuse to remove a file
// that is still open, or give it a hidden name instead, which takes room a
// full disk has not got. A part that stays anyway is named in the log.
void DropTemporary(const SaveSpot& spot, UniqueFd& fd, const std::string& name) {
    [[maybe_unused]] const int emptied = ftruncate(fd.get(), 0);
    fd.Reset(-1);
    if (unlinkat(spot.folder(), name.c_str(), 0) != 0 && errno != ENOENT) {
        const std::string& entry = spot.path();
        const std::string folder = entry.substr(0, entry.rfind('/') + 1);
        std::fprintf(stderr, "vextora: %s%s, left by a failed write, could not be removed: %s\n",
                     folder.c_str(), name.c_str(), std::strerror(errno));
    }
}

// A new file in the spot's folder without a name: no other process can open
// it, and a failure leaves nothing behind. -1 where the file system cannot
// make one.
int CreateUnnamed(const SaveSpot& spot) {
    return openat(spot.folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// A new file of this process's beside the spot's entry, private: without a
// name where `unnamed` asks it and the file system can make one, else with
// a temporary name (then in `temp`). Its descriptor, or -1 with errno.
int CreateWorkFile(const SaveSpot& spot, bool unnamed, std::string& temp) {
    const int fd = unnamed ? CreateUnnamed(spot) : -1;
    return fd >= 0 ? fd : CreateTemporary(spot, temp);
}

// Gives the unnamed file `fd` the name `name` in the spot's folder, where
// nothing is (EEXIST otherwise): 0, or -1 with errno. By the descriptor
// itself where the process may (it needs CAP_DAC_READ_SEARCH), else through
// its /proc link, which costs a lookup more.
int LinkAt(const SaveSpot& spot, int fd, const char* name) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", spot.folder(), name, AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOENT) {
            return -1;
        }
    }
    char self[32];
    std::snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, spot.folder(), name, AT_SYMLINK_FOLLOW) != 0) {
        return -1;
    }
    byDescriptor.store(false, std::memory_order_relaxed);  // not allowed: ENOENT, as the link works
    return 0;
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

// The entry at the spot's name as it is now: 0 with `now` (empty where
// nothing is), or the errno.
int EntryNow(const SaveSpot& spot, std::optional<struct stat>& now) {
    struct stat st {};
    if (fstatat(spot.folder(), spot.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        now = st;
        return 0;
    }
    now.reset();
    return errno == ENOENT ? 0 : errno;
}

// Gives this process's own new file `fd` the mode `mode`: 0, or the errno. A
// file system that decides owners and modes itself (one that shows every
// file as the mount's owner's, or keeps no modes) refuses the change with
// EPERM although this process made the file; the file then keeps what that
// file system gives it, as cp's would.
int GiveOwnFileMode(int fd, mode_t mode) {
    return fchmod(fd, mode) == 0 || errno == EPERM ? 0 : errno;
}

// Gives the new file `fd` what `was`, the file it stands for (a move), had:
// the owner and group where this process may give them (root always; a user
// keeps its own file its own, with the group where it is a member), else
// what it can of them and no set-id bit, as mv does; then the mode; the
// times last, after every write. What a file system that decides owners
// and modes itself refuses, it gives itself. 0, or the errno.
int GiveAsItWas(int fd, const struct stat& was, mode_t mode) {
    if (fchown(fd, was.st_uid, was.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), was.st_gid);
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    if (const int failed = GiveOwnFileMode(fd, mode); failed != 0) {
        return failed;
    }
    const timespec times[2] = {was.st_atim, was.st_mtim};
    return futimens(fd, times) == 0 || errno == EPERM ? 0 : errno;
}

// Gives the new file `fd` whose it becomes in the place of `now`, in one go:
// the old file's owner, group and mode, or this user's with the new file's
// mode where nothing is. A file that replaces another is synced first, if
// it was not. 0, or why `now` may not be replaced.
int Give(const SaveSpot& spot, int fd, const std::optional<struct stat>& now,
         const Replacement& how, bool synced) {
    if (!now) {
        const mode_t mode = NewFileMode(spot.path(), how.newFileMode);
        return how.keep != nullptr ? GiveAsItWas(fd, *how.keep, mode) : GiveOwnFileMode(fd, mode);
    }
    if (const int refused = ReplaceError(spot, *now, how); refused != 0) {
        return refused;
    }
    if (!synced && fsync(fd) != 0) {
        return errno;
    }
    // The owner where this process may give it (a file of this user's
    // always keeps both), then the mode (a change of owner clears set-id bits).
    if (fchown(fd, now->st_uid, now->st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), now->st_gid);
    }
    return GiveOwnFileMode(fd, now->st_mode & 07777);
}

// The named temporary file `fd` given its owner, decided on the entry as it
// is now, and renamed over that entry: 0, or the errno.
int RenameOver(const SaveSpot& spot, int fd, const std::string& temp, const Replacement& how,
               bool synced) {
    std::optional<struct stat> now;
    int failure = EntryNow(spot, now);
    if (failure == 0) {
        failure = Give(spot, fd, now, how, synced);
    }
    if (failure == 0) {
        failure = RenameAt(spot.folder(), temp.c_str(), spot.folder(), spot.name().c_str(),
                           how.noReplace);
    }
    return failure;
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

// Links the whole unnamed file `fd` in at the spot's name, where nothing is.
// Where an entry came meanwhile and may be replaced, the file, this user's
// and private again, is named beside it (`temp` gets that name) and renamed
// over it as any replacement is. 0, or the errno.
int LinkIn(const SaveSpot& spot, int fd, const Replacement& how, bool synced, std::string& temp) {
    std::optional<struct stat> now;
    if (const int failed = EntryNow(spot, now); failed != 0) {
        return failed;
    }
    if (!now) {
        if (const int failed = Give(spot, fd, now, how, synced); failed != 0) {
            return failed;
        }
        if (LinkAt(spot, fd, spot.name().c_str()) == 0) {
            return 0;
        }
        if (errno != EEXIST || how.noReplace) {
            return errno;
        }
        if (const int failed = GiveOwnFileMode(fd, 0600); failed != 0) {
            return failed;
        }
    } else if (how.noReplace) {
        return EEXIST;
    }
    std::string fresh;
    if (OnFreshName(spot, fresh, [&](const char* name) { return LinkAt(spot, fd, name); }) < 0) {
        return errno;
    }
    temp = fresh;  // only once the name is the file's: a failure removes it
    return RenameOver(spot, fd, temp, how, synced);
}

// Writes the replacement into a new file beside the spot's entry, gives it
// its owner and puts it in the entry's place: 0, or why not (and then
// nothing is left beside the entry). Where nothing is yet, the file is made
// without a name and linked in whole; over an entry it has a temporary name
// and is renamed over it.
int PutInPlace(const SaveSpot& spot, const ContentWriter& fill, const Replacement& how) {
    std::string temp;  // empty while the file has no name
    UniqueFd fd(CreateWorkFile(spot, spot.entry() == nullptr, temp));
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
        failure = temp.empty() ? LinkIn(spot, fd.get(), how, synced, temp)
                               : RenameOver(spot, fd.get(), temp, how, synced);
    }
    if (failure != 0) {
        if (!temp.empty()) {
            DropTemporary(spot, fd, temp);
        }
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

bool DecidesOwnersAndModes(const std::string& nativePath) {
    std::error_code error;
    const std::optional<SaveSpot> spot = FindSaveSpot(nativePath, error);
    if (!spot) {
        return false;
    }
    std::string temp;
    UniqueFd fd(CreateWorkFile(*spot, true, temp));
    if (fd.get() < 0) {
        return false;
    }
    // Made 0600, then asked for 0640: where the file system keeps what it is
    // given, the file is this user's and shows 0640.
    struct stat st {};
    bool decides = false;
    if (fstat(fd.get(), &st) == 0) {
        if (st.st_uid != geteuid()) {
            decides = true;
        } else if (fchmod(fd.get(), 0640) != 0) {
            decides = errno == EPERM;
        } else {
            decides = fstat(fd.get(), &st) == 0 && (st.st_mode & 07777) != 0640;
        }
    }
    if (!temp.empty()) {
        DropTemporary(*spot, fd, temp);
    }
    return decides;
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
