// Device-independent pixel rows: a bitmap's pixels in the layout BMP files
// and the original platform's DIB calls use, for writers of such files.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/gdi.h"

namespace plat::ui {

// Bytes of one row at `bitCount` bits per pixel, padded to a multiple of 4.
uint32_t DibStride(int32_t width, uint16_t bitCount);

// The bitmap's pixels as rows, the bottom row first, each padded with zero
// bytes to DibStride(): 24 bits as blue, green, red; 32 bits as blue, green,
// red, alpha (premultiplied, as the bitmap holds them). A pixel that is not
// opaque gives what it shows over black. Depths of 8 bits or fewer need a
// colour table, which the layer does not keep, and 16 bits a mask: nullopt
// for every depth but 24 and 32.
std::optional<std::vector<uint8_t>> GetDibRows(const Bitmap& bitmap, uint16_t bitCount);

}  // namespace plat::ui
