#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace plat {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The account's name, looked up once per thread and user: every file a
// write makes asks whether it lies in the profile (private_modes.h).
std::string UserName() {
    thread_local uid_t known = static_cast<uid_t>(-1);
    thread_local std::string name;
    const uid_t uid = getuid();
    if (uid != known) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        const bool ok = getpwuid_r(uid, &entry, buffer, sizeof(buffer), &found) == 0 &&
                        found != nullptr && found->pw_name != nullptr;
        name = ok ? found->pw_name : "user";
        known = uid;
    }
    return name;
}

// Creates `path` and its missing parents (parents 0755, the folder itself
// with `mode`). An existing folder is left as it is.
void MakeFolders(const std::string& path, mode_t mode) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string partial = path.substr(0, i);
            if (mkdir(partial.c_str(), i == path.size() ? mode : 0755) != 0 && errno != EEXIST) {
                return;
            }
        }
    }
}

// Creates `path` and its parents once per process (per distinct path).
void EnsureFolder(const std::string& path, mode_t mode) {
    static std::mutex mutex;
    static std::set<std::string> made;
    std::lock_guard<std::mutex> lock(mutex);
    if (made.count(path) != 0) {
        return;
    }
    MakeFolders(path, mode);
    made.insert(path);
}

void ReportFolder(const std::string& text) {
    std::fprintf(stderr, "vextora: %s\n", text.c_str());
}

// Makes `path` (parents included) when missing and says whether it may serve
// as this user's private folder: a real folder of ours that no other user
// can write into. The mode of a folder of ours is narrowed to 0700.
bool ClaimPrivateFolder(const std::string& path, std::string* why) {
    MakeFolders(path, 0700);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        *why = "cannot be made (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        *why = "is not a real folder";
        return false;
    }
    if (info.st_uid != geteuid()) {
        *why = "belongs to user " + std::to_string(info.st_uid);
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) {
        *why = "cannot be made private";
        return false;
    }
    return true;
}

std::string HomeFolder() {
    if (std::string home = Env("HOME"); !home.empty()) {
        return home;
    }
    if (passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

// The first candidate that is (or can be made) this user's private folder;
// else `fallback` under the user's home; else a fresh folder only this
// process knows. Every refusal is reported with its reason.
std::string FirstPrivateFolder(const std::vector<std::string>& candidates,
                               const std::string& fallback, const char* what) {
    static std::mutex mutex;
    static std::map<std::string, std::string> chosen;  // first candidate -> folder
    std::lock_guard<std::mutex> lock(mutex);
    const std::string key = candidates.empty() ? fallback : candidates.front();
    if (auto known = chosen.find(key); known != chosen.end()) {
        return known->second;
    }
    std::string why;
    std::string folder;
    for (const std::string& candidate : candidates) {
        if (ClaimPrivateFolder(candidate, &why)) {
            folder = candidate;
            break;
        }
        ReportFolder(std::string(what) + " folder " + candidate + " " + why + ", not used");
    }
    if (folder.empty() && !fallback.empty()) {
        if (ClaimPrivateFolder(fallback, &why)) {
            folder = fallback;
            ReportFolder(std::string("using ") + fallback + " as the " + what + " folder");
        } else {
            ReportFolder(std::string(what) + " folder " + fallback + " " + why + ", not used");
        }
    }
    if (folder.empty()) {
        std::string pattern = "/tmp/vxt-" + std::to_string(geteuid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
            ReportFolder(std::string("using ") + folder + " as the " + what +
                         " folder of this process only");
        }
    }
    chosen.emplace(key, folder);
    return folder;
}

// Where the per-user fallbacks live: $XDG_CACHE_HOME/vextora or
// ~/.cache/vextora.
std::string CacheBase() {
    std::string cache = Env("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) {
            return {};
        }
        cache = home + "/.cache";
    }
    return cache + "/vextora";
}

std::string UnderCacheBase(const char* child) {
    const std::string base = CacheBase();
    return base.empty() ? std::string() : base + "/" + child;
}

std::string UnderRootOr(const char* specific, const char* rootChild, const std::string& fallback) {
    if (std::string value = Env(specific); !value.empty()) {
        return value;
    }
    if (std::string root = Env("VXT_ROOT"); !root.empty()) {
        return root + "/" + rootChild;
    }
    return fallback;
}

// Where the system root is, made or not.
std::string SystemRootPath() {
    std::string home = Env("HOME");
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) {
        data = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return UnderRootOr("VXT_SYSTEM_ROOT", "c", data + "/vextora/c");
}

std::string OnSystemRoot(const std::string& relative) {
    std::string native = NativeSystemRoot() + "/" + relative;
    EnsureFolder(native, 0755);
    return native;
}

std::string AppDataFolder() {
    const std::string folder = NativeUserProfileFolder() + "/AppData/Roaming";
    EnsureFolder(folder, 0700);
    return folder;
}

std::string ReadLink(const char* link) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link, buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

// `folder` (ending in "/") with its links resolved as far as it exists (the
// rest as it stands); remembered per thread for the last folder asked, as
// every new file asks it.
const std::string& ResolvedFolder(const std::string& folder) {
    thread_local std::string asked;
    thread_local std::string resolved;
    if (folder != asked) {
        std::error_code error;
        resolved = std::filesystem::weakly_canonical(folder, error).string();
        if (error || resolved.empty()) {
            resolved = folder;
        } else if (resolved.back() != '/') {
            resolved += '/';
        }
        asked = folder;
    }
    return resolved;
}

}  // namespace

std::string NativeSystemRoot() {
    std::string root = SystemRootPath();
    EnsureFolder(root + "/Windows/system32", 0755);
    return root;
}

std::string NativeUserProfileFolder() {
    const std::string users = OnSystemRoot("Users");
    const std::string own = users + "/" + UserName();
    return FirstPrivateFolder({own}, own + "." + std::to_string(geteuid()), "profile");
}

bool IsInUserProfile(const std::string& nativePath) {
    const std::string profile = SystemRootPath() + "/Users/" + UserName() + "/";
    if (nativePath.compare(0, profile.size(), profile) == 0) {
        return true;  // both as asked
    }
    // Both resolved: the writes give their paths through the links followed.
    const std::string& resolved = ResolvedFolder(profile);
    return resolved != profile && nativePath.compare(0, resolved.size(), resolved) == 0;
}

std::string NativeTempFolder() {
    const std::string uid = std::to_string(geteuid());
    std::vector<std::string> candidates;
    if (std::string own = UnderRootOr("VXT_TEMP_DIR", "temp", {}); !own.empty()) {
        candidates.push_back(own);
    } else if (std::string tmpdir = Env("TMPDIR"); !tmpdir.empty()) {
        // A TMPDIR of our own serves as it is; a shared one such as /tmp
        // gets a folder of ours inside it (its own mode is never changed).
        candidates.push_back(IsPrivateFolder(tmpdir) ? tmpdir : tmpdir + "/vxt-temp-" + uid);
    } else {
        candidates.push_back("/tmp/vxt-temp-" + uid);
    }
    return FirstPrivateFolder(candidates, UnderCacheBase("temp"), "temp");
}

std::string NativeRuntimeFolder() {
    const std::string uid = std::to_string(geteuid());
    std::vector<std::string> candidates;
    if (std::string own = UnderRootOr("VXT_RUNTIME_DIR", "run", {}); !own.empty()) {
        candidates.push_back(own);
    } else if (std::string xdg = Env("XDG_RUNTIME_DIR"); !xdg.empty() && IsPrivateFolder(xdg)) {
        candidates.push_back(xdg + "/vextora");
    } else {
        const std::string tmpdir = Env("TMPDIR");
        candidates.push_back((tmpdir.empty() ? std::string("/tmp") : tmpdir) + "/vxt-run-" + uid);
    }
    return FirstPrivateFolder(candidates, UnderCacheBase("run"), "runtime");
}

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string GetModuleFileNameA() {
    return ToWindowsPath(ReadLink("/proc/self/exe"));
}
WString GetModuleFileNameW() {
    return ToWindowsPathW(ReadLink("/proc/self/exe"));
}

std::string GetWindowsDirectoryA() {
    return ToWindowsPath(OnSystemRoot("Windows"));
}
WString GetWindowsDirectoryW() {
    return ToWindowsPathW(OnSystemRoot("Windows"));
}
std::string GetProgramFilesFolderA() {
    return ToWindowsPath(OnSystemRoot("Program Files"));
}
std::string GetSystemDirectoryA() {
    return ToWindowsPath(OnSystemRoot("Windows/system32"));
}
WString GetSystemDirectoryW() {
    return ToWindowsPathW(OnSystemRoot("Windows/system32"));
}

std::string GetTempPathA() {
    return ToWindowsPath(NativeTempFolder()) + "\\";
}
WString GetTempPathW() {
    return ToWindowsPathW(NativeTempFolder()) + u"\\";
}

std::string GetAppDataFolderA() {
    return ToWindowsPath(AppDataFolder());
}
WString GetAppDataFolderW() {
    return ToWindowsPathW(AppDataFolder());
}
std::string GetCommonAppDataFolderA() {
    return ToWindowsPath(OnSystemRoot("ProgramData"));
}
WString GetCommonAppDataFolderW() {
    return ToWindowsPathW(OnSystemRoot("ProgramData"));
}

bool SetCurrentDirectoryA(std::string_view path) {
    const std::optional<std::string> native = ToNativePath(path);
    return native && chdir(native->c_str()) == 0;
}

std::string GetCurrentDirectoryA() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? ToWindowsPath(buffer) : std::string();
}
WString GetCurrentDirectoryW() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? ToWindowsPathW(buffer) : WString();
}

}  // namespace plat
