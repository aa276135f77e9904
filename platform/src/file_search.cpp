// Search of one folder with the Windows wildcards.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "mount_table.h"
#include "native_attributes.h"
#include "native_names.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/strict_codepage.h"
#include "platform/text_case.h"

namespace plat::fs {
namespace {

// '*' and '?' over characters, case ignored; the usual greedy match with
// one step back to the last star.
bool WildcardMatch(WStringView pattern, WStringView name) {
    // Example with pattern "a*c" and name "abc": 'a' matches, and the star is recorded at p=1 with
    // starName=1. 'c' then fails against 'b', so the star takes one more unit (p=2, n=2). 'c'
    // matches 'c', the pattern is used up, and the result is true.
    size_t p = 0, n = 0;
    size_t starPattern = WStringView::npos, starName = 0;
    while (n < name.size()) {
        // An exact unit is tested before lowering, and '?' takes any single unit, a dot included.
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n] ||
                                   LowerCaseUnit(pattern[p]) == LowerCaseUnit(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // A star first stands for nothing; n stays put so the next pattern unit is tried at
            // the same name position.
            starPattern = p++;
            starName = n;
        } else if (starPattern != WStringView::npos) {
            // On a mismatch after a star, the star swallows one more name unit and matching
            // resumes just past it.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Only trailing stars may remain once the name is used up, so "abc*" matches "abc" but "abc?"
    // does not.
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

// "*.*" counts as everything, so names with no dot match it too, which WildcardMatch alone would
// refuse.
bool MatchesAll(WStringView pattern) {
    return pattern == u"*" || pattern == u"*.*";
}

bool NameMatches(WStringView pattern, WStringView name) {
    if (MatchesAll(pattern) || WildcardMatch(pattern, name)) {
        return true;
    }
    // "x.*" also matches "x": the ".*" may stand for no extension at all.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
           name.find(u'.') == WStringView::npos &&
           WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

// One matched entry. The wide name drives matching and sorting, while the native bytes break ties
// and build paths. Size stays 0 under FindDetail::Kinds.
struct Listed {
    WString name;
    std::string nativeName;
    uint32_t attributes = 0;
    uint64_t size = 0;
};

// Reads the kind from d_type, and calls fstatat (links not followed) only when the type is
// unknown. A link is reported as a reparse point, and kInvalidAttributes means the entry vanished.
uint32_t KindsOnly(int folderFd, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return kInvalidAttributes;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    return type == DT_DIR   ? kAttributeDirectory
           : type == DT_LNK ? kAttributeReparsePoint
                            : kAttributeNormal;
}

// Splits "folder\pattern" (either separator) into the folder and the name
// pattern.
template <typename Text>
std::pair<Text, Text> SplitPattern(Text pattern, Text here, Text root) {
    // Example: "C:\d\*.txt" gives "C:\d" and "*.txt"; "*.txt" gives `here` and the whole pattern;
    // "\*.txt" cuts at 0 and gives `root`.
    size_t cut = Text::npos;
    for (size_t i = pattern.size(); i-- > 0;) {
        if (pattern[i] == '\\' || pattern[i] == '/') {
            cut = i;
            break;
        }
    }
    if (cut == Text::npos) {
        return {here, pattern};
    }
    return {cut == 0 ? root : pattern.substr(0, cut), pattern.substr(cut + 1)};
}

std::optional<std::vector<Listed>> List(const std::optional<std::string>& native,
                                        WStringView namePattern, FindDetail detail) {
    // A folder with no native mapping fails the same way as one opendir cannot open.
    DIR* dir = native ? opendir(native->c_str()) : nullptr;
    if (dir == nullptr) {
        return std::nullopt;
    }
    const std::string prefix = *native == "/" ? std::string("/") : *native + "/";
    std::vector<Listed> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..") {
            continue;
        }
        Listed item;
        // The callback tells WideEntryName whether a given byte name exists in this folder,
        // checked without following links.
        item.name = detail::WideEntryName(raw, [&](const std::string& name) {
            struct stat st {};
            return fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        });
        // Filtering before attributes are read spares a stat for every entry the pattern rejects.
        // Kinds reads only the entry type, while Full also fills the size.
        if (!NameMatches(namePattern, item.name)) {
            continue;
        }
        item.nativeName = raw;
        item.attributes = detail == FindDetail::Kinds
                              ? KindsOnly(dirfd(dir), *entry)
                              : NativeAttributes(prefix + item.nativeName, &item.size);
        if (item.attributes == kInvalidAttributes) {
            continue;  // gone since the folder was read
        }
        if (raw.front() == '.') {
            item.attributes |= kAttributeHidden;
        }
        if ((item.attributes & kAttributeDirectory) != 0 &&
            detail::IsKernelMountPoint(prefix + item.nativeName)) {
            item.attributes |= kAttributeSystem;
        }
        found.push_back(std::move(item));
    }
    closedir(dir);
    // Name order ignoring case, so a walk sees the same order everywhere.
    std::vector<WString> keys;
    keys.reserve(found.size());
    // Lower-case keys are built once and indices are sorted, instead of lowering names in every
    // comparison.
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        WString key = found[i].name;
        MakeLowerCase(key);
        keys.push_back(std::move(key));
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Equal keys fall back to the native bytes: "README" sorts before "Readme" since 'E' is
        // below 'e'. Names that differ only in case therefore keep a fixed order.
        return keys[a] != keys[b] ? keys[a] < keys[b] : found[a].nativeName < found[b].nativeName;
    });
    std::vector<Listed> sorted;
    sorted.reserve(found.size());
    for (size_t i : order) {
        sorted.push_back(std::move(found[i]));
    }
    return sorted;
}

}  // namespace

// Narrow entry point. The name pattern goes from ANSI to UTF-8 to UTF-16 for matching, the folder
// goes through ToNativePath, and full attributes are always read.
std::optional<std::vector<FoundEntry>> FindFiles(std::string_view pattern) {
    // The pattern's first character serves as root, which is the separator itself when the cut is
    // at 0.
    const auto [folder, name] = SplitPattern<std::string_view>(pattern, ".", pattern.substr(0, 1));
    const auto listed = List(ToNativePath(folder), Utf8ToUtf16(AnsiToUtf8(name)), FindDetail::Full);
    if (!listed) {
        return std::nullopt;
    }
    std::vector<FoundEntry> found;
    found.reserve(listed->size());
    for (const Listed& item : *listed) {
        // A name that is not UTF-8 on disk is in the ANSI code page already
        // (or in no code page: its bytes are all there is).
        std::string name = IsUtf8(item.nativeName) ? Utf8ToAnsi(item.nativeName) : item.nativeName;
        found.push_back({std::move(name), item.attributes, item.size});
    }
    return found;
}

// Wide entry point. The caller picks the detail, and names are moved out of the listing rather
// than converted.
std::optional<std::vector<FoundEntryW>> FindFilesW(WStringView pattern, FindDetail detail) {
    const auto [folder, name] = SplitPattern<WStringView>(pattern, u".", pattern.substr(0, 1));
    auto listed = List(ToNativePathW(folder), name, detail);
    if (!listed) {
        return std::nullopt;
    }
    std::vector<FoundEntryW> found;
    found.reserve(listed->size());
    for (Listed& item : *listed) {
        found.push_back({std::move(item.name), item.attributes, item.size});
    }
    return found;
}

}  // namespace plat::fs
