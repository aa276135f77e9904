// Decoders of the picture formats besides PNG (image.h): BMP files (our
// reader: 1, 4, 8, 16, 24 and 32 bits per pixel, bit fields, both row
// orders) and GIF files (the first frame, with its transparent index).
// Every size is checked against the input and the layer's bitmap limits;
// damaged input gives a status, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ui/image.h"

namespace plat::ui {

enum class PictureFormat { Unknown, Png, Bmp, Gif };
PictureFormat SniffPictureFormat(std::span<const uint8_t> bytes);

// A BMP file (with its 14-byte file header). 32-bit images without an alpha
// mask are opaque, as the original shows them.
Image DecodeBmp(std::span<const uint8_t> bytes);
// The first frame of a GIF on its logical screen (transparent elsewhere);
// pixels of the transparent index are transparent.
Image DecodeGif(std::span<const uint8_t> bytes);
// PNG, BMP or GIF by their signatures.
Image DecodePicture(std::span<const uint8_t> bytes);

}  // namespace plat::ui
