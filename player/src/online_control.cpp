#include "online_control.h"

#include "platform/com/activation.h"
#include "platform/registry.h"

bool IsOnlineControlRegistered() {
    plat::HKey key{};
    if (plat::RegOpenKeyExA(plat::HKEY_CLASSES_ROOT, kOnlineControlAppIdKey, plat::KEY_READ,
                            &key) != 0) {
        return false;
    }
    plat::RegCloseKey(key);
    plat::com::Clsid clsid{};
    return plat::Succeeded(plat::com::CLSIDFromProgIDA(kOnlineControlProgId, &clsid));
}
