/*
 * Tests for and registers the online control through two checks: the AppID key under the classes
 * root and the class id behind the programmatic id. Registering runs a library's own
 * DllRegisterServer and then tests again, since the export's return value is ignored.
 */
#include "online_control.h"

#include <string>

#include "host_folder.h"
#include "platform/com/activation.h"
#include "platform/com/server.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "player/qurt_control.h"

namespace {

bool AppIdKeyOpens() {
    plat::HKey key{};
    // Only whether the key opens matters: it is closed at once, and any nonzero status counts as
    // missing.
    if (plat::RegOpenKeyExA(plat::HKEY_CLASSES_ROOT, qurt::kAppIdKey, plat::KEY_READ, &key) != 0) {
        return false;
    }
    plat::RegCloseKey(key);
    return true;
}

bool ProgIdResolves() {
    plat::com::Clsid clsid{};
    return plat::Succeeded(plat::com::CLSIDFromProgIDA(qurt::kProgId, &clsid));
}

// Loads a library of the host folder, runs its registration export when it
// has one and unloads it; its result is not needed (the keys tell).
void RegisterFromHostFolder(const char* relativeAnsi) {
    const plat::LibraryHandle library = plat::LoadLibrary(HostFolder() + relativeAnsi);
    if (library == nullptr) {
        return;
    }
    if (auto registerServer = reinterpret_cast<plat::com::DllRegisterServerFunction>(
            plat::GetProcAddress(library, "DllRegisterServer"))) {
        registerServer();
    }
    plat::FreeLibrary(library);
}

}  // namespace

bool IsOnlineControlRegistered() {
    return AppIdKeyOpens() && ProgIdResolves();
}

bool EnsureOnlineControlRegistered() {
    if (!AppIdKeyOpens()) {
        RegisterFromHostFolder(qurt::kCompanionFile);
        if (!AppIdKeyOpens()) {
            return false;
        }
    }
    // Reached only with the AppID key present; the control file is tried once and its outcome is
    // not checked.
    if (!ProgIdResolves()) {
        RegisterFromHostFolder(qurt::kControlFile);
    }
    return true;
}
