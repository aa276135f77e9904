// Text with pango: grey anti-aliasing without hinting at 96 DPI, so the
// pixels do not depend on the machine's settings.
#include "text.h"

#include <pango/pangocairo.h>

#include <climits>

#include "fonts.h"
#include "platform/codepage.h"

namespace plat::ui::detail {
namespace {

// One pango context per thread (pango's font maps are per thread).
struct ThreadContext {
    // Created on a thread's first layout. scratch is a 1-by-1 surface used only to measure when
    // the caller passes no cairo context.
    PangoContext* context = nullptr;
    cairo_surface_t* scratch = nullptr;
    ~ThreadContext() {
        if (context != nullptr) {
            g_object_unref(context);
        }
        if (scratch != nullptr) {
            cairo_surface_destroy(scratch);
        }
    }
};

// The first call on a thread sets the context to 96 DPI with a left-to-right base direction. The
// thread_local destructor frees both objects when the thread ends.
ThreadContext& Thread() {
    thread_local ThreadContext t;
    if (t.context == nullptr) {
        t.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(t.context, 96.0);
        pango_context_set_base_dir(t.context, PANGO_DIRECTION_LTR);
        t.scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    }
    return t;
}

// Counts UTF-16 units, not bytes: "é" is 2 bytes but 1 unit, and a character outside the BMP is 4
// bytes but 2 units.
int Utf16Units(const std::string& utf8) {
    return static_cast<int>(Utf8ToUtf16(utf8).size());
}

}  // namespace

TextResult LayoutText(cairo_t* cr, const TextSpec& s, const Color* color) {
    TextResult result;
    // Returns an all-zero result without touching cr.
    if (s.utf8.empty() || s.family.empty() || s.pixelSize <= 0) {
        return result;
    }
    ThreadContext& t = Thread();
    cairo_t* scratch = nullptr;
    // Measuring only: because scratch is set, the drawing block further down is skipped even when
    // a colour is given.
    if (cr == nullptr) {
        scratch = cairo_create(t.scratch);
        cr = scratch;
    }
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     s.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // The context is shared by every layout on this thread, so its font options are set again on
    // each call.
    pango_cairo_update_context(cr, t.context);
    pango_cairo_context_set_font_options(t.context, options);
    cairo_font_options_destroy(options);

    PangoLayout* layout = pango_layout_new(t.context);
    // Paragraphs read left to right whatever their first strong character,
    // so a right-to-left name keeps the alignment asked for (as DrawText
    // without DT_RTLREADING); its own runs are still ordered right to left.
    pango_layout_set_auto_dir(layout, FALSE);
    PangoFontDescription* desc = pango_font_description_new();
    // The fallback families follow the requested one, so glyphs it lacks are taken from them.
    const std::string families = s.family + "," + kFallbackFamilies;
    pango_font_description_set_family(desc, families.c_str());
    // pixelSize is in pixels, scaled to Pango units, so 16 becomes 16 * PANGO_SCALE.
    pango_font_description_set_absolute_size(desc, s.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (s.underline || s.strikeout) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (s.underline) {
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        if (s.strikeout) {
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        }
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, s.utf8.data(), static_cast<int>(s.utf8.size()));

    const bool bounded = s.width > 0;
    bool widthSet = false;
    // The layout gets a width only when it must wrap or trim. Otherwise the text keeps its natural
    // lines, and horizontal alignment is done by moving x when drawing.
    if (bounded && (s.wrap || s.trim != TextTrim::None)) {
        pango_layout_set_width(layout, static_cast<int>(s.width * PANGO_SCALE));
        widthSet = true;
    }
    // Has an effect only once a width is set.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (widthSet && s.trim != TextTrim::None) {
        pango_layout_set_ellipsize(layout, s.trim == TextTrim::EllipsisMiddle
                                               ? PANGO_ELLIPSIZE_MIDDLE
                                               : PANGO_ELLIPSIZE_END);
        // Without wrapping, height -1 ellipsizes each paragraph on one line. With wrapping and a
        // height, the last line that fits is ellipsized. With wrapping and no height, ellipsizing
        // is turned off.
        if (!s.wrap) {
            pango_layout_set_height(layout, -1);  // one line per paragraph
        } else if (s.height > 0) {
            pango_layout_set_height(layout, static_cast<int>(s.height * PANGO_SCALE));
        } else {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        }
    }
    if (widthSet) {
        pango_layout_set_alignment(layout, s.hAlign == 1   ? PANGO_ALIGN_CENTER
                                           : s.hAlign == 2 ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_LEFT);
    }
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    result.width = logical.width;
    result.height = logical.height;
    result.lines = pango_layout_get_line_count(layout);
    const bool ellipsized = pango_layout_is_ellipsized(layout) != 0;
    // The width overflow is checked here only when the layout was not given the width. For
    // example, with width 100, no wrap or trim, and a text 140 wide, it overflows, and the result
    // is trimmed only if clip is set.
    const bool overflows = (bounded && !widthSet && logical.width > s.width) ||
                           (s.height > 0 && logical.height > s.height);
    result.trimmed = ellipsized || (s.clip && overflows);
    result.unitsFitted = result.trimmed ? 0 : Utf16Units(s.utf8);
    if (result.trimmed) {
        // Units shown: the text of the lines that fit (before any ellipsis).
        int shownBytes = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoRectangle line{};
            pango_layout_iter_get_line_extents(iter, nullptr, &line);
            // Line extents are in Pango units. With height 40 and 18-pixel lines, the third line's
            // bottom at 54 passes 40, so only the first two lines' bytes are counted.
            if (s.height > 0 && (line.y + line.height) / PANGO_SCALE > s.height) {
                break;
            }
            PangoLayoutLine* l = pango_layout_iter_get_line_readonly(iter);
            shownBytes = l->start_index + l->length;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        result.unitsFitted = Utf16Units(s.utf8.substr(0, static_cast<size_t>(shownBytes)));
    }

    if (color != nullptr && scratch == nullptr) {
        double x = s.x;
        double y = s.y;
        // hAlign 1 with width 100 and text 60 wide moves x by 20, and hAlign 2 moves it by 40.
        // vAlign works the same way on y.
        if (bounded && !widthSet && s.hAlign != 0) {
            x += (s.width - logical.width) * (s.hAlign == 1 ? 0.5 : 1.0);
        }
        if (s.height > 0 && s.vAlign != 0) {
            y += (s.height - logical.height) * (s.vAlign == 1 ? 0.5 : 1.0);
        }
        // Save and restore keep the clip and the source colour from reaching the caller's context.
        cairo_save(cr);
        // An unbounded axis gets a 2e6 span centred on 0. For example, width 0 and height 30 clip
        // only vertically, to s.y through s.y + 30.
        if (s.clip && (s.width > 0 || s.height > 0)) {
            constexpr double kFar = 1e6;
            const double cx = s.width > 0 ? s.x : -kFar;
            const double cy = s.height > 0 ? s.y : -kFar;
            const double cw = s.width > 0 ? s.width : 2 * kFar;
            const double ch = s.height > 0 ? s.height : 2 * kFar;
            cairo_rectangle(cr, cx, cy, cw, ch);
            cairo_clip(cr);
        }
        cairo_set_source_rgba(cr, color->R() / 255.0, color->G() / 255.0, color->B() / 255.0,
                              color->A() / 255.0);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
    g_object_unref(layout);
    if (scratch != nullptr) {
        cairo_destroy(scratch);
    }
    return result;
}

}  // namespace plat::ui::detail
