/*
 * Copies a source folder tree onto a target by recursion. CopyTree checks the source, then
 * CopyFolder walks each level: it descends into subfolders and replaces regular files unless
 * IsSkipped matches their source path. The first error unwinds the whole walk with false, and
 * files already copied stay in place.
 */
#include "tree_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

bool IsSkipped(const fs::path& file, const std::vector<fs::path>& skip) {
    return std::any_of(skip.begin(), skip.end(), [&](const fs::path& s) {
        // Normalization is lexical only, so "a/./b" matches "a/b", but a path reached through a
        // symlink does not match.
        return s.lexically_normal() == file.lexically_normal();
    });
}

bool CopyFolder(const fs::path& source, const fs::path& target, const std::vector<fs::path>& skip) {
    std::error_code ec;
    if (!fs::is_directory(target, ec)) {
        if (!fs::create_directory(target, ec)) {
            return false;
        }
    }
    // An iteration error ends the loop and makes the final !ec return false.
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        // With symlink_status, a symlink is never followed: it fits neither branch and is left
        // out.
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec) {
            return false;
        }
        const fs::path destination = target / entry.filename();
        if (fs::is_directory(status)) {
            if (!CopyFolder(entry, destination, skip)) {
                return false;
            }
        } else if (fs::is_regular_file(status)) {
            if (IsSkipped(entry, skip)) {
                continue;
            }
            // copy_file without options fails on an existing file, so the destination is removed
            // first. A non-empty folder there cannot be removed and stops the copy.
            if (fs::exists(fs::symlink_status(destination, ec)) && !fs::remove(destination, ec)) {
                return false;
            }
            if (!fs::copy_file(entry, destination, ec)) {
                return false;
            }
        }
    }
    return !ec;
}

}  // namespace

TreeCopyResult CopyTree(const TreeCopyOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(options.source, ec)) {
        return TreeCopyResult::SourceMissing;
    }
    return CopyFolder(options.source, options.target, options.skip) ? TreeCopyResult::Copied
                                                                    : TreeCopyResult::Failed;
}
