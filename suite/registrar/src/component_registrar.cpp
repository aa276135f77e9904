#include "component_registrar.h"

#include <strings.h>

#include <string_view>

#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/process.h"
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

// The vendor's own player programs; while one runs, for any user, nothing is
// done (a copy of the package installed on its own is in use).
const char* const kVendorPrograms[] = {"Zorbiant.exe", "ORVAP.exe", "orvap.exe"};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool VendorPlayerRuns() {
    // Every user's processes are looked at; none of them is ever ended here.
    const auto processes = plat::ListProcesses(plat::ProcessScope::AllUsers);
    if (!processes) {
        return false;
    }
    for (const plat::ProcessEntry& process : *processes) {
        for (const char* program : kVendorPrograms) {
            if (EqualsIgnoringAsciiCase(process.exeFile, program)) {
                return true;
            }
        }
    }
    return false;
}

// The keys are written through the wide calls, so a component path outside
// the ANSI code page arrives whole.
void WriteClassRootKeys(const std::string& appFolder) {
    for (const ClassRootKey& entry : kClassRootKeys) {
        const plat::WString path = AppFilePath(appFolder, entry.component);
        plat::HKey key;
        if (plat::RegCreateKeyExW(plat::HKEY_CLASSES_ROOT, plat::Utf8ToUtf16(entry.key),
                                  plat::KEY_ALL_ACCESS, &key) != plat::ERROR_SUCCESS) {
            continue;
        }
        // The path's units without a terminating zero.
        plat::RegSetValueExW(key, u"", plat::REG_EXPAND_SZ, path.data(),
                             static_cast<uint32_t>(path.size() * sizeof(char16_t)));
        plat::RegCloseKey(key);
    }
}

// The native form of a file of the application folder: it reaches the file
// whatever code page its name needs.
std::string NativeAppFile(const std::string& appFolder, const char* relative) {
    return plat::ToNativePathW(AppFilePath(appFolder, relative)).value_or(std::string());
}

using RegisterServer = int32_t (*)();

// Loads the component by its full path (never relative to the current
// folder, where a planted library could wait) and calls its registration.
void RegisterComponent(const std::string& path) {
    if (path.empty()) {
        return;
    }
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
    if (const std::string folder = NativeAppFile(appFolder, kPlayerFolder); !folder.empty()) {
        plat::SetCurrentDirectoryA(folder);
    }
    for (const char* component : kComponents) {
        RegisterComponent(NativeAppFile(appFolder, component));
    }
}
