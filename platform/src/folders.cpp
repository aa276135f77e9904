#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/paths.h"

namespace plat {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string UserName() {
    if (passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    return "user";
}

// Creates `path` and its parents once per process (per distinct path).
void EnsureFolder(const std::string& path, mode_t mode) {
    static std::mutex mutex;
    static std::set<std::string> made;
    std::lock_guard<std::mutex> lock(mutex);
    if (made.count(path) != 0) {
        return;
    }
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            if (mkdir(partial.c_str(), i == path.size() ? mode : 0755) != 0 && errno != EEXIST) {
                return;
            }
        }
    }
    made.insert(path);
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

std::string OnSystemRoot(const std::string& relative) {
    std::string native = NativeSystemRoot() + "/" + relative;
    EnsureFolder(native, 0755);
    return native;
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

}  // namespace

std::string NativeSystemRoot() {
    std::string home = Env("HOME");
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) {
        data = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    std::string root = UnderRootOr("VXT_SYSTEM_ROOT", "c", data + "/vextora/c");
    EnsureFolder(root + "/Windows/system32", 0755);
    return root;
}

std::string NativeUserProfileFolder() {
    return OnSystemRoot("Users/" + UserName());
}

std::string NativeTempFolder() {
    std::string fallback = Env("TMPDIR");
    if (fallback.empty()) {
        fallback = "/tmp/vxt-temp-" + std::to_string(getuid());
    }
    std::string folder = UnderRootOr("VXT_TEMP_DIR", "temp", fallback);
    EnsureFolder(folder, 0700);
    return folder;
}

std::string NativeRuntimeFolder() {
    std::string fallback;
    if (std::string xdg = Env("XDG_RUNTIME_DIR"); !xdg.empty()) {
        fallback = xdg + "/vextora";
    } else {
        fallback = "/tmp/vxt-run-" + std::to_string(getuid());
    }
    std::string folder = UnderRootOr("VXT_RUNTIME_DIR", "run", fallback);
    EnsureFolder(folder, 0700);
    return folder;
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
    return ToWindowsPath(OnSystemRoot("Users/" + UserName() + "/AppData/Roaming"));
}
WString GetAppDataFolderW() {
    return ToWindowsPathW(OnSystemRoot("Users/" + UserName() + "/AppData/Roaming"));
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
