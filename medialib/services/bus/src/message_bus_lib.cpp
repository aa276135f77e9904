/*
 * Loads the bus library at the path found for "deroz", asks its export for the message-bus object
 * and publishes it in theMessageBus. Destruction clears the global before unloading the library.
 */
#include "mlsv/bus/message_bus_lib.h"

#include "mlsv/bus/package_library.h"
#include "platform/codepage.h"
#include "platform/paths.h"

IMessageBus* theMessageBus = nullptr;

std::u16string CMessageBusLib::FindLibraryPath() {
    return FindPackageLibraryPath(u"deroz", u"\\deroz.dll");
}

CMessageBusLib::CMessageBusLib() {
    m_library = plat::LoadLibrary(plat::ToNarrowPath(plat::Utf16ToUtf8(FindLibraryPath())));
    if (m_library == nullptr) {
        return;
    }
    auto getObject =
        reinterpret_cast<DllGetOrvObjectFunc>(plat::GetProcAddress(m_library, BUS_EXPORT_NAME));
    if (getObject == nullptr) {
        return;
    }
    void* bus = nullptr;
    // theMessageBus takes whatever the call left in bus, which is null when the call set nothing.
    getObject(BUS_OBJECT_MESSAGE_BUS, &bus);
    theMessageBus = static_cast<IMessageBus*>(bus);
}

CMessageBusLib::~CMessageBusLib() {
    // The global is cleared before FreeLibrary, so no later user picks up an object whose code has
    // been unloaded.
    theMessageBus = nullptr;
    if (m_library != nullptr) {
        plat::FreeLibrary(m_library);
        m_library = nullptr;
    }
}
