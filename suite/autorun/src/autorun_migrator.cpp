#include "autorun_migrator.h"

#include <string_view>

#include "platform/codepage.h"
#include "platform/registry.h"
#include "suite/app_file.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "Vextora";
// Values longer than this, with their terminator, are left alone.
constexpr uint32_t kValueBuffer = 1024;

// ASCII letters lowered, on whole characters: the text goes through UTF-8,
// where no byte of a multi-byte character is an ASCII letter (in the local
// charset the second byte of a character can be one).
std::string LowerAscii(std::string_view localText) {
    std::string text = plat::AnsiToUtf8(localText);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

void MigrateAutorunEntry(const std::string& appFolder) {
    const std::string oldPath = AppFilePath(appFolder, "Vextora.exe");
    const std::string newPath = AppFilePath(appFolder, "VextoraTV.exe");
    plat::HKey key;
    if (plat::RegOpenKeyExA(plat::HKEY_LOCAL_MACHINE, kRunKey, plat::KEY_ALL_ACCESS, &key) !=
        plat::ERROR_SUCCESS) {
        return;
    }
    char buffer[kValueBuffer];
    uint32_t size = sizeof(buffer);
    if (plat::RegQueryValueExA(key, kRunValue, nullptr, buffer, &size) == plat::ERROR_SUCCESS) {
        // The whole value: its exact bytes, less a terminator stored with it.
        std::string_view value(buffer, size);
        if (!value.empty() && value.back() == '\0') {
            value.remove_suffix(1);
        }
        if (LowerAscii(value) == LowerAscii(oldPath)) {
            // The new path's bytes without a terminating zero.
            plat::RegSetValueExA(key, kRunValue, plat::REG_SZ, newPath.data(),
                                 static_cast<uint32_t>(newPath.size()));
        }
    }
    plat::RegCloseKey(key);
}
