/*
 * Implements the local media branch's rules that need no window: normalising and folding category
 * names, the folder lists behind scans of dropped files, path checks and the contents text.
 * FoldsInto normalises the other name and then defers to NormalizedFoldsInto. Offer and Defer keep
 * their lists free of folders nested under a newer one. TakeDeferred hands deferred folders back
 * first in, first out.
 */
#include "category_rules.h"

#include <vector>

#include "platform/files.h"
#include "platform/shell_execute.h"
#include "platform/text_case.h"

namespace mlc_local {

// Drops every U+0020 blank, keeps the other characters in order, then lower-cases the result; for
// example "Pop Music" becomes "popmusic". Tabs and other space characters are kept.
plat::WString NormalizedCategoryName(const plat::WString& name) {
    plat::WString out;
    out.reserve(name.size());
    for (char16_t c : name) {
        if (c != u' ') {
            out += c;
        }
    }
    plat::MakeLowerCase(out);
    return out;
}

bool FoldsInto(const plat::WString& other, const plat::WString& normalized) {
    return NormalizedFoldsInto(NormalizedCategoryName(other), normalized);
}

bool NormalizedFoldsInto(const plat::WString& otherNormalized, const plat::WString& normalized) {
    // A name of blanks normalises to nothing, which every name contains:
    // such a category would swallow all the others.
    if (normalized.empty()) {
        return false;
    }
    const plat::WString& k = otherNormalized;
    // The other name folds only when it is not the default category, differs from the target and
    // contains it. With target "pop", "popmusic" folds, but "pop" itself and "rock" do not.
    return k != kDefaultCategory && k != normalized && k.find(normalized) != plat::WString::npos;
}

bool LeavesDefaultCategory(const plat::WString& name, const plat::WString& normalized) {
    if (normalized.empty() || normalized == kDefaultCategory) {
        return false;
    }
    plat::WString lower = name;
    // Only the case is lowered and blanks are kept, so a blank inside the matching part of the
    // name prevents the match.
    plat::MakeLowerCase(lower);
    return lower.find(normalized) != plat::WString::npos;
}

bool CScannedFolders::Offer(const plat::WString& folder) {
    for (const plat::WString& listed : m_Folders) {
        // rfind at position 0 is a prefix test on plain text with letter case counted, so
        // "c:\music" also covers "c:\music2".
        if (folder.rfind(listed, 0) == 0) {
            return false;  // a listed folder covers it
        }
    }
    // Listed folders inside the new one give way to it.
    std::erase_if(m_Folders,
                  [&](const plat::WString& listed) { return listed.rfind(folder, 0) == 0; });
    m_Folders.push_back(folder);
    return true;
}

void CScannedFolders::Defer(const plat::WString& folder) {
    plat::WString lower = folder;
    plat::MakeLowerCase(lower);
    // Unlike Offer, this nesting test ignores letter case. The new folder is appended after the
    // folders it replaces are removed, so it queues last.
    std::erase_if(m_Deferred, [&](const plat::WString& waiting) {
        plat::WString waitingLower = waiting;
        plat::MakeLowerCase(waitingLower);
        return waitingLower.rfind(lower, 0) == 0;
    });
    m_Deferred.push_back(folder);
}

std::optional<plat::WString> CScannedFolders::TakeDeferred() {
    if (m_Deferred.empty()) {
        return std::nullopt;
    }
    plat::WString folder = std::move(m_Deferred.front());
    // Taken from the front, so folders come back in the order Defer appended them.
    m_Deferred.pop_front();
    return folder;
}

plat::WString FolderOfPath(const plat::WString& path) {
    const size_t slash = path.rfind(u'\\');
    // A path without a backslash gives an empty folder, not the path itself.
    return slash == plat::WString::npos ? plat::WString() : path.substr(0, slash);
}

bool IsTorrentPath(const plat::WString& path) {
    plat::WString lower = path;
    plat::MakeLowerCase(lower);
    // This is a substring test, so ".torrent" anywhere in the path counts, not only at its end.
    return lower.find(u".torrent") != plat::WString::npos;
}

bool PathExists(const plat::WString& path) {
    return !path.empty() &&
           plat::fs::GetAttributes(plat::WStringView(path)) != plat::fs::kInvalidAttributes;
}

plat::WString ResolveExistingFile(const plat::WString& path) {
    if (PathExists(path)) {
        return path;
    }
    // The partial file is tried only when the plain path is missing, so an existing file wins over
    // its ".pmv" form.
    const plat::WString partial = path + u".pmv";
    return PathExists(partial) ? partial : plat::WString();
}

plat::WString ContentsText(int32_t files, int32_t categories) {
    return plat::Utf8ToUtf16(std::to_string(files)) + u" 个文件， " +
           plat::Utf8ToUtf16(std::to_string(categories)) + u" 个分类";
}

}  // namespace mlc_local
