/*
 * Renders each dialog skin image into a PNG with cairo. PaintSkin lists every file with its size
 * and a Painter, and WritePng makes an ARGB surface, runs the painter and saves the file.
 * SkinOptions::look picks one family for every entry: Flat painters fill the whole image with one
 * opaque kFlat colour, and shaded painters draw panels, buttons, check boxes and bars with the
 * cairo_shapes helpers. Files go under folder/autoupdate/messagebox; the one named by omit is
 * skipped.
 */
#include "skin_painter.h"

#include "cairo_shapes.h"

#include <cmath>
#include <filesystem>
#include <functional>

namespace osd_skin {
namespace {

using Painter = std::function<void(cairo_t*, int, int)>;

using cairo_shapes::CentredText;
using cairo_shapes::RoundedRect;
using cairo_shapes::SetColour;
using cairo_shapes::VerticalGradient;

// The ARGB32 surface starts fully transparent. Drawing is finished and the context destroyed
// before flushing and writing. The result is true only when cairo reports success for the PNG
// write.
bool WritePng(const std::filesystem::path& file, int width, int height, const Painter& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr, width, height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Ignores the size and paints the whole surface. Because the kFlat colours are opaque, every pixel
// equals the colour, so tests can count exact pixels.
Painter Flat(uint32_t colour) {
    return [colour](cairo_t* cr, int, int) {
        SetColour(cr, colour);
        cairo_paint(cr);
    };
}

// A panel with rounded corners, a lighter title band and a thin accent line.
void ShadedGround(cairo_t* cr, int w, int h) {
    // The 0.5 offset and the 1 px inset put the 1 px border on pixel centres inside the image; a
    // width of 600 gives a path from 0.5 to 599.5.
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 14);
    VerticalGradient(cr, h, 0xF22B3038, 0xF2161A20);
    // Keeping the path lets the same outline be stroked as the border.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, 0xFF4A525E);
    cairo_stroke(cr);
    // The clip to the inner rounded shape keeps the square band from spilling past the corners.
    // cairo_save and cairo_restore remove the clip again before the accent line.
    cairo_save(cr);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 13);
    cairo_clip(cr);
    // The band fades over the top 80 px, from white at alpha 0x30/255 ≈ 0.19 to 0x08/255 ≈ 0.03.
    VerticalGradient(cr, 80, 0x30FFFFFF, 0x08FFFFFF);
    cairo_rectangle(cr, 0, 0, w, 80);
    cairo_fill(cr);
    cairo_restore(cr);
    // Draws a 2 px line at y 80 to 82, inset 15 px on each side; a width of 600 gives 570 px.
    SetColour(cr, 0xFFDEAB1D);
    cairo_rectangle(cr, 15, 80, w - 30, 2);
    cairo_fill(cr);
}

// Only the text pointer is captured; every caller here passes a string literal.
Painter ShadedButton(const char* text, bool focused) {
    return [text, focused](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 1, 1, w - 2, h - 2, 8);
        if (focused) {
            VerticalGradient(cr, h, 0xFFF0C040, 0xFFC08A10);
        } else {
            VerticalGradient(cr, h, 0xFF4C5562, 0xFF323842);
        }
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, focused ? 0xFFFFE08A : 0xFF6A7482);
        cairo_stroke(cr);
        // The integer font size is two fifths of the height; a height of 48 gives 19 px.
        CentredText(cr, text, 0, 0, w, h, h * 2 / 5, focused ? 0xFF1A1A1A : 0xFFE8E8E8);
    };
}

Painter ShadedCheck(bool checked, bool focused) {
    return [checked, focused](cairo_t* cr, int w, int h) {
        // The box is a square of side h-6 at (3,3), which leaves a 3 px margin; a height of 32
        // gives a side of 26.
        const double side = h - 6;
        RoundedRect(cr, 3, 3, side, side, 4);
        SetColour(cr, 0xFF1C2026);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        SetColour(cr, focused ? 0xFFF0C040 : 0xFF8A94A2);
        cairo_stroke(cr);
        if (checked) {
            cairo_set_line_width(cr, 3);
            SetColour(cr, 0xFFF0C040);
            // The tick points are fractions of the side. With side 26 they fall at (8.72,16.52),
            // (13.92,22.24) and (23.8,10.28).
            cairo_move_to(cr, 3 + side * 0.22, 3 + side * 0.52);
            cairo_line_to(cr, 3 + side * 0.42, 3 + side * 0.74);
            cairo_line_to(cr, 3 + side * 0.80, 3 + side * 0.28);
            cairo_stroke(cr);
        }
        // The label is centred in the area to the right of an h-wide square slot, at h/2 px; a
        // height of 32 gives 16 px.
        CentredText(cr, "Remember", h, 0, w - h, h, h / 2, focused ? 0xFFF0C040 : 0xFFD0D0D0);
    };
}

Painter ShadedBar(bool fill) {
    return [fill](cairo_t* cr, int w, int h) {
        // A radius of h/2-1 makes the ends almost round; a height of 24 gives 11, so a 22 px
        // diameter fits the 23 px path height.
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0 - 1);
        if (fill) {
            VerticalGradient(cr, h, 0xFFF6CF5A, 0xFFC8920E);
            cairo_fill(cr);
        } else {
            SetColour(cr, 0xFF0E1014);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColour(cr, 0xFF4A525E);
            cairo_stroke(cr);
        }
    };
}

}  // namespace

bool PaintSkin(const SkinOptions& o) {
    const std::filesystem::path dir = std::filesystem::path(o.folder) / "autoupdate" / "messagebox";
    std::error_code ec;
    // The error_code overload turns a failure into a false return instead of an exception.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return false;
    }
    const bool flat = o.look == SkinLook::Flat;
    struct Image {
        const char* name;
        int width;
        int height;
        Painter paint;
    };
    // The ternary builds only the chosen painter. The plain function ShadedGround converts to a
    // Painter.
    const Image images[] = {
        {"ground.png", o.groundWidth, o.groundHeight, flat ? Flat(kFlatGround) : ShadedGround},
        {"ok.png", o.buttonWidth, o.buttonHeight,
         flat ? Flat(kFlatButton) : ShadedButton("OK", false)},
        {"ok2.png", o.buttonWidth, o.buttonHeight,
         flat ? Flat(kFlatButtonFocus) : ShadedButton("OK", true)},
        {"cancel.png", o.buttonWidth, o.buttonHeight,
         flat ? Flat(kFlatButton) : ShadedButton("Cancel", false)},
        {"cancel2.png", o.buttonWidth, o.buttonHeight,
         flat ? Flat(kFlatButtonFocus) : ShadedButton("Cancel", true)},
        {"check_box.png", o.checkWidth, o.checkHeight,
         flat ? Flat(kFlatButton) : ShadedCheck(false, false)},
        {"check_box2.png", o.checkWidth, o.checkHeight,
         flat ? Flat(kFlatButtonFocus) : ShadedCheck(false, true)},
        {"check_box_full.png", o.checkWidth, o.checkHeight,
         flat ? Flat(kFlatButton) : ShadedCheck(true, false)},
        {"check_box_full2.png", o.checkWidth, o.checkHeight,
         flat ? Flat(kFlatButtonFocus) : ShadedCheck(true, true)},
        {"minimize.png", o.minimizeWidth, o.minimizeHeight,
         flat ? Flat(kFlatButton) : ShadedButton("Minimize", false)},
        {"minimize2.png", o.minimizeWidth, o.minimizeHeight,
         flat ? Flat(kFlatButtonFocus) : ShadedButton("Minimize", true)},
        {"processground.png", o.barWidth, o.barHeight, flat ? Flat(kFlatBar) : ShadedBar(false)},
        {"process.png", o.fillWidth, o.barHeight, flat ? Flat(kFlatFill) : ShadedBar(true)},
    };
    for (const Image& image : images) {
        // omit must match a file name exactly, and an empty omit skips nothing.
        if (!o.omit.empty() && o.omit == image.name) {
            continue;
        }
        // Stops at the first file that fails; files already written stay in place.
        if (!WritePng(dir / image.name, image.width, image.height, image.paint)) {
            return false;
        }
    }
    return true;
}

}  // namespace osd_skin
