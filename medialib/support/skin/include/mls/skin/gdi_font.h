// SkinControl::CreateGdiFont: a GDI font made the way the skin makes its
// GDI+ fonts, for drawing code that selects fonts into DCs.
#pragma once

#include "mls/skin/window_names.h"
#include "platform/framework/fw_gdiplus.h"

namespace SkinControl {

// The GDI form of the GDI+ font of `family` (the generic sans-serif family
// when that is not installed) at `emSize` in `unit`; the caller owns it.
// Null when it cannot be made.
HFONT CreateGdiFont(LPCWSTR family, float emSize, int style, plat::fw::Gdiplus::Unit unit);

}  // namespace SkinControl
