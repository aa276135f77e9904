// The X11 display backend: every visible top-level window of this process
// is also an X window on an X server, drawn from the window's image in
// memory, and the server's keyboard, mouse and focus drive the window
// system. The display front (display.h) installs it by itself when DISPLAY
// is set; tests and benchmarks create one for a server of their own.
//
// What becomes what:
//  - undecorated pop-ups are managed windows without decoration (owned ones
//    as dialogs, off the task bar); tool and no-activate pop-ups are
//    override-redirect; captioned windows are managed windows with their
//    title (UTF-8 _NET_WM_NAME); top-most is _NET_WM_STATE_ABOVE;
//  - layered windows use a 32-bit ARGB visual with their per-pixel alpha;
//    their constant alpha is _NET_WM_WINDOW_OPACITY, and where no
//    compositor runs their shape follows the alpha;
//  - child windows stay inside their top-level window's image;
//  - Expose repaints from the stored image; images reach the server through
//    MIT-SHM where it is offered, else through PutImage;
//  - WM_DELETE_WINDOW becomes WM_CLOSE; keys become WM_KEYDOWN / WM_KEYUP /
//    WM_CHAR through the keyboard layout; mouse input, focus in and out,
//    capture (a pointer grab), hot keys (key grabs on the root window),
//    SetCursorPos (a pointer warp) and the show-cursor count (XFixes) go
//    both ways;
//  - the screen size is the RandR primary output's (else the X screen's),
//    and screen coordinates start at that output's corner.
// A server that goes away ends every message loop of the process that had
// windows on it (WM_QUIT) with an error line; the windows live on headless.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/display.h"

namespace plat::ui {

struct X11DisplayOptions {
    // X display name (":1"); empty: $DISPLAY.
    std::string display;
    // Present through MIT-SHM where the server offers it (VXT_X11_SHM=0
    // turns it off for the automatic backend).
    bool useSharedMemory = true;
};

// Connects to the server; nullptr with a reason in *error when it cannot.
std::unique_ptr<DisplayBackend> CreateX11DisplayBackend(const X11DisplayOptions& options,
                                                        std::string* error = nullptr);

}  // namespace plat::ui
