// The binding of the player package's message-bus library (deroz.dll).
//
// The control's module holds one CMessageBusLib, made when the module loads
// and destroyed when it unloads; `theMessageBus` is the bus it bound, or
// NULL, in which case every use of the bus is skipped. The pointer is set
// and cleared only by that object, before and after the threads that use
// it run.
#pragma once

#include <string>

#include "mlsv/bus/message_bus.h"
#include "platform/library.h"
#include "platform/win_types.h"

extern IMessageBus* theMessageBus;

class CMessageBusLib {
public:
    // Loads the library found by FindLibraryPath, calls its DllGetOrvObject
    // with 1 and the address of `theMessageBus` (its result is not looked
    // at). Any step that fails leaves `theMessageBus` NULL.
    CMessageBusLib();
    // Clears `theMessageBus` and frees the library, with no call on the bus.
    ~CMessageBusLib();
    CMessageBusLib(const CMessageBusLib&) = delete;
    CMessageBusLib& operator=(const CMessageBusLib&) = delete;

    // The default value of HKEY_CLASSES_ROOT\deroz when it is REG_SZ or
    // REG_EXPAND_SZ (taken unexpanded) and fits in 260 bytes; otherwise the
    // host executable's folder followed by "\deroz.dll".
    static std::u16string FindLibraryPath();

    BOOL IsLoaded() const { return m_library != nullptr; }

private:
    plat::LibraryHandle m_library = nullptr;
};
