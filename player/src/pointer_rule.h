// The mouse pointer as the player hides and shows it: the system's display
// count is kept between 0 (shown) and -1 (hidden), whatever the order of
// calls, so one show always undoes any number of hides.
#pragma once

void HidePlayerPointer();
void ShowPlayerPointer();
