// File API of the platform layer. Every path may be Windows-form or a plain
// Linux path (paths.h); narrow paths are in the ANSI code page. Functions
// report failures through their result and, where given, an error_code.
//
// Every write (Open with a mode that writes, CopyFile's destination, the
// atomic saves, file handles opened for writing, new files and folders,
// renames, removals, mode changes) follows one rule:
// - a symbolic link on the way is followed only when it belongs to this
//   process's user, or to root and has a single name; any other link fails
//   the write with errc::permission_denied and nothing is written, so a link
//   planted in a folder others may write never carries a write onto a file
//   of ours. Renames, removals and exclusive creates act on a link at their
//   own name, never on its target.
// - a write lands in a regular file or in a character device already there
//   (written into, never replaced); a FIFO, socket or other entry is refused
//   at once with errc::not_supported, a folder with errc::is_a_directory.
//   Nothing blocks on opening. A path that ends in a separator names a
//   folder, as the kernel reads it. Descriptor paths (/proc/self/fd/N,
//   /dev/stdout) reach the open file they stand for, never a file named
//   after their text.
// - in a sticky folder others may write (as /tmp), a file of neither this
//   user nor the folder's owner, or one with more than one name, is refused
//   (errc::permission_denied) before anything is written.
// - the atomic saves and CopyFile replace a file whole or not at all: the
//   new content is written beside it and renamed over it, with the old
//   file's owner and mode; a failure leaves the old file and nothing beside.
// - what is made in the user's profile is private (folders 0700, files
//   0600), however the profile's path is reached.
// Reads follow any link, never block on opening and take regular files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/codepage.h"

namespace plat::fs {

struct FileInfo {
    bool isDirectory = false;
    uint64_t size = 0;
    int64_t modifiedUnixSeconds = 0;
    unsigned mode = 0;  // POSIX permission bits
    // Which file it is (links followed): equal for two paths of one file.
    uint64_t device = 0;
    uint64_t inode = 0;
};

struct DirEntry {
    std::string name;  // UTF-8, as stored on disk
    bool isDirectory = false;
};

// Opens a file as fopen() does (TinyXML loads and saves through this); a
// mode that writes ("w", "a", "r+", "wx" ...) takes the rule above.
FILE* Open(std::string_view path, const char* mode);

bool Exists(std::string_view path);
bool IsDirectory(std::string_view path);
std::optional<FileInfo> Stat(std::string_view path);

// Copies one file, replacing the destination whole or not at all. With
// failIfExists a present destination is an error (errc::file_exists). A
// replaced file keeps its owner and mode; a new one takes the source's.
// Copying a file onto itself fails (errc::invalid_argument).
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists,
              std::error_code* ec = nullptr);
bool Rename(std::string_view from, std::string_view to, std::error_code* ec = nullptr);
// Removes a file or an empty folder.
bool Remove(std::string_view path, std::error_code* ec = nullptr);
// Removes a folder with everything in it; returns the number of entries
// removed, or -1 on failure (what was removed stays removed).
int64_t RemoveAll(std::string_view path, std::error_code* ec = nullptr);
bool CreateDirectories(std::string_view path, std::error_code* ec = nullptr);
// Entries of a folder, without "." and "..".
std::vector<DirEntry> List(std::string_view path, std::error_code* ec = nullptr);
// Adds execute permission wherever read permission is.
bool SetExecutable(std::string_view path, std::error_code* ec = nullptr);
// Sets the permission bits of a file or folder (a link is followed, as above).
bool SetMode(std::string_view path, unsigned mode, std::error_code* ec = nullptr);
bool IsSameFile(std::string_view a, std::string_view b);

// The native path a narrow path resolves to (for libraries that open files
// themselves). Falls back to the path as given when it cannot be mapped.
std::string Native(std::string_view path);

// Writes a whole file atomically: a temporary file beside it, then rename.
// Through a symbolic link (one of the links rule above) the file it names is
// replaced and the link kept; the new file keeps the old one's mode, and its
// owner and group where this process may set them. A hard link to the old
// file keeps the old content. A character device there (/dev/null) is
// written into instead. Any name the file system accepts can be saved.
bool WriteFileAtomic(std::string_view path, std::string_view content,
                     std::error_code* ec = nullptr);
// The same for a native (Linux, UTF-8) path, taken as it is. A new file gets
// `newFileMode`; an existing one keeps its mode.
bool WriteNativeFileAtomic(const std::string& nativePath, std::string_view content,
                           unsigned newFileMode, std::error_code* ec = nullptr);

// The most a whole-file read takes by default: every document the suite
// reads whole (store files, settings, links, pictures) is far smaller.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{64} << 20;

struct ReadFileOptions {
    // A larger file is refused with errc::file_too_large.
    uint64_t maxBytes = kMaxWholeFileBytes;
};
// Reads a whole regular file. The open never blocks, and anything that is
// not a regular file (a FIFO, a device, a socket, also through a symbolic
// link) is refused at once: a folder with errc::is_a_directory, the others
// with NotRegularFileError(). /proc files, which claim no size, are read to
// their end within the cap.
std::optional<std::string> ReadFile(std::string_view path, std::error_code* ec = nullptr,
                                    ReadFileOptions options = {});
std::optional<std::string> ReadNativeFile(const std::string& nativePath,
                                          std::error_code* ec = nullptr,
                                          ReadFileOptions options = {});
// The error of a whole-file read of something that is not a regular file.
std::error_code NotRegularFileError();

// The same for wide (UTF-16) paths, which reach the kernel as UTF-8 without
// passing through the ANSI code page.
FILE* Open(WStringView path, const char* mode);
std::optional<FileInfo> Stat(WStringView path);
bool WriteFileAtomic(WStringView path, std::string_view content, std::error_code* ec = nullptr);
std::optional<std::string> ReadFile(WStringView path, std::error_code* ec = nullptr,
                                    ReadFileOptions options = {});
bool CreateDirectories(WStringView path, std::error_code* ec = nullptr);
// Renames an entry (a link itself, not its target), replacing one there.
bool Rename(WStringView from, WStringView to, std::error_code* ec = nullptr);
// Windows-style calls on paths, for components written against them.

// File attributes, with the Windows values.
inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeHidden = 0x02;
inline constexpr uint32_t kAttributeSystem = 0x04;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kAttributeTemporary = 0x100;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// Attributes of the entry itself: a symbolic link is a reparse point and is
// never followed (whatever it points to); a folder has the folder bit; a file
// this process may not write is read-only; any other file is normal.
// kInvalidAttributes when nothing is there.
uint32_t GetAttributes(std::string_view path);

// Creates one folder whose parent exists. False when the name exists.
bool CreateFolder(std::string_view path, std::error_code* ec = nullptr);
bool CreateFolder(WStringView path, std::error_code* ec = nullptr);
// Removes an empty folder (never a file or a link).
bool RemoveFolder(std::string_view path, std::error_code* ec = nullptr);
// Deletes a file, or a symbolic link itself (never a folder).
bool DeleteFile(std::string_view path, std::error_code* ec = nullptr);
// Moves a file or folder; fails when the target name exists, as the Windows
// move does. A file moves to another file system by copy and delete; a
// folder does not. A move that fails leaves the source and nothing new.
bool MoveNoReplace(std::string_view from, std::string_view to, std::error_code* ec = nullptr);

// Wide forms of the three calls above (names reach no code page). A move
// whose target names its source in another case renames the file to that
// spelling, as the Windows move does.
uint32_t GetAttributes(WStringView path);
bool DeleteFile(WStringView path, std::error_code* ec = nullptr);
bool MoveNoReplace(WStringView from, WStringView to, std::error_code* ec = nullptr);

// One entry found by FindFiles.
struct FoundEntry {
    std::string name;  // in the ANSI code page, without the folder
    uint32_t attributes = 0;
    uint64_t size = 0;
};
// Entries of one folder whose names match the last component of `pattern`:
// '*' matches any run of characters, '?' one character, case is ignored,
// and a trailing ".*" also matches a name without a dot (so "*.*" matches
// every name). "." and ".." are not listed. Entries come in name order
// ignoring case (equal names in byte order). Attributes are those of
// GetAttributes, plus hidden for names that begin with "." and system for
// mount points of the kernel's own file systems (proc, sysfs, ...). nullopt
// when the folder cannot be read.
std::optional<std::vector<FoundEntry>> FindFiles(std::string_view pattern);

// How much FindFilesW learns of each entry.
enum class FindDetail {
    // Attributes and size, as GetAttributes and Stat give them.
    Full,
    // Only the directory, reparse-point, hidden and system attributes (a file
    // is normal, its size 0): no look at each entry where the folder listing
    // says what it is. For walks that look closer at the few entries they keep.
    Kinds,
};
struct FoundEntryW {
    WString name;
    uint32_t attributes = 0;
    uint64_t size = 0;
};
// FindFiles for wide patterns and names (names reach no code page).
std::optional<std::vector<FoundEntryW>> FindFilesW(WStringView pattern,
                                                   FindDetail detail = FindDetail::Full);

}  // namespace plat::fs
