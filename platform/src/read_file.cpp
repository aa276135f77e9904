// Whole-file reads: regular files only, opened without blocking, bounded;
// and the opening of a file to read it (open_regular.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errno_code.h"
#include "open_regular.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace plat::fs {
namespace {

class NotRegularFileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int) const override { return "Not a regular file"; }
};

// Reads to the end of `fd` into `content` past `done` bytes; false on a read
// error or when the file grows beyond `limit`.
bool ReadToEnd(int fd, std::string& content, size_t done, uint64_t limit, std::error_code& error) {
    for (;;) {
        if (done == content.size()) {
            if (content.size() > limit) {
                error = std::make_error_code(std::errc::file_too_large);
                return false;
            }
            // Grown since the look at its size, or a file that claims none.
            content.resize(content.size() + 65536);
        }
        const ssize_t n = read(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = detail::Errno(errno);
            return false;
        }
        if (n == 0) {
            content.resize(done);
            if (done > limit) {
                error = std::make_error_code(std::errc::file_too_large);
                return false;
            }
            return true;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

std::error_code NotRegularFileError() {
    static const NotRegularFileCategory category;
    return {1, category};
}

std::optional<std::string> ReadNativeFile(const std::string& nativePath, std::error_code* ec,
                                          ReadFileOptions options) {
    std::error_code error;
    std::optional<std::string> content;
    struct stat st {};
    const int fd = detail::OpenRegularForReading(nativePath, O_CLOEXEC, st);
    if (fd < 0) {
        const bool opened = st.st_mode != 0 && !S_ISDIR(st.st_mode);
        error = opened ? NotRegularFileError() : detail::Errno(errno);
    } else if (static_cast<uint64_t>(st.st_size) > options.maxBytes) {
        error = std::make_error_code(std::errc::file_too_large);
    } else {
        content.emplace();
        // Room past the size, so the end shows without growing the buffer
        // and callers may pad a parsed text in place.
        content->resize(static_cast<size_t>(st.st_size) + 16);
        if (!ReadToEnd(fd, *content, 0, options.maxBytes, error)) {
            content.reset();
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    if (ec != nullptr) {
        *ec = error;
    }
    return content;
}

std::optional<std::string> ReadFile(std::string_view path, std::error_code* ec,
                                    ReadFileOptions options) {
    return ReadNativeFile(Native(path), ec, options);
}

std::optional<std::string> ReadFile(WStringView path, std::error_code* ec,
                                    ReadFileOptions options) {
    auto native = ToNativePathW(path);
    return ReadNativeFile(native ? *native : Utf16ToUtf8(path), ec, options);
}

}  // namespace plat::fs

namespace plat::detail {

int OpenRegularForReading(const std::string& nativePath, int flags, struct stat& st) {
    st = {};
    const int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0) {
        return -1;
    }
    int refused = 0;
    if (fstat(fd, &st) != 0) {
        refused = errno;
        st = {};
    } else if (!S_ISREG(st.st_mode)) {
        refused = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    }
    if (refused != 0) {
        close(fd);
        errno = refused;
        return -1;
    }
    return fd;
}

}  // namespace plat::detail
