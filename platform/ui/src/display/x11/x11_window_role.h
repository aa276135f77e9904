// How a top-level window of the window system appears to an X window
// manager: a pure rule over its styles, tested as a table.
#pragma once

#include <cstdint>

namespace plat::ui::x11 {

enum class WindowType { Normal, Dialog, Utility };

struct WindowRole {
    // Placed and stacked by us alone, never managed (tool and no-activate
    // pop-ups: on-screen windows over a video, tips).
    bool overrideRedirect = false;
    // The window manager draws its frame and caption.
    bool decorated = false;
    WindowType type = WindowType::Normal;
    // Off the task bar: owned windows whose owner is on the screen, tool windows.
    bool skipTaskbar = false;
    // Takes the keyboard focus when activated.
    bool acceptsFocus = true;
    // The user cannot resize it (no sizing frame).
    bool fixedSize = true;
};

// `ownerShown`: the window has an owner that is itself an X window.
WindowRole RoleOf(uint32_t style, uint32_t exStyle, bool owned, bool ownerShown);

}  // namespace plat::ui::x11
