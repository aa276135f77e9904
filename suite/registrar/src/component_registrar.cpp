#include "component_registrar.h"

#include <cstring>

#include "common/process_helpers.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "suite/app_file.h"

namespace {

constexpr const char* kPlayerFolder = "system/players/tunedeck";

// Class-root keys whose default value names a component's file.
struct ClassRootKey {
    const char* key;
    const char* component;
};
const ClassRootKey kClassRootKeys[] = {
    {"Zorbiant.QMX", "system\\players\\tunedeck\\qmx.dll"},
    {"Zorbiant.Dorvane", "system\\players\\tunedeck\\Dorvane.dll"},
    {"Zorbiant.Halvort", "system\\players\\tunedeck\\halvort.dll"},
    {"zorbiantlive2", "system\\players\\tunedeck\\Quillet2.dll"},
    {"zorbiantlive3", "system\\players\\tunedeck\\Quillet3.dll"},
    {"zorbiantsembrix", "system\\players\\tunedeck\\Sembrix.dll"},
};

// Components registered, in this order.
const char* const kComponents[] = {
    "system\\players\\tunedeck\\Tessaly.ocx",   "system\\players\\tunedeck\\Vireon.dll",
    "system\\players\\tunedeck\\deroz.dll",     "system\\players\\tunedeck\\qmx.dll",
    "system\\players\\tunedeck\\Glintcast.dll", "system\\players\\tunedeck\\Ulbreck.dll",
    "system\\players\\tunedeck\\orvimage.dll",
};

// The vendor's own player programs; while one runs, nothing is done.
const char* const kVendorPrograms[] = {"Zorbiant.exe", "ORVAP.exe", "orvap.exe"};

bool VendorPlayerRuns() {
    for (const char* program : kVendorPrograms) {
        if (FindProcessIdNoCase(program) != 0) {
            return true;
        }
    }
    return false;
}

void WriteClassRootKeys(const std::string& appFolder) {
    for (const ClassRootKey& entry : kClassRootKeys) {
        const std::string path = AppFilePath(appFolder, entry.component);
        plat::HKey key;
        if (plat::RegCreateKeyExA(plat::HKEY_CLASSES_ROOT, entry.key, plat::KEY_ALL_ACCESS, &key) !=
            plat::ERROR_SUCCESS) {
            continue;
        }
        // The path's bytes without a terminating zero.
        plat::RegSetValueExA(key, "", plat::REG_EXPAND_SZ, path.data(),
                             static_cast<uint32_t>(path.size()));
        plat::RegCloseKey(key);
    }
}

using RegisterServer = int32_t (*)();

// Loads the component by its full path (never relative to the current
// folder, where a planted library could wait) and calls its registration.
void RegisterComponent(const std::string& path) {
    plat::LibraryHandle library = plat::LoadLibrary(path);
    if (library == nullptr) {
        return;
    }
    if (auto registerServer =
            reinterpret_cast<RegisterServer>(plat::GetProcAddress(library, "DllRegisterServer"))) {
        registerServer();
    }
    plat::FreeLibrary(library);
}

}  // namespace

void RegisterPlayerComponents(const std::string& appFolder) {
    if (VendorPlayerRuns()) {
        return;
    }
    WriteClassRootKeys(appFolder);
    // The components' own dependencies are looked up beside them.
    plat::SetCurrentDirectoryA(plat::Utf8ToAnsi(appFolder + "/" + kPlayerFolder));
    for (const char* component : kComponents) {
        RegisterComponent(AppFilePath(appFolder, component));
    }
}
