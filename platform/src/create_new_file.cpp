#include "platform/create_new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "name_index.h"
#include "platform/paths.h"

namespace plat::fs {

bool CreateNewFile(WStringView path, std::error_code* ec) {
    const auto native = ToNativePathW(path);
    if (!native) {
        if (ec != nullptr) {
            *ec = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return false;
    }
    // O_EXCL with O_CREAT also refuses a symbolic link, dangling or not.
    const int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (ec != nullptr) {
            *ec = std::error_code(errno, std::generic_category());
        }
        return false;
    }
    ::close(fd);
    detail::NoteEntryCreated(*native);
    if (ec != nullptr) {
        ec->clear();
    }
    return true;
}

}  // namespace plat::fs
