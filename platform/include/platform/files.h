// File API of the platform layer. Every path may be Windows-form or a plain
// Linux path (paths.h); narrow paths are in the ANSI code page. Functions
// report failures through their result and, where given, an error_code.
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
};

struct DirEntry {
    std::string name;  // UTF-8, as stored on disk
    bool isDirectory = false;
};

// Opens a file as fopen() does (TinyXML loads and saves through this).
FILE* Open(std::string_view path, const char* mode);

bool Exists(std::string_view path);
bool IsDirectory(std::string_view path);
std::optional<FileInfo> Stat(std::string_view path);

// Copies one file. With failIfExists a present destination is an error.
// The destination keeps its mode when it exists, else takes the source's.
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
bool SetExecutable(std::string_view path, std::error_code* ec = nullptr);
bool IsSameFile(std::string_view a, std::string_view b);

// The native path a narrow path resolves to (for libraries that open files
// themselves). Falls back to the path as given when it cannot be mapped.
std::string Native(std::string_view path);

// Writes a whole file atomically: a temporary file beside it, then rename.
bool WriteFileAtomic(std::string_view path, std::string_view content,
                     std::error_code* ec = nullptr);
// The same for a native (Linux, UTF-8) path, taken as it is. A new file gets
// `newFileMode`; an existing one keeps its mode.
bool WriteNativeFileAtomic(const std::string& nativePath, std::string_view content,
                           unsigned newFileMode, std::error_code* ec = nullptr);
std::optional<std::string> ReadFile(std::string_view path);

// The same for wide (UTF-16) paths, which reach the kernel as UTF-8 without
// passing through the ANSI code page.
FILE* Open(WStringView path, const char* mode);
std::optional<FileInfo> Stat(WStringView path);
bool WriteFileAtomic(WStringView path, std::string_view content, std::error_code* ec = nullptr);

}  // namespace plat::fs
