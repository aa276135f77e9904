/*
 * Holds the one module object of each loaded library and its load and unload steps. Load clears
 * the channel, loads the build's language file from the host folder, rebuilds the message table,
 * initialises the COM apartment, then registers the control host class and the view's window
 * classes; unload unregisters the view classes and then uninitialises the apartment.
 */
#include "deck_module.h"

#include "common/language_table.h"
#include "deck_flavour.h"
#include "host_folder.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/ui/window.h"
#include "player_view.h"

CDeckModule& CDeckModule::Get() {
    // A function-local static, so it is made on the first call and lives until the library goes.
    static CDeckModule module;
    return module;
}

void CDeckModule::SetChannel(std::string name) {
    std::lock_guard<std::mutex> lock(m_channelLock);
    m_channel = std::move(name);
}

// Returns a copy taken under the lock, so a caller on another thread never reads the string while
// SetChannel is moving into it.
std::string CDeckModule::Channel() const {
    std::lock_guard<std::mutex> lock(m_channelLock);
    return m_channel;
}

std::string DeckViewClassName() {
    return std::string(ThisDeck().name) + "View";
}

void DeckModuleLoad() {
    CDeckModule& module = CDeckModule::Get();
    module.SetChannel("");
    // The host folder is ANSI; the language table opens UTF-8 paths, so a
    // folder with Chinese characters still loads.
    CLanguageTable::GetInstance().Load(HostFileUtf8(ThisDeck().languageFile));
    module.messageTable.Rebuild();
    plat::com::CoInitialize();
    // The view class is built on the control host class, so that class is registered first.
    plat::com::RegisterControlHostClass();
    CTunedeckView::RegisterWindowClasses();
}

void DeckModuleUnload() {
    CTunedeckView::UnregisterWindowClasses();
    plat::com::CoUninitialize();
}
