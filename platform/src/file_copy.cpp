#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "errno_code.h"
#include "name_index.h"
#include "open_regular.h"
#include "platform/file_handle.h"
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

// Copies the `size` bytes `in` had when it was opened into `out`: in the
// kernel where the two files allow it (one call for most files), else
// through a buffer to the end of `in`, as for a file that claims no size.
bool CopyContent(int in, int out, uint64_t size) {
    bool inKernel = size > 0;
    for (uint64_t done = 0; inKernel && done < size;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size - done, 0);
        if (n > 0) {
            done += static_cast<uint64_t>(n);
        } else if (n == 0) {
            return true;  // it became shorter meanwhile
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            inKernel = false;  // go on from the same offsets
        } else if (errno != EINTR) {
            return false;
        }
    }
    if (inKernel) {
        return true;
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

bool CopyNativeFile(const std::string& source, const std::string& targetPath,
                    const CopyOptions& options, std::error_code& error) {
    struct stat from {};
    const UniqueFd in(OpenRegularForReading(source, O_CLOEXEC, from));
    if (in.get() < 0) {
        return Fail(error, errno);
    }
    Replacement how;
    how.newFileMode = from.st_mode & 07777;
    how.noReplace = options.failIfExists;
    // Where nothing was, a crash can lose nothing; unless the source goes.
    how.syncNewFile = options.asMove;
    how.source = &from;
    // As the source was before the copy read it (and may have touched its
    // access time).
    how.keep = options.asMove ? &from : nullptr;
    how.kept = options.kept;
    const auto fill = [&](int out) {
        return CopyContent(in.get(), out, static_cast<uint64_t>(from.st_size));
    };
    return ReplaceEntry(targetPath, fill, how, error, NoteEntryCreated);
}

}  // namespace plat::detail
