#include "shortcut_refresher.h"

#include <optional>

#include "create_shortcut.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "suite/app_file.h"

namespace {

constexpr const char* kHostExe = "VextoraTV.exe";
// Folder values longer than this many characters, with their terminator, are
// not used.
constexpr uint32_t kFolderValueUnits = 1024;

// Where a shortcut lies: a folder named by a registry value, and the
// shortcut's path below it (UTF-8 here, UTF-16 when used).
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

// The folder the place's value names, read through the wide call so a folder
// outside the ANSI code page arrives whole; nullopt when the key or the value
// cannot be read, or the value is not text (binary or number data carry no
// terminator, and are no folder).
std::optional<plat::WString> ReadFolder(const ShortcutPlace& place) {
    plat::HKey key;
    if (plat::RegOpenKeyExW(place.root, plat::Utf8ToUtf16(place.key), plat::KEY_READ, &key) !=
        plat::ERROR_SUCCESS) {
        return std::nullopt;
    }
    char16_t buffer[kFolderValueUnits];
    uint32_t size = sizeof(buffer);
    uint32_t type = 0;
    const bool read = plat::RegQueryValueExW(key, plat::Utf8ToUtf16(place.value), &type, buffer,
                                             &size) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    if (!read || (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // Exactly the bytes received, up to a terminator stored with them.
    plat::WStringView text(buffer, size / sizeof(char16_t));
    return plat::WString(text.substr(0, text.find(u'\0')));
}

}  // namespace

void RefreshShortcuts(const std::string& appFolder) {
    const plat::WString target = AppFilePath(appFolder, kHostExe);
    const plat::WString folder = plat::Utf8ToUtf16(appFolder);
    for (const ShortcutPlace& place : kPlaces) {
        const std::optional<plat::WString> shortcutFolder = ReadFolder(place);
        if (!shortcutFolder) {
            continue;
        }
        const plat::WString shortcut = *shortcutFolder + plat::Utf8ToUtf16(place.shortcut);
        if (plat::fs::Stat(shortcut)) {
            CreateShortcut(shortcut, target, folder);  // a failure skips this place
        }
    }
}
