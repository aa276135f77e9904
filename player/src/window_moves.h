// Moving the player's windows: never activating them, never changing their
// stacking, so the host keeps the keyboard.
#pragma once

#include "platform/ui/window.h"

void MoveNoActivate(plat::ui::Hwnd window, const plat::ui::Rect& rect);
