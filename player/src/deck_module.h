// The module-wide state of one player library: one copy per loaded library
// (the shared code is linked into each build with hidden symbols), made
// when the library is loaded and kept until it is unloaded.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "callback_table.h"
#include "message_table.h"
#include "platform/ui/types.h"

class CTunedeckView;

class CDeckModule {
public:
    static CDeckModule& Get();

    PlayerCallBackTable callbacks;
    CPlayerMessageTable messageTable;

    // The view that Show is running, or null. Set and cleared on the show
    // thread and used only there; other threads may only test it for null.
    std::atomic<CTunedeckView*> currentView{nullptr};
    // The thread running Show (GetCurrentThreadId form), 0 when none.
    std::atomic<uint32_t> showThread{0};
    // 1 while Show runs; taken by an atomic exchange.
    std::atomic<int> busy{0};
    // The current view's window once it is made, published for the exports
    // called from other threads: they reach the view only through messages
    // to this window, never through a view that may be going.
    std::atomic<uint32_t> viewWindow{0};
    // Copied into the on-screen windows by the next Show.
    std::atomic<int> osdSwitch{1};
    // The value the system's pointer show call last returned (0 or -1).
    int pointerCount = 0;
    // Set by the control bar's first play-state change, never cleared: that
    // first change flips the bar's state whatever it is told.
    bool playStateSeen = false;

    void SetChannel(std::string name);
    std::string Channel() const;

private:
    CDeckModule() = default;
    mutable std::mutex m_channelLock;
    std::string m_channel;
};

// Load and unload of the library (the build's constructor and destructor
// call them on the loading thread).
void DeckModuleLoad();
void DeckModuleUnload();

// The view window class of this build ("<name>View"), built on the control
// host class.
std::string DeckViewClassName();
