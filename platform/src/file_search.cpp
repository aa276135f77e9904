// Search of one folder with the Windows wildcards.
#include <dirent.h>

#include "native_attributes.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace plat::fs {
namespace {

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// '*' and '?' over characters, ASCII case ignored; the usual greedy match
// with one step back to the last star.
bool WildcardMatch(WStringView pattern, WStringView name) {
    size_t p = 0, n = 0;
    size_t starPattern = WStringView::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != WStringView::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

bool NameMatches(WStringView pattern, WStringView name) {
    if (WildcardMatch(pattern, name)) {
        return true;
    }
    // "x.*" also matches "x": the ".*" may stand for no extension at all.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
           name.find(u'.') == WStringView::npos &&
           WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace

std::optional<std::vector<FoundEntry>> FindFiles(std::string_view pattern) {
    const size_t cut = pattern.find_last_of("\\/");
    const std::string_view folder = cut == std::string_view::npos ? std::string_view(".")
                                    : cut == 0                    ? pattern.substr(0, 1)
                                                                  : pattern.substr(0, cut);
    const WString namePattern =
        Utf8ToUtf16(AnsiToUtf8(cut == std::string_view::npos ? pattern : pattern.substr(cut + 1)));
    const auto native = ToNativePath(folder);
    DIR* dir = native ? opendir(native->c_str()) : nullptr;
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::vector<FoundEntry> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !NameMatches(namePattern, Utf8ToUtf16(name))) {
            continue;
        }
        FoundEntry item;
        item.name = Utf8ToAnsi(name);
        item.attributes = NativeAttributes(*native + "/" + name, &item.size);
        if (item.attributes == kInvalidAttributes) {
            continue;  // gone since the folder was read
        }
        found.push_back(std::move(item));
    }
    closedir(dir);
    return found;
}

}  // namespace plat::fs
