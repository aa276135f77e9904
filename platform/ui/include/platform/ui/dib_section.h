// DIB sections: bitmaps whose pixels the caller reaches through a pointer,
// for code that works on whole images (alpha passes, run scans) instead of
// one GetPixel call per pixel.
#pragma once

#include <cstdint>

#include "platform/ui/gdi.h"

namespace plat::ui {

// A 32-bit top-down DIB section of `width` x `height`: rows of `width`
// pixels, 4 bytes each (blue, green, red, alpha in memory; 0xAARRGGBB as a
// uint32_t), the top row first, all zero at the start. `*bits` points at
// the first pixel and stays valid while the bitmap lives; select the bitmap
// into a memory DC to draw with GDI. The pointer sees what drawing did at
// once; after writing through the pointer, call DibPixelsWritten before
// drawing into the bitmap again (the drawing engine keeps state about the
// pixels, such as "all clear"). The layer treats the values as
// premultiplied. As on Windows, GDI drawing (fills, frames, lines, text,
// SetPixel, raster operations) leaves alpha 0 on every pixel it touches;
// blits into it copy the source's pixels, and AlphaBlend and FillRectAlpha
// write alpha. Blitting it into any other bitmap takes its pixels as opaque
// colour (the alpha byte is read only by alpha blending and layered
// windows). nullptr (and *bits nullptr) over the size limits.
BitmapPtr CreateDibSection32(int width, int height, uint32_t** bits);
void DibPixelsWritten(Bitmap& bitmap);

}  // namespace plat::ui
