// Raster operations between DCs, pixel by pixel: SRCINVERT, SRCAND,
// SRCPAINT (and SRCCOPY where a monochrome bitmap takes part), with the
// colour / monochrome conversions:
//   colour -> mono: a source pixel of the source DC's background colour
//                   becomes white (1), every other pixel black (0);
//   mono -> colour: black (0) becomes the destination DC's text colour,
//                   white (1) its background colour.
// The operations work on the colour channels; results are opaque, as GDI
// colours are (alpha 0 in a DIB section, as GDI leaves it there).
#include "gdi/raster.h"

#include <algorithm>
#include <vector>

#include "gdi_internal.h"
#include "platform/ui/gdi/handles.h"

namespace plat::ui::detail {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Argb(ColorRef c) {
    return kOpaque | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A monochrome bitmap's pixel as a bit: white where it is light.
bool MonoBit(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

uint32_t Apply(uint32_t rop, uint32_t d, uint32_t s) {
    switch (rop) {
        case SRCINVERT:
            return kOpaque | ((d ^ s) & 0xFFFFFF);
        case SRCAND:
            return kOpaque | ((d & s) & 0xFFFFFF);
        case SRCPAINT:
            return kOpaque | ((d | s) & 0xFFFFFF);
        default:  // SRCCOPY
            return s;
    }
}

}  // namespace

bool NeedsRaster(const Dc& dst, const Dc& src, uint32_t rop) {
    if (rop == SRCINVERT || rop == SRCAND || rop == SRCPAINT) {
        return true;
    }
    if (rop != SRCCOPY || dst.state() == nullptr || src.state() == nullptr) {
        return false;
    }
    return BitsPixelOf(dst.target().get()) == 1 || BitsPixelOf(SourceBitmap(src).get()) == 1;
}

bool RasterBlt(Dc& dst, const Rect& dstRect, const Dc& src, Point srcOrigin, uint32_t rop) {
    Dc::State* ds = dst.state();
    Dc::State* ss = src.state();
    if (ds == nullptr || ss == nullptr || !ds->target || ds->kind == DcKind::Screen) {
        return false;
    }
    BitmapPtr source = SourceBitmap(src);
    if (!source) {
        return false;
    }
    BitmapPtr target = ds->target;
    const bool monoDst = BitsPixelOf(target.get()) == 1;
    const bool monoSrc = BitsPixelOf(source.get()) == 1;
    const bool alphaZero = GdiLeavesAlphaZero(*target);
    // Read the source first (it may be the target).
    const std::vector<uint32_t> sp = source->CopyPixels();
    const int sw = source->Width();
    const int sh = source->Height();
    const Point so = SourceOrigin(src);
    const uint32_t srcBk = ss->bkColor & 0xFFFFFF;
    const uint32_t dstText = Argb(ds->textColor);
    const uint32_t dstBk = Argb(ds->bkColor);

    // Device rectangles to touch: the destination within its bitmap and clip.
    const Rect device = Intersect(OffsetRect(dstRect, ds->origin.x, ds->origin.y),
                                  Rect{0, 0, target->Width(), target->Height()});
    std::vector<Rect> parts;
    if (ds->clip) {
        for (const Rect& r : ds->clip->Rects()) {
            const Rect part = Intersect(r, device);
            if (!part.IsEmpty()) {
                parts.push_back(part);
            }
        }
    } else if (!device.IsEmpty()) {
        parts.push_back(device);
    }
    const int dx0 = dstRect.left + ds->origin.x;
    const int dy0 = dstRect.top + ds->origin.y;
    std::lock_guard<std::mutex> lock(MutexOf(*target));
    cairo_surface_t* surface = SurfaceOf(*target);
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (const Rect& part : parts) {
        for (int y = part.top; y < part.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            const int sy = srcOrigin.y + so.y + (y - dy0);
            for (int x = part.left; x < part.right; ++x) {
                const int sx = srcOrigin.x + so.x + (x - dx0);
                uint32_t s = (sx >= 0 && sy >= 0 && sx < sw && sy < sh)
                                 ? sp[static_cast<size_t>(sy) * static_cast<size_t>(sw) +
                                      static_cast<size_t>(sx)]
                                 : 0;
                if (monoDst && !monoSrc) {
                    const ColorRef c = Rgb(static_cast<uint8_t>(s >> 16),
                                           static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s));
                    s = c == srcBk ? 0xFFFFFFFFu : kOpaque;
                } else if (monoSrc && !monoDst) {
                    s = MonoBit(s) ? dstBk : dstText;
                } else if (monoSrc) {
                    s = MonoBit(s) ? 0xFFFFFFFFu : kOpaque;
                }
                uint32_t out = Apply(rop, row[x], s);
                if (monoDst) {
                    out = MonoBit(out) ? 0xFFFFFFFFu : kOpaque;
                } else if (alphaZero) {
                    out &= 0xFFFFFFu;
                }
                row[x] = out;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    return true;
}

}  // namespace plat::ui::detail
