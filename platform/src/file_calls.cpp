// Windows-style calls on paths: attributes, one-level folders, delete and a
// move that never replaces.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file_copy.h"
#include "name_index.h"
#include "native_attributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "private_modes.h"

namespace plat::fs {
namespace {

// Native path, or nullopt with ENOENT for a path that cannot exist here.
std::optional<std::string> NativeOrError(std::string_view path) {
    auto native = ToNativePath(path);
    if (!native) {
        errno = ENOENT;
    }
    return native;
}

std::optional<std::string> NativeOrError(WStringView path) {
    auto native = ToNativePathW(path);
    if (!native) {
        errno = ENOENT;
    }
    return native;
}

bool Report(bool ok, std::error_code* ec) {
    if (ec != nullptr) {
        *ec = ok ? std::error_code() : std::error_code(errno, std::generic_category());
    }
    return ok;
}

bool SameEntry(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

uint32_t NativeAttributes(const std::string& nativePath, uint64_t* size) {
    struct stat st {};
    if (lstat(nativePath.c_str(), &st) != 0) {
        return kInvalidAttributes;
    }
    if (size != nullptr) {
        *size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    }
    if (S_ISLNK(st.st_mode)) {
        return kAttributeReparsePoint;
    }
    if (S_ISDIR(st.st_mode)) {
        return kAttributeDirectory;
    }
    // A file without any write bit counts as read-only even for root, whom
    // access() lets write anything.
    const bool readOnly =
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(nativePath.c_str(), W_OK) != 0;
    return readOnly ? kAttributeReadOnly : kAttributeNormal;
}

uint32_t GetAttributes(std::string_view path) {
    const auto native = ToNativePath(path);
    return native ? NativeAttributes(*native) : kInvalidAttributes;
}

bool CreateFolder(std::string_view path, std::error_code* ec) {
    const auto native = NativeOrError(path);
    const bool made = native && mkdir(native->c_str(), detail::NewFolderMode(*native)) == 0;
    if (made) {
        detail::NoteEntryCreated(*native);
    }
    return Report(made, ec);
}

bool CreateFolder(WStringView path, std::error_code* ec) {
    const auto native = NativeOrError(path);
    return Report(native && mkdir(native->c_str(), detail::NewFolderMode(*native)) == 0, ec);
}

bool RemoveFolder(std::string_view path, std::error_code* ec) {
    const auto native = NativeOrError(path);
    const bool removed = native && rmdir(native->c_str()) == 0;
    if (removed) {
        detail::NoteEntryRemoved(*native);
    }
    return Report(removed, ec);
}

namespace {

bool DeleteNative(const std::optional<std::string>& native, std::error_code* ec) {
    const bool removed = native && unlink(native->c_str()) == 0;
    if (removed) {
        detail::NoteEntryRemoved(*native);
    }
    return Report(removed, ec);
}

}  // namespace

bool DeleteFile(std::string_view path, std::error_code* ec) {
    return DeleteNative(NativeOrError(path), ec);
}

namespace {

bool MoveNoReplaceNative(const std::optional<std::string>& source,
                         const std::optional<std::string>& target, std::error_code* ec) {
    if (!source || !target) {
        return Report(false, ec);
    }
    if (renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0) {
        return Report(true, ec);
    }
    if (errno == EINVAL) {
        // A file system without the no-replace flag: check, then rename.
        struct stat st {};
        if (lstat(target->c_str(), &st) == 0) {
            errno = EEXIST;
            return Report(false, ec);
        }
        return Report(std::rename(source->c_str(), target->c_str()) == 0, ec);
    }
    if (errno == EXDEV) {
        struct stat st {};
        if (lstat(source->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            errno = EXDEV;
            return Report(false, ec);
        }
        // No entry of that name, a link neither: a move never goes through one.
        if (lstat(target->c_str(), &st) == 0) {
            errno = EEXIST;
            return Report(false, ec);
        }
        std::error_code copyError;
        if (!detail::CopyNativeFile(*source, *target, true, copyError)) {
            errno = copyError.value();
            return Report(false, ec);
        }
        return Report(unlink(source->c_str()) == 0, ec);
    }
    return Report(false, ec);
}

}  // namespace

bool MoveNoReplace(std::string_view from, std::string_view to, std::error_code* ec) {
    const auto source = NativeOrError(from);
    const auto target = source ? NativeOrError(to) : std::nullopt;
    if (!MoveNoReplaceNative(source, target, ec)) {
        return false;
    }
    detail::NoteEntryRemoved(*source);
    detail::NoteEntryCreated(*target);
    return true;
}

uint32_t GetAttributes(WStringView path) {
    const auto native = ToNativePathW(path);
    return native ? NativeAttributes(*native) : kInvalidAttributes;
}

bool DeleteFile(WStringView path, std::error_code* ec) {
    return DeleteNative(NativeOrError(path), ec);
}

bool MoveNoReplace(WStringView from, WStringView to, std::error_code* ec) {
    const auto source = NativeOrError(from);
    auto target = source ? NativeOrError(to) : std::nullopt;
    if (!source || !target) {
        return Report(false, ec);
    }
    // The target resolves to the source itself when it names it in another
    // case: then the move is a change of spelling, made under the name as
    // the caller wrote it.
    if (SameEntry(*source, *target)) {
        const std::string wanted = Utf16ToUtf8(to.substr(to.find_last_of(u"\\/") + 1));
        const size_t cut = target->rfind('/');
        const std::string spelled =
            cut == std::string::npos ? wanted : target->substr(0, cut + 1) + wanted;
        if (wanted.empty() || spelled == *source) {
            errno = EEXIST;
            return Report(false, ec);
        }
        target = spelled;
    }
    if (!MoveNoReplaceNative(source, target, ec)) {
        return false;
    }
    detail::NoteEntryRemoved(*source);
    detail::NoteEntryCreated(*target);
    return true;
}

}  // namespace plat::fs
