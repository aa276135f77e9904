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
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::fs {
namespace {

// Answers `ok`, with `error` in `ec` and errno on failure.
bool ReportError(bool ok, const std::error_code& error, std::error_code* ec) {
    if (ec != nullptr) {
        *ec = ok ? std::error_code() : error;
    }
    errno = ok ? 0 : error.value();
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

namespace {

bool CreateFolderNative(const std::optional<std::string>& native, std::error_code* ec) {
    std::error_code error(ENOENT, std::generic_category());
    const bool made = native && detail::MakeFolder(*native, detail::NewFolderMode, error,
                                                   detail::NoteEntryCreated);
    return ReportError(made, error, ec);
}

bool RemoveNative(const std::optional<std::string>& native, detail::RemoveKind kind,
                  std::error_code* ec) {
    std::error_code error(ENOENT, std::generic_category());
    const bool removed =
        native && detail::RemoveEntry(*native, kind, error, detail::NoteEntryRemoved);
    return ReportError(removed, error, ec);
}

}  // namespace

bool CreateFolder(std::string_view path, std::error_code* ec) {
    return CreateFolderNative(ToNativePath(path), ec);
}

bool CreateFolder(WStringView path, std::error_code* ec) {
    return CreateFolderNative(ToNativePathW(path), ec);
}

bool RemoveFolder(std::string_view path, std::error_code* ec) {
    return RemoveNative(ToNativePath(path), detail::RemoveKind::Folder, ec);
}

bool DeleteFile(std::string_view path, std::error_code* ec) {
    return RemoveNative(ToNativePath(path), detail::RemoveKind::File, ec);
}

namespace {

bool MoveNoReplaceNative(const std::optional<std::string>& source,
                         const std::optional<std::string>& target, std::error_code* ec) {
    std::error_code error(ENOENT, std::generic_category());
    if (!source || !target) {
        return ReportError(false, error, ec);
    }
    if (detail::RenameEntry(*source, *target, true, error, detail::NoteEntryMoved)) {
        return ReportError(true, error, ec);
    }
    if (error != std::errc::cross_device_link) {
        return ReportError(false, error, ec);
    }
    // Another file system: a file moves by copy and delete, a folder not.
    struct stat st {};
    if (lstat(source->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return ReportError(false, error, ec);
    }
    // Exclusive: no entry of that name, a link neither (a move never goes
    // through one). The copy appears whole or not at all, as the source was.
    int kept = -1;
    detail::CopyOptions how;
    how.failIfExists = true;
    how.asMove = true;
    how.kept = &kept;
    if (!detail::CopyNativeFile(*source, *target, how, error)) {
        return ReportError(false, error, ec);
    }
    detail::UniqueFd copy(kept);
    if (detail::RemoveEntry(*source, detail::RemoveKind::File, error, detail::NoteEntryRemoved)) {
        return ReportError(true, error, ec);
    }
    // The source stays: so must nothing else, or the move tried again would
    // find its own copy in the way. The copy is closed before it is removed,
    // as some file systems will not remove a file still open.
    struct stat made {};
    const bool known = fstat(copy.get(), &made) == 0;
    copy.Reset(-1);
    struct stat there {};
    if (known && lstat(target->c_str(), &there) == 0 && made.st_dev == there.st_dev &&
        made.st_ino == there.st_ino) {
        std::error_code removal;
        if (!detail::RemoveEntry(*target, detail::RemoveKind::File, removal,
                                 detail::NoteEntryRemoved)) {
            std::fprintf(stderr, "vextora: %s, left by a failed move, could not be removed: %s\n",
                         target->c_str(), removal.message().c_str());
        }
    }
    return ReportError(false, error, ec);
}

}  // namespace

bool MoveNoReplace(std::string_view from, std::string_view to, std::error_code* ec) {
    return MoveNoReplaceNative(ToNativePath(from), ToNativePath(to), ec);
}

uint32_t GetAttributes(WStringView path) {
    const auto native = ToNativePathW(path);
    return native ? NativeAttributes(*native) : kInvalidAttributes;
}

bool DeleteFile(WStringView path, std::error_code* ec) {
    return RemoveNative(ToNativePathW(path), detail::RemoveKind::File, ec);
}

bool MoveNoReplace(WStringView from, WStringView to, std::error_code* ec) {
    const auto source = ToNativePathW(from);
    auto target = ToNativePathW(to);
    // The target resolves to the source itself when it names it in another
    // case: then the move is a change of spelling, made under the name as
    // the caller wrote it.
    if (source && target && SameEntry(*source, *target)) {
        const std::string wanted = Utf16ToUtf8(to.substr(to.find_last_of(u"\\/") + 1));
        const size_t cut = target->rfind('/');
        const std::string spelled =
            cut == std::string::npos ? wanted : target->substr(0, cut + 1) + wanted;
        if (wanted.empty() || spelled == *source) {
            return ReportError(false, std::make_error_code(std::errc::file_exists), ec);
        }
        target = spelled;
    }
    return MoveNoReplaceNative(source, target, ec);
}

}  // namespace plat::fs
