/*
 * Moves and resizes a window to a rectangle, keeping its activation and its place in the stacking
 * order.
 */
#include "window_moves.h"

namespace ui = plat::ui;

void MoveNoActivate(ui::Hwnd window, const ui::Rect& rect) {
    ui::WindowPos pos;
    pos.x = rect.left;
    pos.y = rect.top;
    pos.cx = rect.Width();
    pos.cy = rect.Height();
    pos.flags = ui::SWP_NOZORDER | ui::SWP_NOACTIVATE;
    ui::SetWindowPos(window, pos);
}
