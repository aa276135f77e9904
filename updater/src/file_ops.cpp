#include "file_ops.h"

#include <exception>
#include <system_error>

#include "local_text.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

CTextString ParentOf(const CTextString& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? CTextString() : CTextString(path.substr(0, cut));
}

// Replaces `destination` by a copy of `source`. The copy is written whole
// beside an old file and renamed over it, so the old file is never half
// overwritten, keeps its owner and mode, and a running program that maps it
// keeps its own copy; a failed copy leaves it as it was.
bool ReplaceFile(const CTextString& source, const CTextString& destination) {
    std::error_code error;
    if (plat::fs::CopyFile(source, destination, false, &error)) {
        return true;
    }
    if (error == std::errc::no_such_file_or_directory) {
        // The source, or the destination's folder, is missing.
        const CTextString parent = ParentOf(destination);
        if (parent.empty() || !plat::fs::Exists(source) || plat::fs::IsDirectory(parent) ||
            !plat::fs::CreateDirectories(parent)) {
            return false;
        }
        return plat::fs::CopyFile(source, destination, false);
    }
    // Copying a file onto itself: nothing to do, nothing to lose.
    return error == std::errc::invalid_argument && plat::fs::IsSameFile(source, destination);
}

}  // namespace

CTextString LastComponent(const CTextString& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : CTextString(path.substr(cut + 1));
}

int32_t ListFilesRecursive(const CTextString& folder, std::vector<CTextString>& files) {
    try {
        if (!plat::fs::IsDirectory(folder)) {
            return -1;
        }
        std::error_code ec;
        for (const plat::fs::DirEntry& entry : plat::fs::List(folder, &ec)) {
            // Names come back as stored (UTF-8); paths here are in the ANSI code page.
            const CTextString path = folder + "/" + plat::ToNarrowPath(entry.name);
            if (entry.isDirectory) {
                ListFilesRecursive(path, files);
            } else if (plat::fs::Stat(path)) {
                files.push_back(path);
            }
        }
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int32_t CopyOneFile(const CTextString& source, const CTextString& destination) {
    try {
        // A missing source fails the copy and leaves the destination as it is.
        return ReplaceFile(source, destination) ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

bool IsExcluded(const CTextString& path, const std::vector<CTextString>& excluded) {
    for (const CTextString& candidate : excluded) {
        if (plat::fs::IsSameFile(path, ToLocal(candidate))) {
            return true;
        }
    }
    return false;
}

std::vector<CTextString> ExistingPaths(const std::vector<CTextString>& paths) {
    std::vector<CTextString> existing;
    for (const CTextString& path : paths) {
        if (plat::fs::Exists(ToLocal(path))) {
            existing.push_back(path);
        }
    }
    return existing;
}

int32_t CopyPath(const CTextString& sourceUtf8, const CTextString& destinationUtf8) {
    try {
        const CTextString source = ToLocal(sourceUtf8);
        const CTextString destination = ToLocal(destinationUtf8);
        const auto info = plat::fs::Stat(source);
        if (!info) {
            return 0;  // a missing source counts as copied
        }
        if (!info->isDirectory) {
            return ReplaceFile(source, destination) ? 0 : 1;
        }
        std::vector<CTextString> files;
        if (ListFilesRecursive(source, files) != 0) {
            return 1;
        }
        CTextString sourceRoot = source;
        CTextString destinationRoot = destination;
        sourceRoot.Replace('\\', '/');
        destinationRoot.Replace('\\', '/');
        for (CTextString file : files) {
            file.Replace('\\', '/');
            if (!plat::fs::Exists(file)) {
                return 1;
            }
            // Only the leading root is swapped: the same text deeper down stays.
            const CTextString target = destinationRoot + file.substr(sourceRoot.size());
            if (!ReplaceFile(file, target)) {
                return 1;
            }
        }
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

int32_t CopyFilePair(const FilePair& pair) {
    return CopyPath(pair.first, pair.second);
}

int32_t GetPathKind(const CTextString& path) {
    const auto info = plat::fs::Stat(path);
    if (!info) {
        return 2;
    }
    return info->isDirectory ? 0 : 1;
}

int32_t DeletePath(const CTextString& path) {
    try {
        const int32_t kind = GetPathKind(path);
        if (kind == 2) {
            return 2;
        }
        // Remove takes only an empty folder, as rmdir does.
        return plat::fs::Remove(path) ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}
