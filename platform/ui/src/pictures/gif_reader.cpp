// GIF files through giflib: records are read up to the first image only, so
// an animation costs no more than its first frame.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "platform/ui/pictures/decode.h"

namespace plat::ui {

// Decodes the first image of a GIF with giflib, reading from an in-memory span through a callback,
// into a bitmap the size of the logical screen. DecodeGif walks the records in order and remembers
// the transparent index from the latest graphics control extension. It stops at the first image
// descriptor and places that frame's rows, reordered when interlaced, at the frame's offset on a
// canvas that starts fully transparent. SniffPictureFormat checks the leading bytes, and
// DecodePicture sends each format to its decoder. Errors return an Image with no bitmap and a
// status.
struct ImageAccess {
    static Image Make(BitmapPtr bitmap, ImageStatus status);
};

namespace {

struct Source {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// giflib read callback. It copies at most the bytes left after the cursor and advances it, so a
// truncated file gives a short read instead of reading past the span.
int ReadInput(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    if (length <= 0) {
        return 0;
    }
    const size_t n = std::min(static_cast<size_t>(length), s->bytes.size() - s->at);
    std::memcpy(out, s->bytes.data() + s->at, n);
    s->at += n;
    return static_cast<int>(n);
}

// Closes the giflib handle on every return path from DecodeGif, including failures after DGifOpen.
struct Closer {
    GifFileType* gif = nullptr;
    ~Closer() {
        if (gif != nullptr) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
};

Image Fail(ImageStatus status) {
    return ImageAccess::Make(nullptr, status);
}

}  // namespace

Image DecodeGif(std::span<const uint8_t> bytes) {
    // 13 bytes hold the signature, version and logical screen descriptor.
    if (bytes.size() < 13 || std::memcmp(bytes.data(), "GIF", 3) != 0) {
        return Fail(ImageStatus::InvalidFormat);
    }
    if (bytes.size() > kMaxImageFileBytes) {
        return Fail(ImageStatus::TooLarge);
    }
    Source source{bytes};
    int error = 0;
    Closer c;
    c.gif = DGifOpen(&source, ReadInput, &error);
    if (c.gif == nullptr) {
        return Fail(ImageStatus::InvalidFormat);
    }
    GifFileType* gif = c.gif;
    const int64_t sw = gif->SWidth;
    const int64_t sh = gif->SHeight;
    if (sw <= 0 || sh <= 0) {
        return Fail(ImageStatus::InvalidFormat);
    }
    if (sw > kMaxBitmapSide || sh > kMaxBitmapSide || sw * sh > kMaxBitmapPixels) {
        return Fail(ImageStatus::TooLarge);
    }
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return Fail(ImageStatus::InvalidFormat);
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return Fail(ImageStatus::InvalidFormat);  // no image at all
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                return Fail(ImageStatus::InvalidFormat);
            }
            while (block != nullptr) {
                // A graphics control block needs at least 4 data bytes; its transparent index
                // applies to the image that follows. Other extensions are skipped block by block.
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
                    GraphicsControlBlock gcb;
                    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                        transparent = gcb.TransparentColor;
                    }
                }
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    return Fail(ImageStatus::InvalidFormat);
                }
            }
            continue;
        }
        // Record types other than extensions and images are skipped.
        if (record != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            return Fail(ImageStatus::InvalidFormat);
        }
        const GifImageDesc& d = gif->Image;
        // The frame's local colour map takes precedence over the global one. With neither, there
        // is nothing to colour pixels with, so decoding fails.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        const int64_t w = d.Width;
        const int64_t h = d.Height;
        if (map == nullptr || w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
            w * h > kMaxBitmapPixels) {
            return Fail(ImageStatus::InvalidFormat);
        }
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        // The canvas is zero, that is fully transparent, wherever the frame does not cover it or
        // its pixels are transparent.
        std::vector<uint32_t> pixels(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
        // Interlaced rows come in four passes.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        std::vector<int> order;
        // Interlaced rows arrive in four passes. For example, h = 5 gives the order 0, 4, 2, 1, 3,
        // so each decoded line goes to its own row.
        if (d.Interlace) {
            for (int pass = 0; pass < 4; ++pass) {
                for (int64_t y = kStart[pass]; y < h; y += kStep[pass]) {
                    order.push_back(static_cast<int>(y));
                }
            }
        } else {
            for (int64_t y = 0; y < h; ++y) {
                order.push_back(static_cast<int>(y));
            }
        }
        for (int y : order) {
            // Every line is decoded even when it falls off the canvas, so giflib's position stays
            // in step with the row order.
            if (DGifGetLine(gif, line.data(), static_cast<int>(w)) == GIF_ERROR) {
                return Fail(ImageStatus::InvalidFormat);
            }
            const int64_t sy = d.Top + y;
            if (sy < 0 || sy >= sh) {
                continue;
            }
            for (int64_t x = 0; x < w; ++x) {
                const int64_t sx = d.Left + x;
                const int index = line[static_cast<size_t>(x)];
                // Pixels that are off the canvas, transparent, or have an index past the colour
                // map are left as they were.
                if (sx < 0 || sx >= sw || index == transparent || index >= map->ColorCount) {
                    continue;
                }
                const GifColorType& col = map->Colors[index];
                pixels[static_cast<size_t>(sy * sw + sx)] =
                    0xFF000000u | (uint32_t{col.Red} << 16) | (uint32_t{col.Green} << 8) | col.Blue;
            }
        }
        BitmapPtr bitmap = Bitmap::Create(static_cast<int>(sw), static_cast<int>(sh));
        if (!bitmap) {
            return Fail(ImageStatus::TooLarge);
        }
        bitmap->WritePixels(pixels.data(), static_cast<size_t>(sw) * 4);
        return ImageAccess::Make(std::move(bitmap), ImageStatus::Ok);
    }
}

PictureFormat SniffPictureFormat(std::span<const uint8_t> b) {
    // PNG needs its 0x89 'PNG' start, BMP needs 'BM' and GIF needs 'GIF8'. PNG bytes go to
    // Image::FromMemory; anything else is InvalidFormat.
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        return PictureFormat::Png;
    }
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        return PictureFormat::Bmp;
    }
    if (b.size() >= 6 && std::memcmp(b.data(), "GIF8", 4) == 0) {
        return PictureFormat::Gif;
    }
    return PictureFormat::Unknown;
}

Image DecodePicture(std::span<const uint8_t> bytes) {
    switch (SniffPictureFormat(bytes)) {
        case PictureFormat::Png:
            return Image::FromMemory(bytes.data(), bytes.size());
        case PictureFormat::Bmp:
            return DecodeBmp(bytes);
        case PictureFormat::Gif:
            return DecodeGif(bytes);
        default:
            return ImageAccess::Make(nullptr, ImageStatus::InvalidFormat);
    }
}

}  // namespace plat::ui
