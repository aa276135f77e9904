// Shapes and text for skins painted from code with cairo: colours given as
// 0xAARRGGBB, rounded rectangles, top-to-bottom gradients and a line of bold
// text centred in a box.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>

namespace cairo_shapes {

// Unpacks 0xAARRGGBB into cairo's 0..1 channels, with the top byte passed last as alpha; for
// example 0xF22B3038 gives red 0x2B/255 ≈ 0.17 and alpha 0xF2/255 ≈ 0.95.
inline void SetColour(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

// cairo_arc draws a straight line from the current point to the start of each arc, so the four
// corner arcs, taken clockwise from the top-right, also give the four straight edges.
// cairo_new_sub_path stops the first arc from being joined to an earlier point.
inline void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The gradient runs from y=0 to y=height in user space, not from the top of the shape, so callers
// pass the height of a shape that starts near y=0. The context keeps its own reference to the
// source, so releasing ours at the end does not drop the pattern.
inline void VerticalGradient(cairo_t* cr, int height, uint32_t top, uint32_t bottom) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgba(gradient, at, ((c >> 16) & 0xFF) / 255.0,
                                          ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                          ((c >> 24) & 0xFF) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_set_source(cr, gradient);
    cairo_pattern_destroy(gradient);
}

// Measures the laid-out text in pixels and moves to its top-left corner so the text box is
// centred. For example, w 130 and tw 30 start the text at x+50. The font size is absolute pixels
// scaled by PANGO_SCALE.
inline void CentredText(cairo_t* cr, const char* text, double x, double y, double w, double h,
                        int pixelSize, uint32_t colour) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans Bold");
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text, -1);
    int tw = 0;
    int th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    SetColour(cr, colour);
    cairo_move_to(cr, x + (w - tw) / 2.0, y + (h - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

}  // namespace cairo_shapes
