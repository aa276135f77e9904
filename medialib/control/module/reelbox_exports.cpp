// The module's exports: class objects, the unload question, and
// self-registration with the player package's settings line.
#include <cstdio>

#include "mlc/reelbox_ids.h"
#include "mls/settings/profile_write.h"
#include "platform/codepage.h"
#include "platform/com/type_library.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "reelbox_module.h"

using namespace plat;

namespace {

// Stands for the module by the address of one of its own functions. ModulePathOfAddress and the
// type library calls use it to find the module's file.
const void* ThisModule() {
    return reinterpret_cast<const void*>(&EnsureReelboxStarted);
}

// "<class id>-<module path>", the line the player package reads to find
// the module; a failed write is not reported.
void WriteModuleInfoLine() {
    // The class id as wide text, so it can be joined with the wide module path.
    const WString clsid = Utf8ToUtf16(com::GuidToString(reelbox::kControlClsid));
    const WString path = ToWindowsPathW(ModulePathOfAddress(ThisModule()));
    const WString line = clsid + u"-" + path;
    WriteProfileString(reelbox::kModuleInfoSection, reelbox::kModuleInfoKey, line.c_str(),
                       reelbox::kModuleInfoFile);
}

}  // namespace

// Runs the start step before the class table is used, so the settings and skin are ready before
// any class object is handed out.
VXT_COM_EXPORT HResult DllGetClassObject(const com::Clsid& clsid, const com::Iid& iid,
                                         void** object) {
    EnsureReelboxStarted();
    return ReelboxServerModule().GetClassObject(clsid, iid, object);
}

// Asks only the server module and does not run the start step.
VXT_COM_EXPORT HResult DllCanUnloadNow() {
    return ReelboxServerModule().CanUnloadNow();
}

// The steps run in order and stop at the first failure. The info line is written without checking
// its result, then the type library is registered, then the classes. A type library failure
// returns before any class is registered.
VXT_COM_EXPORT HResult DllRegisterServer() {
    EnsureReelboxStarted();
    WriteModuleInfoLine();
    if (!Succeeded(com::RegisterTypeLibFromModule(ThisModule(), reelbox::kTypeLibResource))) {
        return SELFREG_E_TYPELIB;
    }
    if (!Succeeded(ReelboxServerModule().RegisterServer(ThisModule()))) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

VXT_COM_EXPORT HResult DllUnregisterServer() {
    EnsureReelboxStarted();
    // A type library that cannot be read from the module counts as a failure, and the classes then
    // stay registered.
    const auto info = com::LoadTypeLibInfo(ThisModule(), reelbox::kTypeLibResource);
    if (!info || !Succeeded(com::UnRegisterTypeLib(*info))) {
        return SELFREG_E_TYPELIB;
    }
    if (!Succeeded(ReelboxServerModule().UnregisterServer())) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}
