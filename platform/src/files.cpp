#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "name_index.h"
#include "platform/paths.h"
#include "private_modes.h"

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
    const bool writes = cleanMode.find_first_of("wa") != std::string::npos;
    struct stat st {};
    const bool fresh = writes && lstat(native.c_str(), &st) != 0;
    FILE* file = std::fopen(native.c_str(), cleanMode.c_str());
    if (file != nullptr && writes) {
        if (fresh && IsInUserProfile(native)) {
            fchmod(fileno(file), 0600);  // the user's data, for the user's eyes
        }
        detail::NoteEntryCreated(native);
    }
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

// The file a save replaces: the end of a chain of symbolic links (relative
// ones taken from the folder of the link), or `path` itself.
std::string SaveTarget(const std::string& path, std::error_code& error) {
    constexpr int kMaxLinks = 40;  // as the kernel's own limit
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) {
            error = std::error_code(n < 0 ? errno : ENAMETOOLONG, std::generic_category());
            return {};
        }
        link.resize(static_cast<size_t>(n));
        const size_t slash = current.rfind('/');
        current = link.front() == '/' || slash == std::string::npos
                      ? link
                      : current.substr(0, slash + 1) + link;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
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
    const std::string source = Native(from);
    const std::string target = Native(to);
    struct stat targetStat {};
    const bool targetExists = stat(target.c_str(), &targetStat) == 0;
    if (targetExists && failIfExists) {
        SetError(ec, std::make_error_code(std::errc::file_exists));
        return false;
    }
    if (targetExists && IsSameFile(from, to)) {
        // Copying a file onto itself would truncate it first.
        SetError(ec, std::make_error_code(std::errc::invalid_argument));
        return false;
    }
    std::error_code error;
    stdfs::copy_file(source, target, stdfs::copy_options::overwrite_existing, error);
    if (error) {
        SetError(ec, error);
        return false;
    }
    detail::NoteEntryCreated(target);
    if (targetExists) {
        chmod(target.c_str(), targetStat.st_mode & 07777);  // the target keeps its mode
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
    // Through a symbolic link the real file is replaced and the link stays.
    std::error_code linkError;
    const std::string target = SaveTarget(path, linkError);
    if (linkError) {
        SetError(ec, linkError);
        return false;
    }
    std::string temp = target + ".tmp.XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        SetError(ec, std::error_code(errno, std::generic_category()));
        return false;
    }
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        KeepOwner(fd, st);
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, detail::NewFileMode(target, newFileMode));
    }
    size_t written = 0;
    bool ok = true;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    const int savedErrno = errno;
    close(fd);
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        SetError(ec, std::error_code(ok ? errno : savedErrno, std::generic_category()));
        unlink(temp.c_str());
        return false;
    }
    detail::NoteEntryCreated(target);
    ClearError(ec);
    return true;
}

}  // namespace plat::fs
