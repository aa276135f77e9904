// Files opened for writing where the walk lets them land (save_spot.h has
// the rule).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errno_code.h"
#include "private_modes.h"
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

// Opens the spot's entry without blocking. A file is only ever made where
// nothing was (O_EXCL), so `created` tells for sure that the file is this
// call's own. The walk's look at the entry says which open to try first; a
// kernel link is only ever opened, never made.
int OpenSpot(const SaveSpot& spot, int flags, mode_t mode, bool& created) {
    const int base = flags & ~(O_TRUNC | O_CREAT | O_EXCL);
    const bool mayCreate = (flags & O_CREAT) != 0 && !spot.kernelLink();
    const bool exclusive = mayCreate && (flags & O_EXCL) != 0;
    created = false;
    bool existing = !mayCreate || (!exclusive && spot.entry() != nullptr);
    for (int attempt = 0; attempt < 2; ++attempt, existing = !existing) {
        if (existing) {
            const int fd = spot.OpenEntry(base);
            if (fd >= 0 || errno != ENOENT || !mayCreate) {
                return fd;
            }
        } else {
            const int fd = spot.OpenEntry(base | O_CREAT | O_EXCL, mode);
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
        error = Errno(spot->FolderNameError((flags & O_CREAT) != 0));
        return std::nullopt;
    }
    const struct stat* entry = spot->entry();
    if (entry != nullptr) {
        const int refused = exclusive ? EEXIST : LandingError(*spot, *entry);
        if (refused != 0) {
            error = Errno(refused);
            return std::nullopt;
        }
    }
    WriteTarget target;
    UniqueFd fd(OpenSpot(*spot, flags, NewFileMode(spot->path(), mode), target.created));
    if (fd.get() < 0) {
        // ENXIO: a device that is not there, or a FIFO or socket put in the
        // file's place since the walk.
        const bool device = entry != nullptr && S_ISCHR(entry->st_mode);
        error = Errno(errno == ENXIO && !device ? ENOTSUP : errno);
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
    target.ownerTrusted = target.st.st_nlink == 1 && target.st.st_uid == geteuid();
    if (!target.ownerTrusted && target.st.st_nlink == 1) {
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

}  // namespace plat::detail
