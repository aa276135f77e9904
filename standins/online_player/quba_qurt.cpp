// The online-TV control's companion library, as the Castdeck build sees it:
// its registration writes the AppID key under the classes root that tells
// the player the control's package is installed. Test equipment.
//
// Each registration is logged to VXT_QURT_LOG as "registered <path>".
#include "call_log.h"
#include "platform/com/server.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "player/qurt_control.h"

VXT_COM_EXPORT plat::HResult DllRegisterServer() {
    plat::HKey key{};
    if (plat::RegCreateKeyExA(plat::HKEY_CLASSES_ROOT, qurt::kAppIdKey, plat::KEY_WRITE, &key) !=
        0) {
        return plat::SELFREG_E_CLASS;
    }
    plat::RegCloseKey(key);
    standin::LogLine("VXT_QURT_LOG",
                     "registered " + plat::ModulePathOfAddress(
                                         reinterpret_cast<const void*>(&DllRegisterServer)));
    return plat::S_OK;
}
