// Setting the library up: string table, skin folder and the main window.
#pragma once

#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace osd {

struct InitOptions {
    const char* stringsPath = nullptr;
    const char* resourceFolder = nullptr;
    const char* windowName = nullptr;
    const char* defaultWindowName = nullptr;
    plat::ui::WindowProc mainWindowProc = nullptr;  // nullptr: the default procedure
};

// 0 when the main window exists; -1 on a second call or when the main window
// could not be made.
int InitDialogs(const InitOptions& options);

// Where the main window goes on a screen of `screen` size: a 595 x 295
// design area scaled to the screen and centred.
plat::ui::Point MainWindowPosition(plat::ui::Size screen);

}  // namespace osd
