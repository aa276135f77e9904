// The skin as the kit's windows use it, in one place: fonts and the
// painting both bars share.
#pragma once

#include "platform/framework/fw_dc.h"
#include "platform/framework/fw_geometry.h"

// theSkin's normal font, or null while it has none.
plat::fw::HFONT KitNormalFont();
// theSkin's header font, or null while it has none.
plat::fw::HFONT KitHeaderFont();
// The bars' background: the list's background colour with a one-pixel
// line of the thin-border colour along the top.
void PaintBarBackground(plat::fw::CDC* dc, const plat::fw::CRect& client);
