// The exports of Glintcast.dll. Registry failures are not reported: both
// return 0, and nothing thrown inside leaves the library.
#include <cstdint>
#include <string>

#include "platform/library.h"
#include "platform/paths.h"
#include "registration.h"

#define GLINTCAST_EXPORT extern "C" __attribute__((visibility("default")))

GLINTCAST_EXPORT int32_t DllRegisterServer() {
    try {
        const std::string native =
            plat::ModulePathOfAddress(reinterpret_cast<const void*>(&DllRegisterServer));
        return RegisterGlintcast(native.empty() ? std::string() : plat::ToWindowsPath(native));
    } catch (...) {
        return 0;
    }
}

GLINTCAST_EXPORT int32_t DllUnregisterServer() {
    try {
        return UnregisterGlintcast();
    } catch (...) {
        return 0;
    }
}
