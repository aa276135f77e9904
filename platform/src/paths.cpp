#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "name_index.h"
#include "native_names.h"
#include "platform/folders.h"

namespace plat {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
}

// The entry of `folder` that `component` names when no entry has exactly
// that spelling: one whose name is not UTF-8 on disk (native_names.h), else
// the first entry equal to it ignoring case, else nothing.
std::optional<std::string> FindOtherSpelling(const std::string& folder,
                                             const std::string& component) {
    if (std::optional<std::string> other = detail::OtherNativeSpelling(component)) {
        if (PathExists(InFolder(folder, *other))) {
            return other;
        }
    }
    return detail::FindEntryNoCase(folder, component);
}

// The entry of `folder` named `component`: the exact name when it exists,
// else another spelling of it, else nothing.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& component) {
    if (PathExists(InFolder(folder, component))) {
        return component;
    }
    return FindOtherSpelling(folder, component);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Folders whose spelling differs from how callers name them ("d:\music\a"
// for "D:\Music\A"), as they resolved last: a walk that names every file of
// a folder in another case resolves the folder once, not component by
// component for every file. An entry is used only while its folder exists.
class FolderSpellings {
public:
    static FolderSpellings& Get() {
        static FolderSpellings* cache = new FolderSpellings;  // threads may outlive statics
        return *cache;
    }
    std::atomic<bool> enabled{true};

    std::optional<std::string> Find(const std::string& asNamed) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = folders_.find(asNamed);
        if (it == folders_.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void Remember(const std::string& asNamed, const std::string& resolved) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (folders_.size() >= kMaxFolders) {
            folders_.clear();
        }
        folders_[asNamed] = resolved;
    }
    void Forget(const std::string& asNamed) {
        std::lock_guard<std::mutex> lock(mutex_);
        folders_.erase(asNamed);
    }

private:
    static constexpr size_t kMaxFolders = 4096;
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> folders_;
};

std::vector<std::string> SplitComponents(std::string_view rest) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : rest) {
        if (IsSeparator(c)) {
            if (!current.empty()) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// Resolves `components` below `base` ("" for relative, "/" or a drive root for
// absolute). "." is skipped; ".." climbs lexically but never above `base` for
// absolute paths, as Windows' full-path rule does.
std::string Resolve(const std::string& base, const std::vector<std::string>& components) {
    std::vector<std::string> kept;
    for (const std::string& c : components) {
        if (c == ".") {
            continue;
        }
        if (c == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (base.empty()) {
                kept.push_back(c);
            }
            continue;
        }
        kept.push_back(c);
    }
    // Most paths name something that exists, or a new entry of a folder that
    // does: then one or two lookups of the whole path answer what the walk
    // below would, component by component.
    if (!kept.empty()) {
        std::string parent = base;
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
            parent = Join(parent, kept[i]);
        }
        const std::string& last = kept.back();
        const std::string whole = Join(parent, last);
        if (PathExists(whole) || last == "..") {
            return whole;
        }
        if (kept.size() == 1 || PathExists(parent)) {
            const auto entry = FindOtherSpelling(parent, last);
            return Join(parent, entry ? *entry : last);
        }
        FolderSpellings& spellings = FolderSpellings::Get();
        if (spellings.enabled.load(std::memory_order_relaxed)) {
            if (const auto folder = spellings.Find(parent)) {
                if (IsFolder(*folder)) {
                    const auto entry = FindEntry(*folder, last);
                    return Join(*folder, entry ? *entry : last);
                }
                spellings.Forget(parent);
            }
        }
    }
    std::string path = base;
    bool resolving = true;
    for (const std::string& c : kept) {
        if (resolving && c != "..") {
            if (auto entry = FindEntry(path, c)) {
                path = Join(path, *entry);
                continue;
            }
            resolving = false;  // nothing below a missing entry exists either
        }
        path = Join(path, c);
    }
    // The folder resolved whole: remember its spelling for its next files.
    if (resolving && kept.size() >= 2 && std::find(kept.begin(), kept.end(), "..") == kept.end() &&
        FolderSpellings::Get().enabled.load(std::memory_order_relaxed)) {
        std::string parent = base;
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
            parent = Join(parent, kept[i]);
        }
        const size_t cut = path.rfind('/');
        if (cut != std::string::npos && cut > 0) {
            FolderSpellings::Get().Remember(parent, path.substr(0, cut));
        }
    }
    return path.empty() ? "." : path;
}

std::string WithBackslashes(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '/') {
            c = '\\';
        }
    }
    return out;
}

bool IsValidUtf8Text(std::string_view text) {
    return Utf8ToUtf16(text).find(u'\uFFFD') == WString::npos;
}

}  // namespace

void SetFolderSpellingCache(bool enabled) {
    FolderSpellings::Get().enabled.store(enabled);
}

std::optional<std::string> DriveRoot(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z') {
        return std::nullopt;
    }
    const std::string variable = std::string("VXT_DRIVE_") + upper;
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') {
        return std::string(value);
    }
    if (upper == 'C') {
        return NativeSystemRoot();
    }
    if (upper == 'Z') {
        return std::string("/");
    }
    return std::nullopt;
}

std::optional<std::string> ToNativePathUtf8(std::string_view path) {
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        auto root = DriveRoot(path[0]);
        if (!root) {
            return std::nullopt;
        }
        return Resolve(*root, SplitComponents(path.substr(2)));
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return std::nullopt;  // network shares do not exist here
    }
    if (!path.empty() && IsSeparator(path[0])) {
        return Resolve("/", SplitComponents(path));
    }
    return Resolve("", SplitComponents(path));
}

std::optional<std::string> ToNativePath(std::string_view path) {
    const std::string decoded = AnsiToUtf8(path);
    auto native = ToNativePathUtf8(decoded);
    // A caller that handed us UTF-8 (not ANSI) bytes still reaches its file.
    if (native && decoded != path && !PathExists(*native) && IsValidUtf8Text(path)) {
        auto raw = ToNativePathUtf8(path);
        if (raw && PathExists(*raw)) {
            return raw;
        }
    }
    return native;
}

std::optional<std::string> ToNativePathW(WStringView path) {
    return ToNativePathUtf8(Utf16ToUtf8(path));
}

std::string ToWindowsPathUtf8(std::string_view nativePath) {
    if (nativePath.empty() || nativePath[0] != '/') {
        return WithBackslashes(nativePath);
    }
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        std::optional<std::string> root;
        if (letter == 'C') {
            root = DriveRoot('C');
        } else {
            const std::string variable = std::string("VXT_DRIVE_") + letter;
            if (const char* value = std::getenv(variable.c_str()); value && *value) {
                root = std::string(value);
            }
        }
        if (!root || root->empty()) {
            continue;
        }
        std::string base = *root;
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        if (nativePath == base) {
            return std::string(1, letter) + ":\\";
        }
        if (nativePath.size() > base.size() && nativePath.substr(0, base.size()) == base &&
            nativePath[base.size()] == '/') {
            return std::string(1, letter) + ":" + WithBackslashes(nativePath.substr(base.size()));
        }
    }
    return "Z:" + WithBackslashes(nativePath);
}

std::string ToNarrowPath(std::string_view utf8Path) {
    bool lossy = false;
    std::string ansi = Utf8ToAnsi(utf8Path, &lossy);
    return lossy ? std::string(utf8Path) : ansi;
}

std::string ToWindowsPath(std::string_view nativePath) {
    return ToNarrowPath(ToWindowsPathUtf8(nativePath));
}

WString ToWindowsPathW(std::string_view nativePath) {
    return Utf8ToUtf16(ToWindowsPathUtf8(nativePath));
}

}  // namespace plat
