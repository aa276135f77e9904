// The ways the file API puts content into a file, each writing "new" and
// answering the errno it ended with (0 for success), for tables of writes
// against what they find at their destination.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/file_handle.h"
#include "platform/files.h"

namespace file_writes {

inline int ErrorOf(bool ok, const std::error_code& error) {
    return ok ? 0 : error.value();
}

// Open with an fopen `mode`, then write.
inline int ThroughOpen(const std::string& path, const char* mode) {
    FILE* file = plat::fs::Open(path, mode);
    if (file == nullptr) {
        return errno;
    }
    std::fputs("new", file);
    return std::fclose(file) == 0 ? 0 : errno;
}

// A copy of a file holding "new" (made beside the test's root).
inline int ThroughCopy(const std::string& path, bool failIfExists) {
    const std::string source = std::string(std::getenv("VXT_ROOT")) + "/source.txt";
    std::error_code error;
    if (!plat::fs::WriteNativeFileAtomic(source, "new", 0644, &error)) {
        return error.value();
    }
    return ErrorOf(plat::fs::CopyFile(source, path, failIfExists, &error), error);
}

inline int ThroughAtomicSave(const std::string& path) {
    std::error_code error;
    return ErrorOf(plat::fs::WriteNativeFileAtomic(path, "new", 0644, &error), error);
}

// A handle that creates or empties the file, then a write.
inline int ThroughHandle(const std::string& path) {
    const plat::fs::FileHandle file = plat::fs::OpenFileHandle(
        path, {plat::fs::FileAccess::ReadWrite, plat::fs::FileCreation::CreateAlways});
    if (file == plat::fs::kInvalidFileHandle) {
        return errno;
    }
    plat::fs::WriteFileHandle(file, "new", 3);
    return plat::fs::CloseFileHandle(file) ? 0 : errno;
}

}  // namespace file_writes
