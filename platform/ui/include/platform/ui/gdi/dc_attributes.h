// Reading a DC's text attributes back, and measuring UTF-16 text.
#pragma once

#include "platform/codepage.h"
#include "platform/ui/gdi.h"

namespace plat::ui {

ColorRef GetTextColor(const Dc& dc);
ColorRef GetBkColor(const Dc& dc);
int GetBkMode(const Dc& dc);
bool GetTextExtentPointW(const Dc& dc, WStringView text, Size* size);

}  // namespace plat::ui
