#include "platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "file_copy.h"
#include "name_index.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "private_modes.h"
#include "save_spot.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;

void SetError(std::error_code* ec, std::error_code value) {
    if (ec != nullptr) {
        *ec = value;
    }
}

void ClearError(std::error_code* ec) {
    if (ec != nullptr) {
        ec->clear();
    }
}

std::string NativeW(WStringView path) {
    auto native = ToNativePathW(path);
    return native ? *native : Utf16ToUtf8(path);
}

// The open(2) flags of an fopen mode that writes; nullopt for one that only
// reads (or is no mode at all).
std::optional<int> WriteFlags(const std::string& mode) {
    const bool both = mode.find('+') != std::string::npos;
    int flags = 0;
    switch (mode.empty() ? '\0' : mode[0]) {
        case 'r':
            if (!both) {
                return std::nullopt;
            }
            flags = O_RDWR;
            break;
        case 'w':
            flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            return std::nullopt;
    }
    if (mode.find('x') != std::string::npos) {
        flags |= O_EXCL;
    }
    if (mode.find('e') != std::string::npos) {
        flags |= O_CLOEXEC;
    }
    return flags;
}

FILE* OpenNative(const std::string& native, const char* mode) {
    if (mode == nullptr) {
        return nullptr;
    }
    std::string cleanMode;
    for (const char* m = mode; *m != '\0'; ++m) {
        if (*m != 't') {  // text mode is the caller's business here
            cleanMode += *m;
        }
    }
    const std::optional<int> flags = WriteFlags(cleanMode);
    if (!flags) {
        return std::fopen(native.c_str(), cleanMode.c_str());  // a read may follow any link
    }
    std::error_code error;
    const std::optional<detail::SaveSpot> spot = detail::FindSaveSpot(native, error);
    if (!spot) {
        errno = error.value();
        return nullptr;
    }
    const int fd = detail::OpenSpot(*spot, *flags, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, cleanMode.c_str()) : nullptr;
    if (file == nullptr) {
        const int openError = errno;
        if (fd >= 0) {
            close(fd);
        }
        errno = openError;
        return nullptr;
    }
    if (spot->entry() == nullptr && IsInUserProfile(spot->path())) {
        fchmod(fd, 0600);  // the user's data, for the user's eyes
    }
    detail::NoteEntryCreated(spot->path());
    return file;
}

std::optional<FileInfo> StatNative(const std::string& native) {
    struct stat st {};
    if (stat(native.c_str(), &st) != 0) {
        return std::nullopt;
    }
    FileInfo info;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    info.modifiedUnixSeconds = st.st_mtime;
    info.mode = st.st_mode & 07777;
    info.device = static_cast<uint64_t>(st.st_dev);
    info.inode = static_cast<uint64_t>(st.st_ino);
    return info;
}

// A new temporary file beside the spot's entry, made only where nothing
// was; its descriptor (and `name`), or -1 with errno.
int CreateTemporary(const detail::SaveSpot& spot, std::string& name) {
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t value = 0;
        if (getrandom(&value, sizeof(value), GRND_NONBLOCK) != sizeof(value)) {
            value = static_cast<uint32_t>(getpid()) * 2654435761u + counter++;
        }
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%06x", value & 0xFFFFFFu);
        name = spot.name() + ".tmp." + suffix;
        const int fd = openat(spot.folder(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The new file takes the old one's owner and group where this process may
// give them (a file of this user's always keeps both).
void KeepOwner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

bool CreateNativeDirectories(const std::string& native, std::error_code* ec) {
    std::error_code error;
    // The levels that do not exist yet, deepest first.
    std::vector<std::string> missing;
    for (std::string level = native; !level.empty() && !stdfs::exists(level, error);) {
        missing.push_back(level);
        const size_t slash = level.rfind('/');
        level.resize(slash == std::string::npos ? 0 : slash);
    }
    error.clear();
    stdfs::create_directories(native, error);
    if (error || !stdfs::is_directory(native)) {
        SetError(ec, error ? error : std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        if (const mode_t mode = detail::NewFolderMode(*level); mode != 0777) {
            chmod(level->c_str(), mode);
        }
        detail::NoteEntryCreated(*level);  // each new level is an entry of the one above
    }
    ClearError(ec);
    return true;
}

}  // namespace

std::string Native(std::string_view path) {
    auto native = ToNativePath(path);
    return native ? *native : std::string(path);
}

FILE* Open(std::string_view path, const char* mode) {
    return OpenNative(Native(path), mode);
}

FILE* Open(WStringView path, const char* mode) {
    return OpenNative(NativeW(path), mode);
}

bool Exists(std::string_view path) {
    struct stat st {};
    return stat(Native(path).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
    struct stat st {};
    return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileInfo> Stat(std::string_view path) {
    return StatNative(Native(path));
}

std::optional<FileInfo> Stat(WStringView path) {
    return StatNative(NativeW(path));
}

bool IsSameFile(std::string_view a, std::string_view b) {
    struct stat sa {
    }, sb{};
    return stat(Native(a).c_str(), &sa) == 0 && stat(Native(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists, std::error_code* ec) {
    std::error_code error;
    if (!detail::CopyNativeFile(Native(from), Native(to), failIfExists, error)) {
        SetError(ec, error);
        return false;
    }
    ClearError(ec);
    return true;
}

namespace {

bool RenameNative(const std::string& source, const std::string& target, std::error_code* ec) {
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        SetError(ec, std::error_code(errno, std::generic_category()));
        return false;
    }
    detail::NoteEntryRemoved(source);
    detail::NoteEntryCreated(target);
    ClearError(ec);
    return true;
}

}  // namespace

bool Rename(std::string_view from, std::string_view to, std::error_code* ec) {
    return RenameNative(Native(from), Native(to), ec);
}

bool Rename(WStringView from, WStringView to, std::error_code* ec) {
    return RenameNative(NativeW(from), NativeW(to), ec);
}

bool Remove(std::string_view path, std::error_code* ec) {
    const std::string native = Native(path);
    if (std::remove(native.c_str()) != 0) {
        SetError(ec, std::error_code(errno, std::generic_category()));
        return false;
    }
    detail::NoteEntryRemoved(native);
    ClearError(ec);
    return true;
}

int64_t RemoveAll(std::string_view path, std::error_code* ec) {
    std::error_code error;
    const std::string native = Native(path);
    const auto count = stdfs::remove_all(native, error);
    if (error) {
        SetError(ec, error);
        return -1;
    }
    if (count > 0) {
        detail::NoteEntryRemoved(native);
    }
    ClearError(ec);
    return static_cast<int64_t>(count);
}

bool CreateDirectories(std::string_view path, std::error_code* ec) {
    return CreateNativeDirectories(Native(path), ec);
}

bool CreateDirectories(WStringView path, std::error_code* ec) {
    return CreateNativeDirectories(NativeW(path), ec);
}

std::vector<DirEntry> List(std::string_view path, std::error_code* ec) {
    std::vector<DirEntry> entries;
    std::error_code error;
    for (stdfs::directory_iterator it(Native(path), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
    }
    if (error) {
        SetError(ec, error);
    } else {
        ClearError(ec);
    }
    return entries;
}

bool SetExecutable(std::string_view path, std::error_code* ec) {
    const std::string native = Native(path);
    struct stat st {};
    if (stat(native.c_str(), &st) != 0 ||
        chmod(native.c_str(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0) {
        SetError(ec, std::error_code(errno, std::generic_category()));
        return false;
    }
    ClearError(ec);
    return true;
}

bool WriteFileAtomic(std::string_view path, std::string_view content, std::error_code* ec) {
    return WriteNativeFileAtomic(Native(path), content, 0644, ec);
}

bool WriteFileAtomic(WStringView path, std::string_view content, std::error_code* ec) {
    return WriteNativeFileAtomic(NativeW(path), content, 0644, ec);
}

bool WriteNativeFileAtomic(const std::string& path, std::string_view content, unsigned newFileMode,
                           std::error_code* ec) {
    // Through a symbolic link this user may trust (save_spot.h) the real
    // file is replaced and the link stays.
    std::error_code error;
    const std::optional<detail::SaveSpot> spot = detail::FindSaveSpot(path, error);
    if (!spot) {
        SetError(ec, error);
        return false;
    }
    std::string temp;
    const int fd = CreateTemporary(*spot, temp);
    if (fd < 0) {
        SetError(ec, std::error_code(errno, std::generic_category()));
        return false;
    }
    if (const struct stat* old = spot->entry(); old != nullptr && S_ISREG(old->st_mode)) {
        KeepOwner(fd, *old);
        fchmod(fd, old->st_mode & 07777);
    } else {
        fchmod(fd, detail::NewFileMode(spot->path(), newFileMode));
    }
    const bool ok =
        WriteFileHandle(fd, content.data(), content.size()) == content.size() && fsync(fd) == 0;
    const int savedErrno = errno;
    close(fd);
    if (!ok || renameat(spot->folder(), temp.c_str(), spot->folder(), spot->name().c_str()) != 0) {
        SetError(ec, std::error_code(ok ? errno : savedErrno, std::generic_category()));
        unlinkat(spot->folder(), temp.c_str(), 0);
        return false;
    }
    detail::NoteEntryCreated(spot->path());
    ClearError(ec);
    return true;
}

}  // namespace plat::fs
