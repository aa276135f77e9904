/*
 * Finds a library either from the default value of a class key under HKEY_CLASSES_ROOT or, failing
 * that, in the host executable's folder, so a registered path always wins over the program's
 * folder.
 */
#include "mlsv/bus/package_library.h"

#include "platform/folders.h"
#include "platform/registry.h"

namespace {

constexpr uint32_t kPathValueBytes = 260;

// The registry's path, when it is there and usable.
bool ReadRegisteredPath(std::u16string_view classKey, std::u16string* path) {
    plat::HKey key;
    if (plat::RegOpenKeyExW(plat::HKEY_CLASSES_ROOT, classKey, plat::KEY_QUERY_VALUE, &key) !=
        plat::ERROR_SUCCESS) {
        return false;
    }
    // The buffer holds 130 units, which is 260 bytes; as the header states, a longer value does
    // not count and the folder fallback is used.
    char16_t buffer[kPathValueBytes / 2] = {};
    uint32_t size = sizeof buffer;
    uint32_t type = plat::REG_NONE;
    const plat::LStatus status = plat::RegQueryValueExW(key, u"", &type, buffer, &size);
    plat::RegCloseKey(key);
    if (status != plat::ERROR_SUCCESS || (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ)) {
        return false;
    }
    // The query leaves the text terminated; the value may hold a zero early.
    size_t length = 0;
    // The scan stops at the first zero or at the returned size, so an early zero shortens the
    // path.
    while (length < size / 2 && buffer[length] != 0) {
        ++length;
    }
    path->assign(buffer, length);
    return true;
}

}  // namespace

std::u16string FindPackageLibraryPath(std::u16string_view classKey, std::u16string_view fileName) {
    std::u16string path;
    if (ReadRegisteredPath(classKey, &path)) {
        return path;
    }
    path = plat::GetModuleFileNameW();
    // With no backslash the folder is empty and the result is the file name alone, such as
    // "\deroz.dll".
    const size_t slash = path.find_last_of(u'\\');
    // The resize also drops the last backslash, because fileName brings its own; "C:\App\host.exe"
    // becomes "C:\App" followed by "\deroz.dll".
    path.resize(slash == std::u16string::npos ? 0 : slash);
    return path.append(fileName);
}
