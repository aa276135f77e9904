/*
 * Creates a folder and every missing parent folder along a path. It walks each separator after the
 * first one and creates each prefix that is not already a folder. It returns true at once when the
 * whole path already exists, and false at the first folder that cannot be created.
 */
#include "tunerinput/folder_tree.h"

#include "platform/files.h"

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsFolder(plat::WStringView path) {
    const auto info = plat::fs::Stat(path);
    return info && info->isDirectory;
}

}  // namespace

bool CreateFolderTree(plat::WStringView path) {
    plat::WString full(path);
    // The appended separator makes the last path component a prefix too, so it gets created as
    // well.
    if (full.empty() || !IsSeparator(full.back())) {
        full.push_back(u'\\');
    }
    if (IsFolder(full)) {
        return true;
    }
    // The first separator is skipped, so a drive root is never created. For example, "C:\a\b"
    // yields the prefixes "C:\a\" and "C:\a\b\".
    const size_t first = full.find_first_of(u"\\/");
    for (size_t i = first + 1; i < full.size(); ++i) {
        // Only the first separator of a run such as "\\" ends a prefix.
        if (!IsSeparator(full[i]) || IsSeparator(full[i - 1])) {
            continue;
        }
        const plat::WStringView prefix(full.data(), i + 1);
        if (!IsFolder(prefix) && !plat::fs::CreateFolder(prefix)) {
            return false;
        }
    }
    return true;
}
