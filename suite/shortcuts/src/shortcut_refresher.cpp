#include "shortcut_refresher.h"

#include "create_shortcut.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "suite/app_file.h"

namespace {

constexpr const char* kHostExe = "VextoraTV.exe";
// Folder values longer than this, with their terminator, are not used.
constexpr uint32_t kFolderValueBuffer = 1024;

// Where a shortcut lies: a folder named by a registry value, and the
// shortcut's path below it (UTF-8 here, in the local charset when used).
struct ShortcutPlace {
    plat::HKey root;
    const char* key;
    const char* value;
    const char* shortcut;
};

constexpr const char* kMachineFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kUserFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kStartMenuShortcut = "\\Vextora媒体中心\\Vextora.lnk";
constexpr const char* kDesktopShortcut = "\\Vextora.lnk";

const ShortcutPlace kPlaces[] = {
    {plat::HKEY_LOCAL_MACHINE, kMachineFolders, "Common Programs", kStartMenuShortcut},
    {plat::HKEY_LOCAL_MACHINE, kMachineFolders, "Common Desktop", kDesktopShortcut},
    {plat::HKEY_CURRENT_USER, kUserFolders, "Programs", kStartMenuShortcut},
    {plat::HKEY_CURRENT_USER, kUserFolders, "Desktop", kDesktopShortcut},
};

// The folder the place's value names (local charset); false when the key or
// the value cannot be read.
bool ReadFolder(const ShortcutPlace& place, std::string* folder) {
    plat::HKey key;
    if (plat::RegOpenKeyExA(place.root, place.key, plat::KEY_READ, &key) != plat::ERROR_SUCCESS) {
        return false;
    }
    char buffer[kFolderValueBuffer];
    uint32_t size = sizeof(buffer);
    const bool read =
        plat::RegQueryValueExA(key, place.value, nullptr, buffer, &size) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    if (read) {
        *folder = buffer;  // a terminated text: the query guarantees it
    }
    return read;
}

}  // namespace

void RefreshShortcuts(const std::string& appFolder) {
    const std::string target = AppFilePath(appFolder, kHostExe);
    const std::string folder = plat::Utf8ToAnsi(appFolder);
    for (const ShortcutPlace& place : kPlaces) {
        std::string shortcutFolder;
        if (!ReadFolder(place, &shortcutFolder)) {
            continue;
        }
        const std::string shortcut = shortcutFolder + plat::Utf8ToAnsi(place.shortcut);
        if (plat::fs::Exists(shortcut)) {
            CreateShortcut(shortcut, target, folder);  // a failure skips this place
        }
    }
}
