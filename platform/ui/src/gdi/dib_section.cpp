/*
 * Creates a 32-bit bitmap whose pixel memory callers may write directly, as with a DIB section.
 * DibPixelsWritten marks the surface dirty under the bitmap's lock so that cairo picks up such
 * writes.
 */
#include "platform/ui/dib_section.h"

#include <cairo.h>

#include "gdi_internal.h"

namespace plat::ui {

BitmapPtr CreateDibSection32(int width, int height, uint32_t** bits) {
    // *bits is cleared first so that every failure leaves it null.
    if (bits != nullptr) {
        *bits = nullptr;
    }
    BitmapPtr bitmap = Bitmap::Create(width, height);
    if (!bitmap) {
        return nullptr;
    }
    bitmap->impl().dibSection = true;
    cairo_surface_t* surface = bitmap->impl().surface;
    cairo_surface_flush(surface);
    // ARGB32 rows are exactly width x 4 bytes, so the memory is the DIB's.
    if (cairo_image_surface_get_stride(surface) != width * 4) {
        return nullptr;
    }
    if (bits != nullptr) {
        *bits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    }
    cairo_surface_mark_dirty(surface);
    return bitmap;
}

void DibPixelsWritten(Bitmap& bitmap) {
    std::lock_guard<std::mutex> lock(bitmap.impl().mutex);
    cairo_surface_mark_dirty(bitmap.impl().surface);
}

}  // namespace plat::ui
