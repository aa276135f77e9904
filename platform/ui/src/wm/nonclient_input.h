// The default procedure's handling of the non-client area and of the
// cursor and wheel requests (wm/nonclient_input.cpp).
#pragma once

#include "platform/ui/types.h"

namespace plat::ui::detail {

// WM_NCHITTEST: the part of the window under a screen point.
LResult NonClientHitTest(Hwnd hwnd, Point screen);
// WM_NCLBUTTONDOWN: caption drag, close box, scroll bar tracking (each a
// loop of its own until the button is released).
LResult NonClientButtonDown(Hwnd hwnd, WParam hit, Point screen);
// WM_SETCURSOR: the parent decides first; else the arrow.
LResult DefaultSetCursor(Hwnd hwnd, WParam wParam, LParam lParam);
// WM_MOUSEWHEEL: a child passes it to its parent.
LResult DefaultMouseWheel(Hwnd hwnd, WParam wParam, LParam lParam);

}  // namespace plat::ui::detail
