// deck_skin_gen APP_FOLDER: paints the player's stand-in skin (test
// equipment) into APP_FOLDER/media/castdeck/ and writes the host's strings
// file APP_FOLDER/language/Chinese (Simple)/strings.xml (and its copy under
// language/castdeck/ for the Castdeck build). Every image name the
// on-screen windows load is drawn, in sizes that lay out like a player over
// the 1280 x 720 design space; nothing generated is ever committed.
#include "cairo_shapes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

using Painter = std::function<void(cairo_t*, double w, double h)>;

// Colours are 32-bit ARGB with alpha in the top byte, as the loading frames build them by shifting
// alpha left by 24.
constexpr uint32_t kPanel = 0xC0181C22;
constexpr uint32_t kButton = 0xB0262B33;
constexpr uint32_t kAccent = 0xFFF0A030;
constexpr uint32_t kGlyph = 0xFFE8E8E8;

// g_skin must be set before any Png call, since every image name is taken relative to it; main
// sets it first. g_failures counts failed writes and decides the exit code.
fs::path g_skin;
int g_failures = 0;

using cairo_shapes::CentredText;
using cairo_shapes::RoundedRect;

void Colour(cairo_t* cr, uint32_t argb) {
    cairo_shapes::SetColour(cr, argb);
}

// The height is cut to an int before the gradient is built; the callers then paint the whole
// surface with it.
void Fade(cairo_t* cr, double h, uint32_t from, uint32_t to) {
    cairo_shapes::VerticalGradient(cr, static_cast<int>(h), from, to);
}

// Makes the image's folders, paints a w x h ARGB32 surface and writes it as a PNG under g_skin. A
// failed write is reported and counted, but the remaining images are still drawn, and the surface
// is freed either way.
void Png(const std::string& name, int w, int h, const Painter& paint) {
    const fs::path file = g_skin / name;
    fs::create_directories(file.parent_path());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    paint(cr, w, h);
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "deck_skin_gen: cannot write %s\n", file.c_str());
        ++g_failures;
    }
    cairo_surface_destroy(surface);
}

// Glyphs drawn in a w x h box, centred.
using Glyph = std::function<void(cairo_t*, double cx, double cy, double s)>;

// Fills a triangle whose upright edge stands at x, from cy - s to cy + s, with its point 1.5 s
// away, to the right for direction 1 and to the left for -1.
void Triangle(cairo_t* cr, double x, double cy, double s, int direction) {
    cairo_move_to(cr, x, cy - s);
    cairo_line_to(cr, x + direction * s * 1.5, cy);
    cairo_line_to(cr, x, cy + s);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Starting 0.6 s left of the centre puts the point at cx + 0.9 s, so the triangle sits roughly
// centred.
const Glyph kPlayGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    Triangle(cr, cx - s * 0.6, cy, s, 1);
};
// Two bars, each 0.5 s wide and 2 s tall, with a 0.4 s gap between them across the centre.
const Glyph kPauseGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    cairo_rectangle(cr, cx - s * 0.7, cy - s, s * 0.5, s * 2);
    cairo_rectangle(cr, cx + s * 0.2, cy - s, s * 0.5, s * 2);
    cairo_fill(cr);
};
const Glyph kStopGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    cairo_rectangle(cr, cx - s * 0.8, cy - s * 0.8, s * 1.6, s * 1.6);
    cairo_fill(cr);
};
// Two triangles pointing left and an upright bar at the far left; the forward glyph mirrors it.
const Glyph kSkipBackGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    Triangle(cr, cx + s * 0.1, cy, s * 0.8, -1);
    Triangle(cr, cx + s * 1.1, cy, s * 0.8, -1);
    cairo_rectangle(cr, cx - s * 1.3, cy - s * 0.8, s * 0.25, s * 1.6);
    cairo_fill(cr);
};
const Glyph kSkipForwardGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    Triangle(cr, cx - s * 1.1, cy, s * 0.8, 1);
    Triangle(cr, cx - s * 0.1, cy, s * 0.8, 1);
    cairo_rectangle(cr, cx + s * 1.05, cy - s * 0.8, s * 0.25, s * 1.6);
    cairo_fill(cr);
};

// A speaker outline 0.9 s above and below the centre at its right edge cx, and s wide.
void Speaker(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - s, cy - s * 0.35);
    cairo_line_to(cr, cx - s * 0.55, cy - s * 0.35);
    cairo_line_to(cr, cx, cy - s * 0.9);
    cairo_line_to(cr, cx, cy + s * 0.9);
    cairo_line_to(cr, cx - s * 0.55, cy + s * 0.35);
    cairo_line_to(cr, cx - s, cy + s * 0.35);
    cairo_close_path(cr);
    cairo_fill(cr);
}
// Each arc is stroked on its own, so no line joins the two arcs; both span 45 degrees above and
// below the horizontal.
const Glyph kVolumeGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    Speaker(cr, cx - s * 0.2, cy, s);
    cairo_set_line_width(cr, s * 0.15);
    for (const double r : {0.45, 0.8}) {
        cairo_arc(cr, cx - s * 0.1, cy, s * r, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
    }
};
// The speaker moves 0.3 s left to make room for a cross stroked at its right.
const Glyph kMuteGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    Speaker(cr, cx - s * 0.3, cy, s);
    cairo_set_line_width(cr, s * 0.18);
    cairo_move_to(cr, cx + s * 0.15, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.95, cy + s * 0.4);
    cairo_move_to(cr, cx + s * 0.95, cy - s * 0.4);
    cairo_line_to(cr, cx + s * 0.15, cy + s * 0.4);
    cairo_stroke(cr);
};
// Both bars are filled in one call, so the crossing is painted once.
const Glyph kPlusGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    cairo_rectangle(cr, cx - s, cy - s * 0.18, s * 2, s * 0.36);
    cairo_rectangle(cr, cx - s * 0.18, cy - s, s * 0.36, s * 2);
    cairo_fill(cr);
};
const Glyph kMinusGlyph = [](cairo_t* cr, double cx, double cy, double s) {
    cairo_rectangle(cr, cx - s, cy - s * 0.18, s * 2, s * 0.36);
    cairo_fill(cr);
};

// A round button with a glyph; the focus image rings it in the accent.
void RoundButton(const std::string& name, int size, const Glyph& glyph, bool focus) {
    Png(name, size, size, [&](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
        Colour(cr, focus ? 0xE0403020 : kButton);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, focus ? 3 : 1.5);
        Colour(cr, focus ? kAccent : 0x80FFFFFF);
        cairo_stroke(cr);
        Colour(cr, focus ? kAccent : kGlyph);
        glyph(cr, w / 2, h / 2, w * 0.2);
    });
}

// The normal image is stem.png and the focus image is stem_2.png.
void ButtonPair(const std::string& stem, int size, const Glyph& glyph) {
    RoundButton(stem + ".png", size, glyph, false);
    RoundButton(stem + "_2.png", size, glyph, true);
}

// A rounded text button; the focus image in the accent.
void TextButton(const std::string& name, int w, int h, const char* text, bool focus) {
    // The text height is 0.42 of the button's height, so a 44-pixel button gets 18-pixel text.
    Png(name, w, h, [&](cairo_t* cr, double bw, double bh) {
        RoundedRect(cr, 1, 1, bw - 2, bh - 2, 8);
        Colour(cr, focus ? kAccent : 0xFF39414C);
        cairo_fill(cr);
        CentredText(cr, text, 0, 0, bw, bh, static_cast<int>(bh * 0.42),
                    focus ? 0xFF1A1A1A : kGlyph);
    });
}

void TextButtonPair(const std::string& stem, int w, int h, const char* text) {
    TextButton(stem + ".png", w, h, text, false);
    TextButton(stem + "_2.png", w, h, text, true);
}

// The half-pixel inset makes the one-pixel outline fall on whole pixels.
void Panel(const std::string& name, int w, int h, double radius) {
    Png(name, w, h, [&](cairo_t* cr, double pw, double ph) {
        RoundedRect(cr, 0.5, 0.5, pw - 1, ph - 1, radius);
        Colour(cr, kPanel);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        Colour(cr, 0x40FFFFFF);
        cairo_stroke(cr);
    });
}

// A radius of half the height less half a pixel makes both ends fully round. For a track the fill
// colour is ignored.
void Bar(const std::string& name, int w, int h, uint32_t fill, bool track) {
    Png(name, w, h, [&](cairo_t* cr, double bw, double bh) {
        RoundedRect(cr, 0.5, 0.5, bw - 1, bh - 1, bh / 2 - 0.5);
        if (track) {
            // Drawn over the fill: a frame with a faint inside.
            Colour(cr, 0x30FFFFFF);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            Colour(cr, 0xA0FFFFFF);
            cairo_stroke(cr);
        } else {
            Colour(cr, fill);
            cairo_fill(cr);
        }
    });
}

void PaintControlBar() {
    Png("vemkcontrl/vod_osd.png", 1280, 55, [](cairo_t* cr, double, double h) {
        Fade(cr, h, 0x90000000, 0xE0000000);
        cairo_paint(cr);
    });
    Png("vemkcontrl/ground_top.png", 1280, 64, [](cairo_t* cr, double, double h) {
        Fade(cr, h, 0xE0000000, 0x00000000);
        cairo_paint(cr);
    });
    ButtonPair("vemkcontrl/stop", 48, kStopGlyph);
    ButtonPair("vemkcontrl/volume", 48, kVolumeGlyph);
    TextButtonPair("vemkcontrl/ratio", 48, 48, "4:3");
    TextButton("vemkcontrl/ratio_info.png", 120, 48, "16:9", false);
    // A track, so the 0 passed as its fill is never drawn.
    Bar("progress/osd_progress_background.png", 1010, 10, 0, true);
    Bar("progress/osd_progress_playpos.png", 1010, 10, kAccent, false);
    for (const auto& [stem, glyph] :
         {std::pair{"osd/icon_osd_small_skip_bwd", kSkipBackGlyph},
          std::pair{"osd/icon_osd_play", kPlayGlyph}, std::pair{"osd/icon_osd_pause", kPauseGlyph},
          std::pair{"osd/icon_osd_small_skip_fwd", kSkipForwardGlyph}}) {
        // These name the focus image plainly and the normal one "_off".
        RoundButton(std::string(stem) + "_off.png", 48, glyph, false);
        // The focus image is drawn under the plain name, the reverse of ButtonPair's naming.
        RoundButton(std::string(stem) + ".png", 48, glyph, true);
    }
}

void PaintVolume() {
    Panel("volume/volume_gd.png", 300, 50, 10);
    ButtonPair("volume/volume_des", 24, kMinusGlyph);
    ButtonPair("volume/volume_add", 24, kPlusGlyph);
    Png("volume/volume_gd_1.png", 210, 12, [](cairo_t* cr, double w, double h) {
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5);
        cairo_set_line_width(cr, 1.5);
        Colour(cr, kAccent);
        cairo_stroke(cr);
    });
    Bar("volume/volume_gd_2.png", 210, 12, 0xFF4FB3FF, false);
    for (const auto& [name, glyph] : {std::pair{"volume_global/ground.png", kVolumeGlyph},
                                      std::pair{"volume_global/ground2.png", kMuteGlyph}}) {
        // An init-capture copies the glyph, because a structured binding cannot be captured
        // directly before C++20.
        Png(name, 300, 50, [glyph = glyph](cairo_t* cr, double w, double h) {
            RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 10);
            Colour(cr, kPanel);
            cairo_fill(cr);
            // The track's rectangle starts at x 41 and is 210 wide, from y 19 to 31, so its middle
            // row is y 25.
            RoundedRect(cr, 41, 19, 210, 12, 5.5);
            Colour(cr, 0x40FFFFFF);
            cairo_fill(cr);
            Colour(cr, kGlyph);
            glyph(cr, 22, h / 2, 9);
        });
    }
    Bar("volume_global/volume_progress.png", 210, 12, 0xFF4FB3FF, false);
    Png("volume_global/mute.png", 96, 96, [](cairo_t* cr, double w, double h) {
        cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
        Colour(cr, kPanel);
        cairo_fill(cr);
        Colour(cr, 0xFFFF6050);
        kMuteGlyph(cr, w / 2, h / 2, w * 0.25);
    });
}

void PaintOthers() {
    Png("ground/topmessage.png", 1280, 48, [](cairo_t* cr, double w, double h) {
        Fade(cr, h, 0xE0101418, 0xB0101418);
        cairo_paint(cr);
        cairo_rectangle(cr, 0, h - 2, w, 2);
        Colour(cr, kAccent);
        cairo_fill(cr);
    });
    // Twelve frames, named 01 to 12 by the two-digit format.
    for (int frame = 1; frame <= 12; ++frame) {
        char name[40];
        std::snprintf(name, sizeof name, "loading/%02d.png", frame);
        Png(name, 96, 96, [frame](cairo_t* cr, double w, double h) {
            for (int dot = 0; dot < 12; ++dot) {
                // Dot 0 sits at the top, and each later dot is 30 degrees further clockwise, since
                // y grows downwards.
                const double angle = dot * M_PI / 6 - M_PI / 2;
                // Adding 12 keeps the value positive before the modulo. In frame f the bright dot
                // is f - 1, and the dot before it has age 1.
                const int age = (frame - 1 - dot + 12) % 12;  // 0: the bright one
                cairo_arc(cr, w / 2 + 34 * std::cos(angle), h / 2 + 34 * std::sin(angle),
                          age == 0 ? 7 : 5.5, 0, 2 * M_PI);
                // Alpha falls by 14 per step of age, from 186 at age 1 to 46 at age 11; the bright
                // dot is opaque.
                const auto alpha = static_cast<uint32_t>(age == 0 ? 255 : 200 - age * 14);
                // The bright dot takes the accent's colour without its alpha; the others are grey.
                Colour(cr, (alpha << 24) | (age == 0 ? (kAccent & 0xFFFFFF) : 0xD0D0D0));
                cairo_fill(cr);
            }
        });
    }
    Panel("global/widget_background.png", 330, 60, 12);
    for (const auto& [stem, text] :
         {std::pair{"global/back", "Back"}, std::pair{"global/home", "Home"},
          std::pair{"global/fullscreen", "Full"}, std::pair{"global/windowmode", "Window"},
          std::pair{"global/topscreen", "On top"}, std::pair{"global/canceltop", "Untop"}}) {
        TextButtonPair(stem, 64, 46, text);
    }
    Panel("shutdown/background.png", 460, 270, 14);
    TextButtonPair("shutdown/shutdown", 120, 44, "Shut down");
    TextButtonPair("shutdown/cancel", 120, 44, "Cancel");
    TextButtonPair("button/ok", 200, 44, "OK");
    TextButtonPair("button/cancel", 200, 44, "Cancel");
    // An arrow with its tail, the tip at the top-left corner.
    Png("mouse/pointer-focus.png", 24, 24, [](cairo_t* cr, double, double) {
        cairo_move_to(cr, 1.5, 1.5);
        cairo_line_to(cr, 1.5, 18.5);
        cairo_line_to(cr, 5.5, 14.5);
        cairo_line_to(cr, 8.5, 21.5);
        cairo_line_to(cr, 11.5, 20.5);
        cairo_line_to(cr, 8.5, 13.5);
        cairo_line_to(cr, 13.5, 13.5);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        Colour(cr, 0xFFFFFFFF);
        cairo_fill_preserve(cr);
        Colour(cr, 0xFF000000);
        cairo_stroke(cr);
    });
}

bool WriteStringsFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // Binary mode writes each newline as a single byte.
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n"
           "<string id=\"51508\">Press %s to leave full screen</string>\n"
           "<string id=\"51670\">Not available while playing</string>\n"
           "<string id=\"51700\">Now:\xC2\xA0</string>\n"
           "<string id=\"51701\">Next:\xC2\xA0</string>\n"
           "<string id=\"70013\">Always on top: on</string>\n"
           "<string id=\"70014\">Always on top: off</string>\n"
           "<string id=\"70044\">Channel</string>\n"
           "<string id=\"70045\">No programme information</string>\n"
           "<string id=\"70046\">--:--</string>\n"
           "<string id=\"70047\">Liberation Sans</string>\n"
           "</strings>\n";
    // Answers whether the stream is still good after the write.
    return static_cast<bool>(out);
}

// The same strings for both builds (Castdeck reads them from a folder of
// its own).
bool WriteStrings(const fs::path& app) {
    bool written = true;
    for (const fs::path& folder : {app / "language", app / "language" / "castdeck"}) {
        // The file is written before the && is evaluated, so a failure in the first folder still
        // leaves the second one tried.
        written = WriteStringsFile(folder / "Chinese (Simple)" / "strings.xml") && written;
    }
    return written;
}

}  // namespace

// Takes exactly one argument and exits 2 without it. It exits 1 if any image or strings file
// failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: deck_skin_gen APP_FOLDER\n");
        return 2;
    }
    const fs::path app = argv[1];
    // Set before any painting, since every Png call builds its path from it.
    g_skin = app / "media" / "castdeck";
    PaintControlBar();
    PaintVolume();
    PaintOthers();
    if (!WriteStrings(app)) {
        std::fprintf(stderr, "deck_skin_gen: cannot write the strings file\n");
        ++g_failures;
    }
    return g_failures == 0 ? 0 : 1;
}
