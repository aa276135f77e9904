// Test equipment: the dragging side of the XDND protocol, as a desktop file
// manager drags files onto another program's window. It talks to the
// target window directly (no pointer moves), on a connection of its own.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace ui_test {

struct DragResult {
    bool accepted = false;          // the target's status for the position
    bool listAskedFor = false;      // the target asked for the file list
    bool finished = false;          // the target said it is done
    bool finishedAccepted = false;  // ... and took the files
};

// Drags a text/uri-list (`uriList`, lines ending in CR LF) onto `target`
// at root point (x, y) and drops it there; waits up to two seconds for
// each answer.
DragResult DragUriList(const std::string& display, xcb_window_t target, int x, int y,
                       const std::string& uriList);

}  // namespace ui_test
