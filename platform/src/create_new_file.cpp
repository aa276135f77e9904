/*
 * Creates an empty file only where no entry of that name exists. It converts the Windows path,
 * opens it exclusively through the shared write-target helper, then closes the descriptor and
 * reports the new entry through NoteEntryCreated.
 */
#include "platform/create_new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "name_index.h"
#include "platform/paths.h"
#include "save_spot.h"

namespace plat::fs {

bool CreateNewFile(WStringView path, std::error_code* ec) {
    std::error_code error;
    const auto native = ToNativePathW(path);
    std::optional<detail::WriteTarget> target;
    if (!native) {
        // A path that cannot be made native fails like a missing folder would.
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
        // Exclusive: any entry there, a link too (even a dangling one), fails.
        target = detail::OpenWriteTarget(detail::KeepTrailingSeparator(*native, path),
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644, error);
    }
    // ec is written on success too, so an earlier error the caller left there is cleared.
    if (ec != nullptr) {
        *ec = error;
    }
    if (!target) {
        return false;
    }
    close(target->fd);
    detail::NoteEntryCreated(target->path);
    return true;
}

}  // namespace plat::fs
