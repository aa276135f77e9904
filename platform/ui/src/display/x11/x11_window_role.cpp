// The X appearance of a window from its styles.
#include "x11_window_role.h"

#include "platform/ui/window.h"

namespace plat::ui::x11 {

WindowRole RoleOf(uint32_t style, uint32_t exStyle, bool owned, bool ownerShown) {
    WindowRole role;
    const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    const bool noActivate = (exStyle & WS_EX_NOACTIVATE) != 0;
    role.acceptsFocus = !noActivate;
    role.fixedSize = (style & WS_THICKFRAME) == 0;
    if (!captioned && (tool || noActivate)) {
        role.overrideRedirect = true;
        role.type = WindowType::Utility;
        role.skipTaskbar = true;
        return role;
    }
    role.decorated = captioned;
    role.type = tool ? WindowType::Utility : owned ? WindowType::Dialog : WindowType::Normal;
    // An owner that is not on the screen (a hidden or empty main window)
    // leaves its dialogs the only way to reach the program.
    role.skipTaskbar = tool || (owned && ownerShown && (exStyle & WS_EX_APPWINDOW) == 0);
    return role;
}

}  // namespace plat::ui::x11
