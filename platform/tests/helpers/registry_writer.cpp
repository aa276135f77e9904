// Sets values in the current user's hive from its own process, for the
// tests of concurrent writers:
//   vxt_registry_writer <key> <prefix> <count>
// sets <count> REG_DWORD values "<prefix><i>" = i under HKCU\<key>, one call
// each. Exit code 0 when every call succeeded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const std::string prefix = argv[2];
    const int count = std::atoi(argv[3]);
    plat::HKey key;
    if (plat::RegCreateKeyExA(plat::HKEY_CURRENT_USER, argv[1], plat::KEY_ALL_ACCESS, &key) !=
        plat::ERROR_SUCCESS) {
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t data = static_cast<uint32_t>(i);
        const std::string name = prefix + std::to_string(i);
        if (plat::RegSetValueExA(key, name, plat::REG_DWORD, &data, sizeof(data)) !=
            plat::ERROR_SUCCESS) {
            ++failures;
        }
    }
    plat::RegCloseKey(key);
    return failures == 0 ? 0 : 1;
}
