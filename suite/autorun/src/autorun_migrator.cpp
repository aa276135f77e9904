#include "autorun_migrator.h"

#include "platform/codepage.h"
#include "platform/registry.h"
#include "suite/app_file.h"

namespace {

constexpr const char16_t* kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char16_t* kRunValue = u"Vextora";
// Values longer than this many characters, with their terminator, are left
// alone.
constexpr uint32_t kValueUnits = 1024;

// ASCII letters lowered; every other character stays as it is.
plat::WString LowerAscii(plat::WStringView text) {
    plat::WString lowered(text);
    for (char16_t& c : lowered) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return lowered;
}

}  // namespace

// The value is read and written through the wide calls, so an application
// folder outside the ANSI code page is compared and written whole.
void MigrateAutorunEntry(const std::string& appFolder) {
    const plat::WString oldPath = AppFilePath(appFolder, "Vextora.exe");
    const plat::WString newPath = AppFilePath(appFolder, "VextoraTV.exe");
    plat::HKey key;
    if (plat::RegOpenKeyExW(plat::HKEY_LOCAL_MACHINE, kRunKey, plat::KEY_ALL_ACCESS, &key) !=
        plat::ERROR_SUCCESS) {
        return;
    }
    char16_t buffer[kValueUnits];
    uint32_t size = sizeof(buffer);
    if (plat::RegQueryValueExW(key, kRunValue, nullptr, buffer, &size) == plat::ERROR_SUCCESS) {
        // The whole value: its exact units, less a terminator stored with it.
        plat::WStringView value(buffer, size / sizeof(char16_t));
        if (!value.empty() && value.back() == u'\0') {
            value.remove_suffix(1);
        }
        if (LowerAscii(value) == LowerAscii(oldPath)) {
            // The new path's units without a terminating zero.
            plat::RegSetValueExW(key, kRunValue, plat::REG_SZ, newPath.data(),
                                 static_cast<uint32_t>(newPath.size() * sizeof(char16_t)));
        }
    }
    plat::RegCloseKey(key);
}
