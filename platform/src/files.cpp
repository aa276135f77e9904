/*
 * Turns narrow and UTF-16 path operations into native POSIX paths, then into system calls,
 * std::filesystem or detail helpers. Each public call first converts its path through Native or
 * NativeW. Opens, atomic saves and the destination of a copy also pass the original path to
 * KeepTrailingSeparator. Calls that make, move or remove entries hand detail::NoteEntryCreated,
 * NoteEntryMoved or NoteEntryRemoved to the helper, and OpenNative notes a file it created itself.
 * Errors go out through an optional std::error_code pointer, and a null pointer skips them.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "file_copy.h"
#include "name_index.h"
#include "open_regular.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "private_modes.h"
#include "save_spot.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;

// Writes even an empty code, so a success clears an error left in *ec by an earlier call.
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

// The open(2) flags of an fopen mode that writes; nullopt for one that only
// reads (or is no mode at all).
std::optional<int> WriteFlags(const std::string& mode) {
    // Examples: "r" and "rb" give nullopt; "r+" gives O_RDWR; "wx" gives
    // O_WRONLY|O_CREAT|O_TRUNC|O_EXCL; "a+e" gives O_RDWR|O_CREAT|O_APPEND|O_CLOEXEC. Other
    // letters such as 'b' are ignored, and '+', 'x' and 'e' count anywhere in the mode.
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

// An fdopen of `fd` that closes it when it fails.
FILE* Stream(int fd, const std::string& mode) {
    FILE* file = fdopen(fd, mode.c_str());
    if (file == nullptr) {
        // errno is kept across close so the caller sees why fdopen failed.
        const int openError = errno;
        close(fd);
        errno = openError;
    }
    return file;
}

// A read follows any link but never blocks, and takes a regular file only:
// a FIFO or socket put in a stored file's place is refused, not waited on.
FILE* OpenForReading(const std::string& native, const std::string& mode) {
    // Only the 'e' of the mode reaches the open, as O_CLOEXEC. This read path never creates,
    // truncates or notes anything.
    const int cloexec = mode.find('e') != std::string::npos ? O_CLOEXEC : 0;
    struct stat st {};
    const int fd = detail::OpenRegularForReading(native, cloexec, st);
    if (fd < 0) {
        return nullptr;
    }
    detail::ClearNonBlocking(fd, 0);
    return Stream(fd, mode);
}

FILE* OpenNative(const std::string& native, const char* mode) {
    // A null mode fails without setting errno.
    if (mode == nullptr) {
        return nullptr;
    }
    std::string cleanMode;
    for (const char* m = mode; *m != '\0'; ++m) {
        // Example: "rt" becomes "r" and "w+t" becomes "w+".
        if (*m != 't') {  // text mode is the caller's business here
            cleanMode += *m;
        }
    }
    const std::optional<int> flags = WriteFlags(cleanMode);
    if (!flags) {
        // No write flags and no leading 'r' means an empty or unknown mode, such as "" or "q".
        if (cleanMode.empty() || cleanMode[0] != 'r') {
            errno = EINVAL;  // no mode fopen knows
            return nullptr;
        }
        return OpenForReading(native, cleanMode);
    }
    std::error_code error;
    // New files ask for 0666. The helper's error code is copied into errno for the FILE* style
    // caller.
    const std::optional<detail::WriteTarget> target =
        detail::OpenWriteTarget(native, *flags, 0666, error);
    if (!target) {
        errno = error.value();
        return nullptr;
    }
    // Stream closes the descriptor when fdopen fails, and a creation is then not noted.
    FILE* file = Stream(target->fd, cleanMode);
    if (file == nullptr) {
        return nullptr;
    }
    // Only a file this call created is noted, under the path OpenWriteTarget reports.
    if (target->created) {
        detail::NoteEntryCreated(target->path);
    }
    return file;
}

// Follows links; the mode keeps only the permission, setuid, setgid and sticky bits.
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

bool CreateNativeDirectories(const std::string& native, std::error_code* ec) {
    std::error_code error;
    const bool made =
        detail::MakeFolders(native, detail::NewFolderMode, error, detail::NoteEntryCreated);
    SetError(ec, error);
    return made;
}

// A path with no native mapping falls back to its own UTF-8 form.
std::string NativeW(WStringView path) {
    auto native = ToNativePathW(path);
    return native ? *native : Utf16ToUtf8(path);
}

}  // namespace

// Same fallback for narrow paths: the text is used as given.
std::string Native(std::string_view path) {
    auto native = ToNativePath(path);
    return native ? *native : std::string(path);
}

FILE* Open(std::string_view path, const char* mode) {
    return OpenNative(detail::KeepTrailingSeparator(Native(path), path), mode);
}

FILE* Open(WStringView path, const char* mode) {
    return OpenNative(detail::KeepTrailingSeparator(NativeW(path), path), mode);
}

// stat follows links, so a dangling link counts as not existing here.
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

// Same device and inode after following links; false when either path cannot be stat'ed.
bool IsSameFile(std::string_view a, std::string_view b) {
    struct stat sa {
    }, sb{};
    return stat(Native(a).c_str(), &sa) == 0 && stat(Native(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Only the destination gets KeepTrailingSeparator.
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists, std::error_code* ec) {
    std::error_code error;
    detail::CopyOptions how;
    how.failIfExists = failIfExists;
    const bool copied = detail::CopyNativeFile(
        Native(from), detail::KeepTrailingSeparator(Native(to), to), how, error);
    SetError(ec, error);
    return copied;
}

namespace {

bool RenameNative(const std::string& source, const std::string& target, std::error_code* ec) {
    std::error_code error;
    const bool renamed = detail::RenameEntry(source, target, false, error, detail::NoteEntryMoved);
    SetError(ec, error);
    return renamed;
}

}  // namespace

bool Rename(std::string_view from, std::string_view to, std::error_code* ec) {
    return RenameNative(Native(from), Native(to), ec);
}

bool Rename(WStringView from, WStringView to, std::error_code* ec) {
    return RenameNative(NativeW(from), NativeW(to), ec);
}

bool Remove(std::string_view path, std::error_code* ec) {
    std::error_code error;
    const bool removed = detail::RemoveEntry(Native(path), detail::RemoveKind::Either, error,
                                             detail::NoteEntryRemoved);
    SetError(ec, error);
    return removed;
}

// Returns the count RemoveTree gives, with its error passed through.
int64_t RemoveAll(std::string_view path, std::error_code* ec) {
    std::error_code error;
    const int64_t count = detail::RemoveTree(Native(path), error, detail::NoteEntryRemoved);
    SetError(ec, error);
    return count;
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
    // The loop stops at the first error, and entries read before it are still returned along with
    // that error.
    for (stdfs::directory_iterator it(Native(path), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a directory, and that error is dropped.
        entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
    }
    if (error) {
        SetError(ec, error);
    } else {
        // Success clears *ec explicitly, since SetError is only called on failure here.
        ClearError(ec);
    }
    return entries;
}

bool SetExecutable(std::string_view path, std::error_code* ec) {
    std::error_code error;
    const bool changed = detail::ChangeMode(
        Native(path), [](mode_t mode) { return mode | ((mode & 0444) >> 2); }, error);
    SetError(ec, error);
    return changed;
}

bool SetMode(std::string_view path, unsigned mode, std::error_code* ec) {
    std::error_code error;
    const bool changed = detail::ChangeMode(
        Native(path), [mode](mode_t) { return static_cast<mode_t>(mode & 07777); }, error);
    SetError(ec, error);
    return changed;
}

bool WriteFileAtomic(std::string_view path, std::string_view content, std::error_code* ec) {
    // 0644 is the mode for a file the save creates, in both overloads.
    return WriteNativeFileAtomic(detail::KeepTrailingSeparator(Native(path), path), content, 0644,
                                 ec);
}

bool WriteFileAtomic(WStringView path, std::string_view content, std::error_code* ec) {
    return WriteNativeFileAtomic(detail::KeepTrailingSeparator(NativeW(path), path), content, 0644,
                                 ec);
}

// Takes a native path as is, with no conversion, and passes the new-file mode through to
// SaveAtomically.
bool WriteNativeFileAtomic(const std::string& path, std::string_view content, unsigned newFileMode,
                           std::error_code* ec) {
    std::error_code error;
    const bool saved = detail::SaveAtomically(path, content, static_cast<mode_t>(newFileMode),
                                              error, detail::NoteEntryCreated);
    SetError(ec, error);
    return saved;
}

}  // namespace plat::fs
