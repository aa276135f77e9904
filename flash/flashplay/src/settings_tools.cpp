/*
 * Routes settings-file reads and writes through SettingsFile. On systems above major version 5 it
 * puts a bare file name in the per-user folder. The file also gives the running program's folder.
 * The system version and the folder are each worked out on first use and kept in globals until
 * ForgetKeptSettings clears them.
 */
#include "settings_tools.h"

#include <cstring>
#include <optional>

#include "platform/folders.h"
#include "platform/os_version.h"
#include "platform/profile.h"
#include "platform/profile_write.h"

namespace glintcast {
namespace {

constexpr uint32_t kMaxPath = 260;

std::optional<bool> g_vistaOrLater;
std::optional<std::string> g_userDataFolder;

// The file the system's calls get.
std::string SettingsFile(const char* file) {
    if (file == nullptr) {
        // A null file name becomes an empty path for the system calls.
        return {};
    }
    // Any backslash, absolute or relative, leaves the name unchanged. Example: "a.ini" becomes the
    // folder plus "\a.ini", while "sub\a.ini" stays as given.
    if (IsVistaOrLater() && std::strchr(file, '\\') == nullptr) {
        char folder[kMaxPath] = {};
        // A folder of 260 characters or more is not copied, so the path becomes "\" plus the name.
        GetUserDataFolder(folder, sizeof(folder));
        return std::string(folder) + "\\" + file;
    }
    return file;
}

}  // namespace

bool IsVistaOrLater() {
    if (!g_vistaOrLater) {
        const std::optional<plat::OsVersion> version = plat::GetOsVersion();
        // An unknown version counts as 6, so it counts as newer.
        g_vistaOrLater = (version ? version->major : 6) > 5;
    }
    return *g_vistaOrLater;
}

void GetUserDataFolder(char* buffer, uint32_t size) {
    if (!g_userDataFolder) {
        g_userDataFolder = plat::GetAppDataFolderA() + "\\Zorbiant";
    }
    // The folder and its terminator must fit, so size must exceed the folder's length.
    if (buffer != nullptr && size >= kMaxPath && g_userDataFolder->size() < size) {
        std::memcpy(buffer, g_userDataFolder->c_str(), g_userDataFolder->size() + 1);
    }
}

int32_t GetProfileIntEx(const char* section, const char* key, int32_t defaultValue,
                        const char* file) {
    const std::string path = SettingsFile(file);
    return static_cast<int32_t>(
        plat::GetPrivateProfileIntA(section, key, defaultValue, path.c_str()));
}

uint32_t GetProfileStringEx(const char* section, const char* key, const char* defaultValue,
                            char* buffer, uint32_t size, const char* file) {
    const std::string path = SettingsFile(file);
    return plat::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, path.c_str());
}

bool WriteProfileStringEx(const char* section, const char* key, const char* value,
                          const char* file) {
    const std::string path = SettingsFile(file);
    return plat::WritePrivateProfileStringA(section, key, value, path.c_str());
}

bool GetHostExeFolder(std::string* folder) {
    const std::string path = plat::GetModuleFileNameA();
    const size_t slash = path.rfind('\\');
    // Paths of 260 characters or more are refused rather than shortened.
    if (path.size() >= kMaxPath || slash == std::string::npos) {
        return false;
    }
    *folder = path.substr(0, slash + 1);
    return true;
}

void ForgetKeptSettings() {
    g_vistaOrLater.reset();
    g_userDataFolder.reset();
}

}  // namespace glintcast
