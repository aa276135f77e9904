// Pixel-wise raster operations and colour / monochrome conversion for the
// blits (internal).
#pragma once

#include "platform/ui/gdi.h"

namespace plat::ui::detail {

// Whether a blit with `rop` between these DCs goes through RasterBlt.
bool NeedsRaster(const Dc& dst, const Dc& src, uint32_t rop);
bool RasterBlt(Dc& dst, const Rect& dstRect, const Dc& src, Point srcOrigin, uint32_t rop);

}  // namespace plat::ui::detail
