#include "mlsv/bus/message_bus_lib.h"

#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/registry.h"

IMessageBus* theMessageBus = nullptr;

namespace {

constexpr uint32_t kPathValueBytes = 260;

// The registry's path, when it is there and usable.
bool ReadRegisteredPath(std::u16string* path) {
    plat::HKey key;
    if (plat::RegOpenKeyExW(plat::HKEY_CLASSES_ROOT, u"deroz", plat::KEY_QUERY_VALUE, &key) !=
        plat::ERROR_SUCCESS) {
        return false;
    }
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
    while (length < size / 2 && buffer[length] != 0) {
        ++length;
    }
    path->assign(buffer, length);
    return true;
}

}  // namespace

std::u16string CMessageBusLib::FindLibraryPath() {
    std::u16string path;
    if (ReadRegisteredPath(&path)) {
        return path;
    }
    path = plat::GetModuleFileNameW();
    const size_t slash = path.find_last_of(u'\\');
    path.resize(slash == std::u16string::npos ? 0 : slash);
    return path + u"\\deroz.dll";
}

CMessageBusLib::CMessageBusLib() {
    m_library = plat::LoadLibrary(plat::Utf16ToAnsi(FindLibraryPath()));
    if (m_library == nullptr) {
        return;
    }
    auto getObject =
        reinterpret_cast<DllGetOrvObjectFunc>(plat::GetProcAddress(m_library, BUS_EXPORT_NAME));
    if (getObject == nullptr) {
        return;
    }
    void* bus = nullptr;
    getObject(BUS_OBJECT_MESSAGE_BUS, &bus);
    theMessageBus = static_cast<IMessageBus*>(bus);
}

CMessageBusLib::~CMessageBusLib() {
    theMessageBus = nullptr;
    if (m_library != nullptr) {
        plat::FreeLibrary(m_library);
        m_library = nullptr;
    }
}
