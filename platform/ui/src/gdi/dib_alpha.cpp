// GDI drawing into a DIB section. The caller reads a DIB section's memory in
// the Windows form, where GDI drawing leaves the alpha byte 0 (only alpha-
// aware calls write it); code that cuts a window shape or finds drawn pixels
// by alpha relies on that. The drawing engine would store every painted
// pixel as opaque, so a drawing goes into a layer first and is then put onto
// the bitmap by hand.
#include <algorithm>
#include <cstdint>

#include "gdi_internal.h"

namespace plat::ui::detail {

namespace {

// x / 255, rounded, for x up to 255 * 255.
uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The layer's premultiplied pixel over the bitmap's colour; alpha 0.
uint32_t Merge(uint32_t drawn, uint32_t old) {
    const uint32_t keep = 255 - (drawn >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = ((drawn >> shift) & 0xFF) + Div255(((old >> shift) & 0xFF) * keep);
        out |= std::min<uint32_t>(channel, 255) << shift;
    }
    return out;
}

}  // namespace

bool GdiLeavesAlphaZero(const Bitmap& bitmap) {
    return bitmap.impl().dibSection;
}

void BeginGdiLayer(cairo_t* cr) {
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
}

void MergeGdiLayer(cairo_t* cr, Bitmap& target) {
    cairo_pattern_t* pattern = cairo_pop_group(cr);
    cairo_surface_t* layer = nullptr;
    if (cairo_pattern_get_surface(pattern, &layer) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(layer) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(layer) != CAIRO_FORMAT_ARGB32) {
        cairo_pattern_destroy(pattern);
        return;
    }
    cairo_surface_flush(layer);
    // The layer covers the clip's extents; its device offset places it.
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(layer, &offsetX, &offsetY);
    const int left = -static_cast<int>(offsetX);
    const int top = -static_cast<int>(offsetY);
    const int layerWidth = cairo_image_surface_get_width(layer);
    const int layerHeight = cairo_image_surface_get_height(layer);
    const int layerStride = cairo_image_surface_get_stride(layer);
    const uint8_t* layerData = cairo_image_surface_get_data(layer);

    cairo_surface_t* surface = SurfaceOf(target);
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int x0 = std::max(0, left);
    const int x1 = std::min(width, left + layerWidth);
    for (int y = std::max(0, top); y < std::min(height, top + layerHeight); ++y) {
        const auto* drawnRow = reinterpret_cast<const uint32_t*>(
            layerData + static_cast<ptrdiff_t>(y - top) * layerStride);
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = x0; x < x1; ++x) {
            const uint32_t drawn = drawnRow[x - left];
            if ((drawn >> 24) != 0) {
                row[x] = Merge(drawn, row[x]);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_pattern_destroy(pattern);
}

}  // namespace plat::ui::detail
