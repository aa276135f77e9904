// BMP files: the file header, a core (12-byte) or info (40+ byte) header,
// an optional colour table or bit-field masks, and rows padded to 4 bytes.
#include <algorithm>
#include <bit>
#include <vector>

#include "platform/ui/dib.h"
#include "platform/ui/pictures/decode.h"

namespace plat::ui {

// Decodes BMP bytes into a 32-bit ARGB bitmap. DecodeBmp checks the signature, header size and
// dimensions. It takes channel masks from the header, from the bytes after it, or from fixed
// defaults for uncompressed 16- and 32-bit data, and reads a palette for 1-, 4- and 8-bit images.
// Rows are then converted into a pixel buffer, flipped unless the height was negative, and written
// to a new Bitmap. A failure returns an Image with no bitmap: InvalidFormat for malformed input,
// TooLarge for size limits or a failed allocation.
struct ImageAccess {
    static Image Make(BitmapPtr bitmap, ImageStatus status);
};

namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

Image Fail(ImageStatus status) {
    return ImageAccess::Make(nullptr, status);
}

// A channel through its mask, scaled to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    // shift moves the mask's lowest set bit to bit 0, and max is the mask's value there. Example:
    // mask 0x7C00 gives shift 10 and max 31, so a field value of 31 scales to 31*255/31 = 255.
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return ((value & mask) >> shift) * 255 / max;
}

}  // namespace

Image DecodeBmp(std::span<const uint8_t> b) {
    constexpr uint32_t kRgb = 0;
    constexpr uint32_t kBitFields = 3;
    constexpr uint32_t kAlphaBitFields = 6;
    // 26 bytes cover the 14-byte file header and the smallest header, which is enough to read the
    // data offset and the header size.
    if (b.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M') {
        return Fail(ImageStatus::InvalidFormat);
    }
    if (b.size() > kMaxImageFileBytes) {
        return Fail(ImageStatus::TooLarge);
    }
    const uint32_t dataOffset = U32(b, 10);
    const uint32_t headerSize = U32(b, 14);
    // Only the 12-byte core header or info headers of 40 to 1024 bytes are accepted. The next
    // check requires the whole header to be present, so the fields read from it are in range.
    if (headerSize != 12 && (headerSize < 40 || headerSize > 1024)) {
        return Fail(ImageStatus::InvalidFormat);
    }
    if (b.size() - 14 < headerSize) {
        return Fail(ImageStatus::InvalidFormat);
    }
    int64_t width;
    int64_t height;
    uint32_t bits;
    uint32_t compression = kRgb;
    uint32_t colours = 0;
    size_t entryBytes = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (headerSize == 12) {
        width = U16(b, 18);
        height = U16(b, 20);
        bits = U16(b, 24);
        entryBytes = 3;
    } else {
        width = static_cast<int32_t>(U32(b, 18));
        height = static_cast<int32_t>(U32(b, 22));
        bits = U16(b, 28);
        compression = U32(b, 30);
        colours = U32(b, 46);
    }
    // Info headers hold signed sizes; a negative height marks rows stored top to bottom.
    const bool topDown = height < 0;
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0) {
        return Fail(ImageStatus::InvalidFormat);
    }
    // Sides and area are compared in 64 bits, so width*height cannot overflow before the limit
    // check.
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kMaxBitmapPixels) {
        return Fail(ImageStatus::TooLarge);
    }
    size_t tableAt = 14 + headerSize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (bits != 16 && bits != 32) {
            return Fail(ImageStatus::InvalidFormat);
        }
        const int count = compression == kAlphaBitFields ? 4 : 3;
        // Headers of 52 bytes or more carry the masks themselves from offset 40 on. The loop reads
        // only masks that lie inside the header, and the alpha mask at 52 needs a 56-byte header.
        if (headerSize >= 52) {
            // Masks inside a V2+ header.
            for (int i = 0; i < count && 40 + 4 * i + 4 <= static_cast<int>(headerSize); ++i) {
                masks[i] = U32(b, 14 + 40 + 4 * static_cast<size_t>(i));
            }
            if (headerSize >= 56) {
                masks[3] = U32(b, 14 + 52);
            }
        } else {
            // Otherwise 12 or 16 mask bytes follow the header, and the colour table position moves
            // past them.
            if (b.size() - tableAt < 4u * count) {
                return Fail(ImageStatus::InvalidFormat);
            }
            for (int i = 0; i < count; ++i) {
                masks[i] = U32(b, tableAt + 4 * static_cast<size_t>(i));
            }
            tableAt += 4u * count;
        }
    } else if (compression != kRgb) {
        return Fail(ImageStatus::InvalidFormat);  // run-length and embedded forms
    } else if (bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return Fail(ImageStatus::InvalidFormat);
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A zero colour count means the full 2^bits entries. Entries are stored blue, green, red,
        // using 4 bytes each, or 3 with the core header, and the table must fit in the bytes left.
        const uint32_t max = 1u << bits;
        const uint32_t count = colours == 0 ? max : colours;
        if (count > max || (b.size() - tableAt) / entryBytes < count) {
            return Fail(ImageStatus::InvalidFormat);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = tableAt + i * entryBytes;
            palette.push_back(0xFF000000u | (uint32_t{b[at + 2]} << 16) |
                              (uint32_t{b[at + 1]} << 8) | b[at]);
        }
        palette.resize(max, 0xFF000000u);  // indexes past the table: black
    }
    const uint64_t stride = DibStride(static_cast<int32_t>(width), static_cast<uint16_t>(bits));
    // Dividing instead of multiplying checks that height rows of stride bytes fit after dataOffset
    // without overflow.
    if (dataOffset > b.size() || (b.size() - dataOffset) / stride < static_cast<uint64_t>(height)) {
        return Fail(ImageStatus::InvalidFormat);
    }
    BitmapPtr bitmap = Bitmap::Create(static_cast<int>(width), static_cast<int>(height));
    if (!bitmap) {
        return Fail(ImageStatus::TooLarge);
    }
    const bool alpha = masks[3] != 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = b.data() + dataOffset + static_cast<size_t>(y) * stride;
        // Stored rows run bottom-up unless topDown, so file row 0 lands on the last output row.
        const int64_t outY = topDown ? y : height - 1 - y;
        uint32_t* out = pixels.data() + static_cast<size_t>(outY) * static_cast<size_t>(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    // Indexed pixels are packed from the high bit down. Example: 4 bits at x=1
                    // starts at bit 4, is shifted right by 8-4-4 = 0 and masked with 15. The
                    // palette holds 2^bits entries, so any index is in range.
                    const uint64_t bit = static_cast<uint64_t>(x) * bits;
                    const uint32_t index =
                        (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    argb = palette[index];
                    break;
                }
                case 24:
                    argb = 0xFF000000u | (uint32_t{row[3 * x + 2]} << 16) |
                           (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
                    break;
                default: {
                    const uint32_t v =
                        bits == 16 ? static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8))
                                   : U32(std::span<const uint8_t>(row, 4 * width),
                                         static_cast<size_t>(4 * x));
                    // Colour channels are scaled by alpha, so the stored pixel is premultiplied.
                    // With no alpha mask, alpha is 255 and colours are unchanged.
                    const uint32_t a = alpha ? Channel(v, masks[3]) : 255;
                    const uint32_t r = Channel(v, masks[0]) * a / 255;
                    const uint32_t g = Channel(v, masks[1]) * a / 255;
                    const uint32_t bl = Channel(v, masks[2]) * a / 255;
                    argb = (a << 24) | (r << 16) | (g << 8) | bl;
                    break;
                }
            }
            out[x] = argb;
        }
    }
    bitmap->WritePixels(pixels.data(), static_cast<size_t>(width) * 4);
    return ImageAccess::Make(std::move(bitmap), ImageStatus::Ok);
}

}  // namespace plat::ui
