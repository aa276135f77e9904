// Draws the dialog skin of the programs that show dialogs (the updater, the
// monitor): the PNG images that the dialog library loads from
// <skin folder>/autoupdate/messagebox/. Run by the build, so no generated
// picture is kept in the source tree.
//
//   osd_skin_gen <output folder> <OK label> <Cancel label> <minimise label>
//
// Sizes are design pixels: the dialog library scales them to the screen and
// places its controls at fixed design positions (OK at 20,230, Cancel at
// 170,230, minimise at 420,230, the bar at 20,150, check box at 430,240).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The ground is the whole dialog background; the controls are drawn over it at their design
// positions.
constexpr int kGroundWidth = 595;
constexpr int kGroundHeight = 295;
// OK and Cancel share this size; the minimise button is the same height but wider.
constexpr int kButtonWidth = 136;
constexpr int kButtonHeight = 44;
constexpr int kMinimizeWidth = 155;
// 555 leaves 20 pixels on each side of the 595-wide ground, matching the bar's design position at
// x 20.
constexpr int kBarWidth = 555;
constexpr int kBarHeight = 18;
constexpr int kCheckSize = 28;
constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

// Components run from 0 to 1, as cairo's source functions take them.
struct Rgba {
    double r, g, b, a;
};

constexpr Rgba kAccent{0.18, 0.55, 1.0, 1.0};
constexpr Rgba kAccentLight{0.33, 0.78, 1.0, 1.0};

void SetColour(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Traces four quarter arcs clockwise from the top right; cairo_new_sub_path stops a line being
// drawn from any current point. r must not exceed half of w or h, or the arcs overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    const double right = x + w;
    const double bottom = y + h;
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Draws `text` centred in the rectangle, in the suite's fixed CJK font.
void CentredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h,
                 double pixelSize, bool bold, Rgba colour) {
    // The size is absolute pixels scaled by PANGO_SCALE. Centring uses the laid-out pixel extents:
    // text 40 wide in a 136-wide button starts at x 48.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFontFamily);
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int tw = 0;
    int th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    SetColour(cr, colour);
    cairo_move_to(cr, x + (w - tw) / 2.0, y + (h - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    // Both the description and the layout are released once the text is drawn.
    pango_font_description_free(font);
    g_object_unref(layout);
}

class Canvas {
public:
    // A new ARGB32 image surface starts fully transparent, so whatever lies outside the rounded
    // shapes stays transparent in the PNG.
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr_(cairo_create(surface_)) {}
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    bool Save(const std::filesystem::path& file) const {
        // Flushes pending drawing to the surface before it is encoded; false when the PNG cannot
        // be written.
        cairo_surface_flush(surface_);
        return cairo_surface_write_to_png(surface_, file.c_str()) == CAIRO_STATUS_SUCCESS;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Dark translucent panel with a soft accent glow, a title rule and a faint
// footer band behind the buttons.
void DrawGround(cairo_t* cr) {
    const double w = kGroundWidth;
    const double h = kGroundHeight;
    // The outline is inset by 1 pixel so the 1.5-wide stroke stays inside the image.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 16);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(body, 0.0, 0.11, 0.14, 0.20, 0.97);
    cairo_pattern_add_color_stop_rgba(body, 1.0, 0.05, 0.07, 0.10, 0.97);
    cairo_set_source(cr, body);
    // fill_preserve keeps the path so the same outline can then be stroked.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0.35, 0.45, 0.60, 0.55);
    cairo_stroke(cr);

    // Accent glow in the upper left corner.
    cairo_save(cr);
    // The stroke consumed the path, so it is rebuilt to clip the glow and footer to the rounded
    // corners; cairo_restore later drops the clip.
    RoundedRect(cr, 1, 1, w - 2, h - 2, 16);
    cairo_clip(cr);
    // The glow is centred on the top edge at x 60 and fades from alpha 0.22 at radius 10 to
    // nothing at radius 320.
    cairo_pattern_t* glow = cairo_pattern_create_radial(60, 0, 10, 60, 0, 320);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, kAccent.r, kAccent.g, kAccent.b, 0.22);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, kAccent.r, kAccent.g, kAccent.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    // Footer band behind the buttons.
    cairo_rectangle(cr, 0, 218, w, h - 218);
    // The band runs from y 218 to the bottom, 77 rows, just above the buttons' design row at y
    // 230.
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.22);
    cairo_fill(cr);
    cairo_restore(cr);

    // Title rule: accent on the left, fading out to the right.
    cairo_pattern_t* rule = cairo_pattern_create_linear(15, 0, w - 15, 0);
    cairo_pattern_add_color_stop_rgba(rule, 0.0, kAccent.r, kAccent.g, kAccent.b, 0.95);
    cairo_pattern_add_color_stop_rgba(rule, 0.45, kAccent.r, kAccent.g, kAccent.b, 0.35);
    cairo_pattern_add_color_stop_rgba(rule, 1.0, kAccent.r, kAccent.g, kAccent.b, 0.0);
    cairo_set_source(cr, rule);
    // The rule is 2 pixels high at y 66, inset 15 pixels at each end, with its gradient spanning
    // the same width.
    cairo_rectangle(cr, 15, 66, w - 30, 2);
    cairo_fill(cr);
    cairo_pattern_destroy(rule);
}

// Focused buttons get an accent gradient, a white border and a bold white label; unfocused ones a
// faint translucent fill and a grey label. main writes both states of each button.
void DrawButton(cairo_t* cr, int width, const std::string& label, bool focused) {
    const double w = width;
    const double h = kButtonHeight;
    RoundedRect(cr, 1, 1, w - 2, h - 2, 10);
    if (focused) {
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(fill, 0.0, kAccentLight.r, kAccentLight.g, kAccentLight.b,
                                          1.0);
        cairo_pattern_add_color_stop_rgba(fill, 1.0, kAccent.r, kAccent.g, kAccent.b, 1.0);
        cairo_set_source(cr, fill);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        CentredText(cr, label, 0, 0, w, h, 20, true, {1, 1, 1, 1});
    } else {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.75, 0.82, 0.92, 0.45);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        CentredText(cr, label, 0, 0, w, h, 20, false, {0.85, 0.88, 0.92, 1});
    }
}

void DrawCheckBox(cairo_t* cr, bool checked, bool focused) {
    const double s = kCheckSize;
    // The box is inset 2 pixels so the widest stroke, 2.5, stays inside the 28-pixel image.
    RoundedRect(cr, 2, 2, s - 4, s - 4, 5);
    if (checked) {
        SetColour(cr, kAccent);
        cairo_fill_preserve(cr);
    } else {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
        cairo_fill_preserve(cr);
    }
    if (focused) {
        cairo_set_source_rgba(cr, kAccentLight.r, kAccentLight.g, kAccentLight.b, 1);
        cairo_set_line_width(cr, 2.5);
    } else {
        cairo_set_source_rgba(cr, 0.75, 0.82, 0.92, 0.6);
        cairo_set_line_width(cr, 1.5);
    }
    cairo_stroke(cr);
    if (checked) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The tick is placed by fractions of the size: at 28 pixels it runs from about (7.6,14.6)
        // to (12.3,19.6) to (20.7,9.0).
        cairo_move_to(cr, s * 0.27, s * 0.52);
        cairo_line_to(cr, s * 0.44, s * 0.70);
        cairo_line_to(cr, s * 0.74, s * 0.32);
        cairo_stroke(cr);
    }
}

void DrawBarTrack(cairo_t* cr) {
    // A radius of half the height minus 0.5 makes both ends fully round; the 0.5 offset puts the
    // 1-pixel stroke on whole pixels.
    RoundedRect(cr, 0.5, 0.5, kBarWidth - 1, kBarHeight - 1, kBarHeight / 2.0 - 0.5);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.55, 0.65, 0.80, 0.40);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The fill is stretched by the library to the current percentage of its
// width: its left end follows the track's round end, its right end is cut.
void DrawBarFill(cairo_t* cr) {
    // Inset 2 pixels into the 18-high track, the fill is 14 high with a radius of 7: a half circle
    // centred at (9,9) on the left and a square right edge at x 555.
    const double inset = 2;
    const double h = kBarHeight - 2 * inset;
    const double r = h / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, inset + r, inset + r, r, M_PI / 2, 3 * M_PI / 2);
    cairo_line_to(cr, kBarWidth, inset);
    cairo_line_to(cr, kBarWidth, inset + h);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, kBarWidth, 0);
    cairo_pattern_add_color_stop_rgba(fill, 0.0, kAccent.r, kAccent.g, kAccent.b, 1.0);
    cairo_pattern_add_color_stop_rgba(fill, 1.0, kAccentLight.r, kAccentLight.g, kAccentLight.b,
                                      1.0);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    // A soft highlight along the top edge.
    cairo_clip(cr);
    // Clipped to the fill shape, the highlight covers the top third of it, about 4.7 rows.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_rectangle(cr, 0, inset, kBarWidth, h / 3);
    cairo_fill(cr);
    // The clip would otherwise outlast this drawing on the canvas.
    cairo_reset_clip(cr);
}

template <typename Draw>
bool Write(const std::filesystem::path& folder, const char* name, int w, int h, Draw draw) {
    Canvas canvas(w, h);
    draw(canvas.cr());
    if (!canvas.Save(folder / name)) {
        std::fprintf(stderr, "skin: cannot write %s\n", (folder / name).c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <folder> <ok> <cancel> <minimise>\n", argv[0]);
        // Wrong arguments exit with 2, which is kept apart from exit 1 for an image that could not
        // be written.
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string ok = argv[2];
    const std::string cancel = argv[3];
    const std::string minimise = argv[4];
    std::error_code ec;
    // The error_code form does not throw when the folder exists or cannot be made; a folder that
    // could not be made shows up as failed writes.
    std::filesystem::create_directories(folder, ec);

    // Each Write result is ANDed in, so one failed image makes the run exit with 1.
    bool good = true;
    good &= Write(folder, "ground.png", kGroundWidth, kGroundHeight, DrawGround);
    for (bool focus : {false, true}) {
        // The first pass writes the unfocused images with no suffix and the second the focused
        // ones with "2", e.g. ok.png then ok2.png.
        const char* suffix = focus ? "2" : "";
        good &= Write(folder, (std::string("ok") + suffix + ".png").c_str(), kButtonWidth,
                      kButtonHeight, [&](cairo_t* cr) { DrawButton(cr, kButtonWidth, ok, focus); });
        good &=
            Write(folder, (std::string("cancel") + suffix + ".png").c_str(), kButtonWidth,
                  kButtonHeight, [&](cairo_t* cr) { DrawButton(cr, kButtonWidth, cancel, focus); });
        good &= Write(folder, (std::string("minimize") + suffix + ".png").c_str(), kMinimizeWidth,
                      kButtonHeight,
                      [&](cairo_t* cr) { DrawButton(cr, kMinimizeWidth, minimise, focus); });
        good &= Write(folder, (std::string("check_box") + suffix + ".png").c_str(), kCheckSize,
                      kCheckSize, [&](cairo_t* cr) { DrawCheckBox(cr, false, focus); });
        good &= Write(folder, (std::string("check_box_full") + suffix + ".png").c_str(), kCheckSize,
                      kCheckSize, [&](cairo_t* cr) { DrawCheckBox(cr, true, focus); });
    }
    // The bar track and fill have no focus state, so they are written once, outside the loop.
    good &= Write(folder, "processground.png", kBarWidth, kBarHeight, DrawBarTrack);
    good &= Write(folder, "process.png", kBarWidth, kBarHeight, DrawBarFill);
    return good ? 0 : 1;
}
