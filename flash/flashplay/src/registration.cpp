/*
 * Writes and deletes the class-root entry that records the library's path, through CRegistryValue
 * with an empty sub-key.
 */
#include "registration.h"

#include <cstring>

#include "registry_value.h"

namespace {

constexpr const char* kKey = "Glintreg";
constexpr const char* kValue = "playflash";

}  // namespace

int32_t RegisterGlintcast(const std::string& libraryPath) {
    // An empty path also writes nothing.
    if (libraryPath.empty() || libraryPath.size() > kMaxLibraryPath) {
        return 0;
    }
    RegistryValueData value;
    // The zeroed 1032-byte area terminates the copied path, which fills at most 259 bytes.
    std::memcpy(value.data, libraryPath.data(), libraryPath.size());
    value.kind = RegistryValueData::kText;
    CRegistryValue(kKey, plat::HKEY_CLASSES_ROOT).Write("", kValue, value);
    return 0;
}

int32_t UnregisterGlintcast() {
    CRegistryValue(kKey, plat::HKEY_CLASSES_ROOT).Delete("");
    return 0;
}
