// Files opened by handle, as the Windows file calls offered them: open with
// an access and a creation rule, read and write at the file position, 64-bit
// size and seek, end of file at the position, byte-range locks. Paths are
// Windows-form or Linux paths, narrow ones in the ANSI code page (paths.h).
//
// What Linux cannot give:
// - Share modes are accepted and not enforced: Linux has no mandatory share
//   locks, so another process may open, write, rename or remove a file that
//   a handle holds open.
// - Byte-range locks are advisory (open-file-description locks,
//   F_OFD_SETLK): they keep out other lockers, in this process or another,
//   but not plain reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/codepage.h"

namespace plat::fs {

// A handle is a file descriptor.
using FileHandle = int;
inline constexpr FileHandle kInvalidFileHandle = -1;

enum class FileAccess { Read, ReadWrite };

// Creation rules, with the Windows values.
enum class FileCreation : uint32_t {
    CreateAlways = 2,  // create, or empty an existing file
    OpenExisting = 3,  // the file must exist
    OpenAlways = 4,    // open, or create when missing
};

// Share-mode bits, with the Windows values (accepted, not enforced).
inline constexpr uint32_t kShareRead = 0x1;
inline constexpr uint32_t kShareWrite = 0x2;
inline constexpr uint32_t kShareDelete = 0x4;

struct FileOpenOptions {
    FileAccess access = FileAccess::Read;
    FileCreation creation = FileCreation::OpenExisting;
    uint32_t shareMode = kShareRead;
    // Every write reaches the disk before it returns (O_DSYNC), as a file
    // opened write-through does.
    bool writeThrough = false;
};

// Opens a regular file; a folder, device or pipe is refused, as Windows
// refuses to open a folder as a file. The handle is not inherited by
// started programs. kInvalidFileHandle on failure (errno says why). A
// handle that may write (ReadWrite, or a rule that creates or empties the
// file) follows only the symbolic links files.h allows writes through.
FileHandle OpenFileHandle(std::string_view path, const FileOpenOptions& options);
// The same for a wide (UTF-16) path.
FileHandle OpenFileHandle(WStringView path, const FileOpenOptions& options);
bool CloseFileHandle(FileHandle handle);

std::optional<uint64_t> GetFileHandleSize(FileHandle handle);

enum class SeekOrigin : uint32_t { Begin = 0, Current = 1, End = 2 };
// Moves the file position; returns the new position. A position before the
// start of the file fails and keeps the old one.
std::optional<uint64_t> SeekFileHandle(FileHandle handle, int64_t distance, SeekOrigin origin);
// Ends the file at the current position (shortens or extends it).
bool SetEndOfFileHandle(FileHandle handle);

// Reads up to `count` bytes at the position and advances it: fewer only at
// the end of the file, 0 at or past it. nullopt on an error.
std::optional<size_t> ReadFileHandle(FileHandle handle, void* buffer, size_t count);
// Writes all `count` bytes at the position unless an error stops it; returns
// the number written, nullopt when nothing could be written.
std::optional<size_t> WriteFileHandle(FileHandle handle, const void* data, size_t count);

// Locks `length` bytes from `offset` for this handle without waiting: false
// when another handle holds a lock over any of them. A length of 0 locks
// nothing and succeeds.
bool LockFileRange(FileHandle handle, uint64_t offset, uint64_t length);
bool UnlockFileRange(FileHandle handle, uint64_t offset, uint64_t length);

}  // namespace plat::fs
