// The module object and process-wide objects of Reelbox.OCX, and the
// server module that counts its live controls.
#pragma once

#include "platform/com/server.h"
#include "platform/framework/fw_ole_control.h"

class CReelboxApp : public plat::fw::COleControlModule {
public:
    // Fills the settings and loads the skin and the media format runtime.
    BOOL InitInstance() override;
    // Frees what InitInstance loaded.
    int ExitInstance() override;
};

// The module's class table: the control and its property page.
plat::com::ServerModule& ReelboxServerModule();

// Runs the module's start step once, before the first thing an export
// does (the libraries' own objects exist by then).
void EnsureReelboxStarted();
