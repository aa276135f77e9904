// A window shape from a picture: every pixel that is not the key colour
// belongs to the region (the upload error tip's balloon outline).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/gdi/dib_bits.h"

// The runs of non-key pixels of a device-independent bitmap, one rectangle
// (start, row, end, row + 1) per run, rows from the top, each from the
// left. `info` holds the header and, for 8 bits, the 256-entry colour
// table; `bits` the rows padded to 4 bytes (bottom-up for a positive
// height). Pixels compare by depth: 8 bits by their table entry as
// 0x00RRGGBB, 16 bits as 5-6-5, 24 bits as 0xRRGGBB, 32 bits whole as
// 0x00RRGGBB. Other depths, or too few bytes, give no runs.
std::vector<plat::ui::Rect> NonKeyRuns(const plat::ui::BITMAPINFO& info, const uint8_t* bits,
                                       size_t size, plat::ui::ColorRef key);

// The region of `bitmap`'s non-key pixels, read at the bitmap's own depth;
// null when the bitmap cannot be read.
plat::ui::HRGN CreateRegionFromBitmap(plat::ui::HBITMAP bitmap, plat::ui::ColorRef key);
