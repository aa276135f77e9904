#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "name_index.h"
#include "platform/file_handle.h"
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

std::error_code Errno(int value) {
    return {value, std::generic_category()};
}

// Reads `in` to its end into `out`: in the kernel where the two files
// allow it, else through a buffer.
bool CopyContent(int in, int out) {
    for (;;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                return false;
            }
            break;  // go on from the same offsets
        }
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof(buffer));
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0 &&
            fs::WriteFileHandle(out, buffer, static_cast<size_t>(n)) != static_cast<size_t>(n)) {
            return false;
        }
    }
}

}  // namespace

bool CopyNativeFile(const std::string& source, const std::string& target, bool failIfExists,
                    std::error_code& error) {
    // O_NONBLOCK: a FIFO must not stall the open; it is refused below.
    const UniqueFd in(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat from {};
    if (in.get() < 0 || fstat(in.get(), &from) != 0) {
        error = Errno(errno);
        return false;
    }
    if (!S_ISREG(from.st_mode)) {
        error = Errno(S_ISDIR(from.st_mode) ? EISDIR : ENOTSUP);
        return false;
    }
    const std::optional<SaveSpot> spot = FindSaveSpot(target, error);
    if (!spot) {
        return false;
    }
    const struct stat* old = spot->entry();
    if (old != nullptr && failIfExists) {
        error = Errno(EEXIST);
        return false;
    }
    if (old != nullptr && old->st_dev == from.st_dev && old->st_ino == from.st_ino) {
        error = Errno(EINVAL);  // opening it for the copy would empty it first
        return false;
    }
    const mode_t mode = from.st_mode & 07777;
    const UniqueFd out(
        OpenSpot(*spot, O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), mode));
    if (out.get() < 0) {
        error = Errno(errno);
        return false;
    }
    NoteEntryCreated(spot->path());
    if (old == nullptr) {
        fchmod(out.get(), mode);  // exactly the source's, whatever the umask
    }
    if (!CopyContent(in.get(), out.get())) {
        error = Errno(errno);
        return false;
    }
    error.clear();
    return true;
}

}  // namespace plat::detail
