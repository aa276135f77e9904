// The mouse pointer as the player hides and shows it: the system's display
// count is kept between 0 (shown) and -1 (hidden), whatever the order of
// calls, so one show always undoes any number of hides.
#pragma once

#include "platform/ui/types.h"

void HidePlayerPointer();
void ShowPlayerPointer();
// A key press over the player: the pointer hides when `view` exists (the
// window is looked up only while the pointer is still shown).
void HidePlayerPointerForKey(plat::ui::Hwnd view);
