// Paints the media library's skin: every image the control and its window
// kit load by id, written as the files the module resources are made from.
//
//   mls_skin_painter <folder>
//
// IMAGE resources go out as BMP (a few as GIF), PNG resources as 32-bit
// PNG with real alpha, the two icons as .ico with a 16 and a 32 pixel
// image. The pictures are plain and readable on the list's dark
// background: arrows and folders for the tree's state icons, gradients for
// the header, glyph buttons for the bars, four-frame pills for the row
// buttons (the upload button with its caption, in the suite's CJK font),
// and the error tip's callout parts.
#include <pango/pangocairo.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A straight-alpha colour; alpha defaults to opaque.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Fully transparent colour, and the default fill of a new Canvas.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kListBackground{0x11, 0x11, 0x11, 255};
constexpr Rgba kBlue{0x3e, 0x72, 0xaa, 255};
constexpr Rgba kLightBlue{0x6f, 0xa8, 0xe8, 255};
constexpr Rgba kGrey{0xad, 0xad, 0xad, 255};
constexpr Rgba kWhite{0xf0, 0xf0, 0xf0, 255};
constexpr Rgba kGreen{0x6c, 0xc8, 0x4a, 255};
constexpr Rgba kOrange{0xfb, 0x87, 0x32, 255};
constexpr Rgba kRed{0xe0, 0x4a, 0x3c, 255};
constexpr Rgba kYellow{0xf2, 0xc9, 0x4c, 255};

// Multiplies each colour channel by f, clamps to 0..255 and truncates, leaving alpha unchanged.
// For example, kBlue's red 0x3e (62) scaled by 0.55 gives 34.
Rgba Scale(Rgba c, double f) {
    auto s = [f](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * f, 0.0, 255.0)); };
    return Rgba{s(c.r), s(c.g), s(c.b), c.a};
}

// Interpolates every channel, alpha included, from a at t = 0 to b at t = 1, rounding to nearest.
// A negative difference works because the sum stays between the two ends.
Rgba Mix(Rgba a, Rgba b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5); };
    return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A picture in straight (not premultiplied) RGBA, top row first.
struct Canvas {
    // Pixels are stored row-major, so (x, y) is at index y * w + x.
    int w, h;
    std::vector<Rgba> px;
    Canvas(int width, int height, Rgba fill = kClear)
        : w(width), h(height), px(width * height, fill) {}

    // Source-over with `coverage` (0..1) of the colour.
    void Blend(int x, int y, Rgba c, double coverage = 1.0) {
        // Pixels off the canvas and zero coverage are ignored, so shapes may run past the edges.
        if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) {
            return;
        }
        Rgba& d = px[y * w + x];
        // The source alpha is scaled by the coverage, with coverage capped at 1.
        const double sa = c.a / 255.0 * std::min(coverage, 1.0);
        const double da = d.a / 255.0;
        // Output alpha follows the over rule, sa + da(1 - sa). For example, half coverage on an
        // opaque pixel still gives 1.
        const double oa = sa + da * (1 - sa);
        // Both alphas are zero here, so the pixel becomes clear; this also avoids dividing by zero
        // in ch.
        if (oa <= 0) {
            d = kClear;
            return;
        }
        auto ch = [&](uint8_t s, uint8_t t) {
            // Each channel is weighted by its alpha and divided by the output alpha, because
            // pixels are stored straight. White 240 at half coverage over opaque black gives (120
            // + 0) / 1 = 120.
            return static_cast<uint8_t>((s * sa + t * da * (1 - sa)) / oa + 0.5);
        };
        d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<uint8_t>(oa * 255 + 0.5)};
    }
    // Coverage of each pixel is the area its unit square shares with the rectangle, so fractional
    // edges are antialiased. Fill(6.6, 2, 8, 12) covers column 6 by 0.4 and column 7 fully. Every
    // pixel of the canvas is visited.
    void Fill(double x0, double y0, double x1, double y1, Rgba c) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double cx =
                    std::clamp(std::min(x + 1.0, x1) - std::max<double>(x, x0), 0.0, 1.0);
                const double cy =
                    std::clamp(std::min(y + 1.0, y1) - std::max<double>(y, y0), 0.0, 1.0);
                Blend(x, y, c, cx * cy);
            }
        }
    }
    // Anything given as a signed distance (negative inside), antialiased.
    void Shape(const std::function<double(double, double)>& distance, Rgba c) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Sampled at pixel centres: a centre on the outline gets 0.5, half a pixel inside
                // or more gets full coverage, and half a pixel outside or more gets none.
                Blend(x, y, c, std::clamp(0.5 - distance(x + 0.5, y + 0.5), 0.0, 1.0));
            }
        }
    }
    void Disc(double cx, double cy, double r, Rgba c) {
        // Distance from the centre minus the radius.
        Shape([=](double x, double y) { return std::hypot(x - cx, y - cy) - r; }, c);
    }
    void Ring(double cx, double cy, double r, double width, Rgba c) {
        // A band of the given width centred on radius r.
        Shape([=](double x,
                  double y) { return std::abs(std::hypot(x - cx, y - cy) - r) - width / 2; },
              c);
    }
    void RoundRect(double x0, double y0, double x1, double y1, double r, Rgba c) {
        Shape(
            [=](double x, double y) {
                // Overshoot past the box shrunk by r on each side; outside the corners the rounded
                // distance is hypot(qx, qy) - r.
                const double qx = std::max({x0 + r - x, x - (x1 - r), 0.0});
                const double qy = std::max({y0 + r - y, y - (y1 - r), 0.0});
                const double inside = std::min(std::max(x0 - x, x - x1), 0.0);
                // Zero on the outline, positive outside it and negative within, with the inside
                // terms keeping the straight sides and the interior covered.
                return std::hypot(qx, qy) - r +
                       std::max(inside, std::min(std::max(y0 - y, y - y1), 0.0));
            },
            c);
    }
    void Line(double ax, double ay, double bx, double by, double width, Rgba c) {
        Shape(
            [=](double x, double y) {
                const double dx = bx - ax, dy = by - ay;
                // Projects the point onto the segment and clamps it to the ends, so the stroke has
                // round caps; the distance is measured to that point, minus half the width.
                const double t =
                    std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2;
            },
            c);
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgba c) {
        // Signed distance of (x, y) from the line through p and q: a cross product divided by the
        // edge length.
        auto edge = [](double px, double py, double qx, double qy, double x, double y) {
            const double len = std::hypot(qx - px, qy - py);
            return ((qx - px) * (y - py) - (qy - py) * (x - px)) / len;
        };
        // The sign comes from the winding of the three points, so inside is negative for either
        // order. The largest of the three edge distances then acts as the triangle's distance.
        const double sign = edge(ax, ay, bx, by, cx, cy) > 0 ? -1 : 1;
        Shape(
            [=](double x, double y) {
                return std::max({sign * edge(ax, ay, bx, by, x, y),
                                 sign * edge(bx, by, cx, cy, x, y),
                                 sign * edge(cx, cy, ax, ay, x, y)});
            },
            c);
    }
    // `text` in the suite's CJK font, `pixelSize` high, its left edge at x
    // and centred on cy: pango gives the coverage, blended in `c`.
    void Text(const std::string& text, double x, double cy, double pixelSize, Rgba c) {
        // Pango draws into an 8-bit alpha mask the size of the canvas; the mask's values become
        // the coverage for Blend.
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* cr = cairo_create(mask);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, "WenQuanYi Micro Hei");
        pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.c_str(), -1);
        int tw = 0;
        int th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        // The layout's top is placed half its pixel height above cy, which centres the text on cy.
        cairo_move_to(cr, x, cy - th / 2.0);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(mask);
        const unsigned char* coverage = cairo_image_surface_get_data(mask);
        // The stride is read from cairo because A8 rows may be padded beyond w bytes.
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < h; ++y) {
            for (int x2 = 0; x2 < w; ++x2) {
                Blend(x2, y, c, coverage[y * stride + x2] / 255.0);
            }
        }
        // Releases the font, layout, context and mask, in reverse order of their creation.
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(mask);
    }
    void VerticalGradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Overwrites the pixels rather than blending, running from top at row 0 to bottom
                // at row h - 1; a canvas one row high gets top.
                px[y * w + x] = Mix(top, bottom, h > 1 ? y / double(h - 1) : 0);
            }
        }
    }
    // The picture over an opaque colour (for the formats without alpha).
    Canvas Flatten(Rgba under) const {
        // Starts from an opaque colour, so every blended pixel stays opaque.
        Canvas out(w, h, under);
        for (int i = 0; i < w * h; ++i) {
            out.Blend(i % w, i / w, px[i]);
        }
        return out;
    }
};

// ---- File writers.

void Put16(std::string& s, uint32_t v) {
    // Little-endian, low byte first; Put32 writes the low half first.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Big-endian, as PNG's length, CRC and size fields need.
void PutBig32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        s.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    // Returns false if the open, the write or the close fails; the file is closed even after a
    // short write.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "mls_skin_painter: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// 24-bit bottom-up BMP of the picture over the list background.
std::string Bmp(const Canvas& picture) {
    const Canvas c = picture.Flatten(kListBackground);
    // BMP rows are padded to a multiple of 4 bytes: a width of 2 gives 6 bytes, rounded to 8,
    // while a width of 8 gives exactly 24.
    const uint32_t stride = (c.w * 3 + 3) & ~3u;
    std::string s = "BM";
    // File size: the 14-byte file header plus the 40-byte info header (54 bytes in all), plus the
    // pixel rows.
    Put32(s, 54 + stride * c.h);
    Put32(s, 0);
    Put32(s, 54);
    // The info header follows: size 40, width, positive height, 1 plane, 24 bits, no compression,
    // the image size, and 2835 pixels per metre (72 dpi) on both axes.
    Put32(s, 40);
    Put32(s, c.w);
    Put32(s, c.h);
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, stride * c.h);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // A positive height means the rows are stored bottom-up, with each pixel written as blue,
    // green, red.
    for (int y = c.h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < c.w; ++x) {
            const Rgba p = c.px[y * c.w + x];
            row += static_cast<char>(p.b);
            row += static_cast<char>(p.g);
            row += static_cast<char>(p.r);
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

// GIF with a 3-3-2 colour cube; LZW with a clear code often enough that
// every code stays 9 bits wide.
std::string Gif(const Canvas& picture) {
    // GIF has no partial alpha here, so the picture is first flattened over the list background.
    const Canvas c = picture.Flatten(kListBackground);
    std::string s = "GIF89a";
    Put16(s, c.w);
    Put16(s, c.h);
    s += static_cast<char>(0xF7);  // global table of 256 colours
    s += '\0';
    s += '\0';
    // Palette index i holds red in bits 7 to 5, green in bits 4 to 2 and blue in bits 1 to 0, each
    // scaled to 0..255; index 0xE0 is full red.
    for (int i = 0; i < 256; ++i) {
        s += static_cast<char>(((i >> 5) & 7) * 255 / 7);
        s += static_cast<char>(((i >> 2) & 7) * 255 / 7);
        s += static_cast<char>((i & 3) * 255 / 3);
    }
    // Image descriptor: placed at 0, 0, full size, with no local colour table.
    s += ',';
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, c.w);
    Put16(s, c.h);
    s += '\0';
    s += static_cast<char>(8);  // minimum code size

    std::string codes;
    uint32_t bits = 0;
    int count = 0;
    // Packs 9-bit codes least significant bit first, as the GIF LZW stream expects; any leftover
    // bits wait for the next code.
    auto emit = [&](uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            codes += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    constexpr uint32_t kClearCode = 256;
    constexpr uint32_t kEnd = 257;
    int sinceClear = 0;
    emit(kClearCode);
    for (const Rgba& p : c.px) {
        // After a clear, the next code is 258, and each code after the first adds an entry.
        // Clearing every 254 codes stops at 258 + 253 = 511, so the width never reaches 10 bits.
        if (sinceClear == 254) {
            emit(kClearCode);
            sinceClear = 0;
        }
        // Rounds each channel to the 3-3-2 cube so that the code is the palette index; red 255
        // gives (1785 + 127) / 255 = 7.
        emit(((p.r * 7 + 127) / 255) << 5 | ((p.g * 7 + 127) / 255) << 2 | ((p.b * 3 + 127) / 255));
        ++sinceClear;
    }
    emit(kEnd);
    // Flushes the final partial byte.
    if (count > 0) {
        codes += static_cast<char>(bits & 0xFF);
    }
    // LZW data goes out in sub-blocks of at most 255 bytes, each led by its length. A zero-length
    // block ends the image and ';' ends the file.
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        s += static_cast<char>(n);
        s += codes.substr(at, n);
    }
    s += '\0';
    s += ';';
    return s;
}

// The chunk length counts only the data, while zlib's crc32 covers the type and the data.
std::string PngChunk(const char* type, const std::string& data) {
    std::string s;
    PutBig32(s, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    s += body;
    PutBig32(s, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
    return s;
}

std::string Png(const Canvas& c) {
    std::string raw;
    // Each row starts with filter byte 0 (no filter), followed by straight RGBA pixels, which PNG
    // expects.
    for (int y = 0; y < c.h; ++y) {
        raw += '\0';
        for (int x = 0; x < c.w; ++x) {
            const Rgba p = c.px[y * c.w + x];
            raw += static_cast<char>(p.r);
            raw += static_cast<char>(p.g);
            raw += static_cast<char>(p.b);
            raw += static_cast<char>(p.a);
        }
    }
    // compressBound sizes the buffer for the worst case; compress2 at level 9 sets size to the
    // real length, and the buffer is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    std::string header;
    PutBig32(header, c.w);
    PutBig32(header, c.h);
    header += '\x08';  // 8 bits per channel
    header += '\x06';  // RGBA
    // Compression, filter and interlace methods are all 0.
    header += std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", packed) + PngChunk("IEND", "");
}

// An .ico with the pictures as 32-bit images and their masks.
std::string Ico(const std::vector<Canvas>& images) {
    std::string s;
    // Icon file header: reserved 0, type 1, then the image count.
    Put16(s, 0);
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(images.size()));
    std::vector<std::string> bodies;
    for (const Canvas& c : images) {
        std::string b;
        Put32(b, 40);
        Put32(b, c.w);
        // Height is doubled because an icon bitmap's height covers both the colour image and the
        // AND mask; the remaining header fields are zero.
        Put32(b, c.h * 2);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        // Colour image, bottom-up, as BGRA.
        for (int y = c.h - 1; y >= 0; --y) {
            for (int x = 0; x < c.w; ++x) {
                const Rgba p = c.px[y * c.w + x];
                b += static_cast<char>(p.b);
                b += static_cast<char>(p.g);
                b += static_cast<char>(p.r);
                b += static_cast<char>(p.a);
            }
        }
        // The mask uses one bit per pixel, with rows padded to 32 bits, so both 16 and 32 pixel
        // widths give 4 bytes.
        const int maskStride = ((c.w + 31) / 32) * 4;
        for (int y = c.h - 1; y >= 0; --y) {
            std::string row(maskStride, '\0');
            for (int x = 0; x < c.w; ++x) {
                if (c.px[y * c.w + x].a == 0) {
                    // Fully transparent pixels set their mask bit, with the highest bit of each
                    // byte first.
                    row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
                }
            }
            b += row;
        }
        bodies.push_back(b);
    }
    // Image data starts after the 6-byte header and one 16-byte entry per image; two images give
    // 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // Width and height take one byte each, which 32 and 16 fit. Then come colour count and
        // reserved 0, 1 plane, 32 bits, the body size, and its offset.
        s += static_cast<char>(images[i].w);
        s += static_cast<char>(images[i].h);
        s += '\0';
        s += '\0';
        Put16(s, 1);
        Put16(s, 32);
        Put32(s, static_cast<uint32_t>(bodies[i].size()));
        Put32(s, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const std::string& b : bodies) {
        s += b;
    }
    return s;
}

// ---- The pictures.

// Tree state icons: a triangle pointing right (collapsed) or down.
Canvas Arrow(bool expanded, bool hot) {
    Canvas c(16, 16);
    const Rgba color = hot ? kLightBlue : kGrey;
    // Expanded points down; collapsed points right. The hot form is light blue, otherwise grey.
    if (expanded) {
        c.Triangle(4, 6, 12, 6, 8, 11, color);
    } else {
        c.Triangle(6, 4, 6, 12, 11, 8, color);
    }
    return c;
}

Canvas Folder(bool open, bool hot) {
    Canvas c(16, 16);
    const Rgba body = hot ? kLightBlue : kYellow;
    // The tab and back panel are drawn darker; an open folder adds a front flap in the full
    // colour.
    c.RoundRect(1, 3, 7, 6, 1, Scale(body, 0.8));
    c.RoundRect(1, 4.5, 15, 13.5, 1.2, Scale(body, 0.85));
    if (open) {
        // The front flap is two triangles and a strip over the back panel.
        c.Triangle(3, 7, 16, 7, 14, 13.5, body);
        c.Fill(3, 7, 15, 8, body);
        c.Triangle(3, 7, 1.5, 13.5, 14, 13.5, body);
    }
    return c;
}

Canvas Playlist(bool hot) {
    Canvas c(16, 16);
    const Rgba color = hot ? kLightBlue : kGrey;
    for (int i = 0; i < 3; ++i) {
        // Three bars, 1.6 high and 4 apart, then a play triangle at the lower right.
        c.Fill(2, 3 + i * 4, 10, 4.6 + i * 4, color);
    }
    c.Triangle(11, 9, 11, 15, 15.5, 12, hot ? kWhite : kBlue);
    return c;
}

Canvas Note() {
    Canvas c(16, 16);
    c.Disc(5, 12, 2.6, kGrey);
    c.Fill(6.6, 2, 8, 12, kGrey);
    c.Triangle(8, 2, 13, 4, 8, 6, kGrey);
    return c;
}

Canvas Film() {
    Canvas c(16, 16);
    c.RoundRect(1, 3, 15, 13, 1.5, kGrey);
    for (int i = 0; i < 4; ++i) {
        // Sprocket holes are painted in the opaque list background rather than cut out, so they
        // match the background once flattened into BMP.
        c.Fill(2.5 + i * 3.3, 4, 4.2 + i * 3.3, 5.4, kListBackground);
        c.Fill(2.5 + i * 3.3, 10.6, 4.2 + i * 3.3, 12, kListBackground);
    }
    return c;
}

Canvas Speaker() {
    Canvas c(16, 16);
    c.Fill(2, 6, 5, 10, kOrange);
    c.Triangle(4, 8, 9, 3, 9, 13, kOrange);
    c.Ring(9, 8, 3.5, 1.2, kOrange);
    return c;
}

Canvas Equalizer() {
    Canvas c(16, 16);
    // Bar heights measured up from a baseline at y = 14.
    const double heights[] = {7, 12, 9, 5};
    for (int i = 0; i < 4; ++i) {
        c.Fill(2 + i * 3.3, 14 - heights[i], 4.3 + i * 3.3, 14, kOrange);
    }
    return c;
}

Canvas Check() {
    Canvas c(16, 16);
    // Two strokes that meet at (6.5, 12).
    c.Line(3, 8.5, 6.5, 12, 2, kGreen);
    c.Line(6.5, 12, 13, 4, 2, kGreen);
    return c;
}

Canvas DownArrow(Rgba color) {
    Canvas c(16, 16);
    c.Fill(6.5, 2, 9.5, 9, color);
    c.Triangle(3, 8, 13, 8, 8, 14, color);
    return c;
}

Canvas UpArrow(Rgba color) {
    Canvas c(16, 16);
    c.Fill(6.5, 7, 9.5, 14, color);
    c.Triangle(3, 8, 13, 8, 8, 2, color);
    return c;
}

Canvas Pause(Rgba color) {
    Canvas c(16, 16);
    c.Fill(4, 3, 7, 13, color);
    c.Fill(9, 3, 12, 13, color);
    return c;
}

Canvas Clock(Rgba color) {
    Canvas c(16, 16);
    c.Ring(8, 8, 5.5, 1.4, color);
    c.Line(8, 8, 8, 4.5, 1.3, color);
    c.Line(8, 8, 10.5, 9.5, 1.3, color);
    return c;
}

Canvas Cross(Rgba color) {
    Canvas c(16, 16);
    c.Disc(8, 8, 6.5, color);
    // A white diagonal cross over the disc.
    c.Line(5.5, 5.5, 10.5, 10.5, 1.6, kWhite);
    c.Line(10.5, 5.5, 5.5, 10.5, 1.6, kWhite);
    return c;
}

Canvas Dot(Rgba color) {
    Canvas c(16, 16);
    c.Disc(8, 8, 3, color);
    return c;
}

Canvas Magnifier(Rgba color) {
    Canvas c(16, 16);
    c.Ring(6.5, 6.5, 4, 1.6, color);
    c.Line(9.5, 9.5, 14, 14, 2.2, color);
    return c;
}

// Header pieces: left edge, right edge, middle, in three states.
enum class HeaderState { Normal, Hot, Pressed };
// Height is 24. An edge below 0 gives a light left column, above 0 a right separator from 3 to 21,
// and 0 neither. Every piece has a dark bottom row.
Canvas HeaderPiece(int width, HeaderState state, int edge) {
    Canvas c(width, 24);
    Rgba top{0x2a, 0x2e, 0x2a, 255};
    Rgba bottom{0x16, 0x1c, 0x16, 255};
    if (state == HeaderState::Hot) {
        top = {0x2c, 0x44, 0x62, 255};
        bottom = {0x1a, 0x2c, 0x44, 255};
    } else if (state == HeaderState::Pressed) {
        // Pressed swaps the normal gradient, so it runs from dark to light.
        std::swap(top, bottom);
    }
    c.VerticalGradient(top, bottom);
    if (edge < 0) {
        c.Fill(0, 0, 1, 24, Scale(top, 1.4));
    } else if (edge > 0) {
        c.Fill(width - 1, 3, width, 21, Rgba{0x40, 0x44, 0x40, 255});
    }
    c.Fill(0, 23, width, 24, Rgba{0x0a, 0x0a, 0x0a, 255});
    return c;
}

// Bar buttons (24 x 20): a glyph over a state background.
enum class ButtonState { Normal, Hover, Pressed };
Canvas BarButton(const std::function<void(Canvas&, Rgba)>& glyph, ButtonState state) {
    Canvas c(24, 20);
    // A normal button has no background, so its clear pixels become the list background in the
    // BMP.
    if (state != ButtonState::Normal) {
        c.RoundRect(0.5, 0.5, 23.5, 19.5, 3,
                    state == ButtonState::Hover ? Rgba{0x2c, 0x3c, 0x52, 255}
                                                : Rgba{0x1a, 0x28, 0x3a, 255});
    }
    // The glyph is grey when normal and white when hovered or pressed.
    glyph(c, state == ButtonState::Normal ? kGrey : kWhite);
    return c;
}

void PlusGlyph(Canvas& c, Rgba k) {
    c.Fill(11, 5, 13, 15, k);
    c.Fill(7, 9, 17, 11, k);
}
void MinusGlyph(Canvas& c, Rgba k) {
    c.Fill(7, 9, 17, 11, k);
}
void ListGlyph(Canvas& c, Rgba k) {
    for (int i = 0; i < 3; ++i) {
        c.Fill(6, 5 + i * 4, 18, 6.6 + i * 4, k);
    }
}
void ModeGlyph(Canvas& c, Rgba k) {
    c.Ring(12, 10, 5, 1.5, k);
    c.Triangle(15, 3.5, 19, 6.5, 14.5, 7.5, k);
}
void StopGlyph(Canvas& c, Rgba k) {
    c.RoundRect(7, 5, 17, 15, 1.5, k);
}

// A row button image: four frames side by side (normal, hot, pressed,
// disabled), each a rounded pill with a glyph at its left.
Canvas FourFrames(int frameWidth, int height, Rgba accent,
                  const std::function<void(Canvas&, double, Rgba)>& glyph) {
    Canvas c(frameWidth * 4, height);
    // Fills for normal, hot and pressed are the accent scaled by 0.55, 0.8 and 0.4; disabled uses
    // a fixed grey.
    const Rgba fills[4] = {Scale(accent, 0.55), Scale(accent, 0.8), Scale(accent, 0.4),
                           Rgba{0x3a, 0x3a, 0x3a, 255}};
    const Rgba ink[4] = {kWhite, kWhite, Rgba{0xd0, 0xd0, 0xd0, 255}, Rgba{0x80, 0x80, 0x80, 255}};
    for (int f = 0; f < 4; ++f) {
        const double x = f * frameWidth;
        // A radius of height/2 - 1 makes nearly round ends; height 20 gives 9. The glyph starts 4
        // pixels into each frame.
        c.RoundRect(x + 0.5, 0.5, x + frameWidth - 0.5, height - 0.5, height / 2.0 - 1, fills[f]);
        glyph(c, x + 4, ink[f]);
    }
    return c;
}

// Draws the gradient, then gives every pixel the same alpha, replacing the gradient's own.
Canvas ProgressFill(int w, int h, Rgba top, Rgba bottom, uint8_t alpha) {
    Canvas c(w, h);
    c.VerticalGradient(top, bottom);
    for (Rgba& p : c.px) {
        p.a = alpha;
    }
    return c;
}

// The error tip: its left part with the pointer (18 x 30), body (1 x 25),
// right edge (3 x 25), icon (14 x 15), and the callout's pointer and body.
constexpr Rgba kTipFill{0xfd, 0xf0, 0xc8, 255};
constexpr Rgba kTipBorder{0xc8, 0x8a, 0x2a, 255};

Canvas TipLeft() {
    Canvas c(18, 30);
    // A border triangle with a smaller fill triangle inside makes the pointer. The body reaches x
    // = 22, past the 18-pixel canvas, so its right side is cut square to join TipBody.
    c.Triangle(8, 0, 3, 6, 13, 6, kTipBorder);
    c.Triangle(8, 1.8, 4.8, 5.8, 11.2, 5.8, kTipFill);
    c.RoundRect(0, 5, 22, 30, 3, kTipBorder);
    c.RoundRect(1, 6, 22, 29, 2.5, kTipFill);
    return c;
}

Canvas TipBody() {
    // A single column: border at the top and bottom pixels, fill between them.
    Canvas c(1, 25, kTipFill);
    c.px[0] = kTipBorder;
    c.px[24] = kTipBorder;
    return c;
}

Canvas TipRight() {
    Canvas c(3, 25);
    // The rectangles start at -3, so only their rounded right ends fall on the canvas.
    c.RoundRect(-3, 0, 3, 25, 2.5, kTipBorder);
    c.RoundRect(-3, 1, 2, 24, 2, kTipFill);
    return c;
}

Canvas Warning() {
    Canvas c(14, 15);
    c.Triangle(7, 1, 0.5, 13.5, 13.5, 13.5, kOrange);
    // The exclamation mark's bar and dot.
    c.Fill(6.2, 5, 7.8, 10, kWhite);
    c.Fill(6.2, 11, 7.8, 12.5, kWhite);
    return c;
}

// The callout's pointer over clear pixels: the pixels that are not clear
// (stored as 0) make the window's shape.
Canvas CalloutPointer() {
    Canvas c(12, 5);
    // An upward triangle with its base on the bottom row.
    c.Triangle(0, 5, 12, 5, 6, 0, kTipBorder);
    return c;
}

// The file name and its encoded bytes, collected so that writing happens only after every picture
// is made.
struct Output {
    std::string name;
    std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 when the folder is missing and with 1 on a write failure; it returns 0 only
    // after every file is written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: mls_skin_painter <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<Output> out;
    // Each helper names the file by id and format and encodes the canvas at once; nothing is
    // written until the end.
    auto image = [&](int id, const Canvas& c) {
        out.push_back({"image_" + std::to_string(id) + ".bmp", Bmp(c)});
    };
    auto gif = [&](int id, const Canvas& c) {
        out.push_back({"image_" + std::to_string(id) + ".gif", Gif(c)});
    };
    auto png = [&](int id, const Canvas& c) {
        out.push_back({"png_" + std::to_string(id) + ".png", Png(c)});
    };

    // The list's background tile and two file glyphs.
    {
        Canvas tile(8, 8, kListBackground);
        // The tile's bottom row is slightly lighter than the rest.
        tile.Fill(0, 7, 8, 8, Rgba{0x15, 0x15, 0x15, 255});
        image(201, tile);
    }
    image(203, Note());
    image(207, Film());
    // Tree state icons: 205/206 collapsed, 209/210 expanded (hot second).
    image(205, Arrow(false, false));
    image(206, Arrow(false, true));
    image(209, Arrow(true, false));
    image(210, Arrow(true, true));
    // The header's background and its items' edges and middles.
    {
        Canvas background(4, 24);
        background.VerticalGradient(Rgba{0x24, 0x2a, 0x24, 255}, Rgba{0x14, 0x1e, 0x14, 255});
        image(211, background);
    }
    image(216, HeaderPiece(2, HeaderState::Normal, -1));
    image(217, HeaderPiece(2, HeaderState::Normal, 1));
    image(221, HeaderPiece(8, HeaderState::Normal, 0));
    image(214, HeaderPiece(2, HeaderState::Hot, -1));
    image(215, HeaderPiece(2, HeaderState::Hot, 1));
    image(213, HeaderPiece(8, HeaderState::Hot, 0));
    image(219, HeaderPiece(2, HeaderState::Pressed, -1));
    image(220, HeaderPiece(2, HeaderState::Pressed, 1));
    image(218, HeaderPiece(8, HeaderState::Pressed, 0));
    // Playing marker and the download states (running, stopped, finished).
    gif(222, Equalizer());
    image(257, DownArrow(kGreen));
    image(256, Pause(kGrey));
    image(254, Check());
    image(255, Speaker());
    // Category groups: 225/226 open, 227/228 closed (hot first); playlists.
    image(225, Folder(true, true));
    image(226, Folder(true, false));
    image(227, Folder(false, true));
    image(228, Folder(false, false));
    image(231, Playlist(false));
    image(232, Playlist(true));
    // Tool bar: add, remove, list, mode in normal, hover and pressed form.
    const std::function<void(Canvas&, Rgba)> glyphs[4] = {PlusGlyph, MinusGlyph, ListGlyph,
                                                          ModeGlyph};
    const int normal[4] = {233, 234, 235, 236};
    const int hover[4] = {243, 242, 239, 240};
    const int pressed[4] = {251, 250, 247, 248};
    for (int i = 0; i < 4; ++i) {
        image(normal[i], BarButton(glyphs[i], ButtonState::Normal));
        image(hover[i], BarButton(glyphs[i], ButtonState::Hover));
        image(pressed[i], BarButton(glyphs[i], ButtonState::Pressed));
    }
    // Info bar's stop button: normal 252, pressed 246, hover 244.
    image(252, BarButton(StopGlyph, ButtonState::Normal));
    image(246, BarButton(StopGlyph, ButtonState::Pressed));
    image(244, BarButton(StopGlyph, ButtonState::Hover));
    // Header search button: normal 259, pressed 260, hover 261.
    gif(259, Magnifier(kGrey));
    gif(260, Magnifier(kBlue));
    gif(261, Magnifier(kWhite));

    // Row buttons, four frames each: upload 264, delete 265, pause 267,
    // upload again 268, retry 280.
    auto label = [](const std::function<void(Canvas&, double, double, Rgba)>& mark) {
        return [mark](Canvas& c, double x, Rgba ink) { mark(c, x, 10, ink); };
    };
    // The upload button is the only thing its row draws, so it carries
    // its caption.
    png(264, FourFrames(78, 20, kBlue, label([](Canvas& c, double x, double cy, Rgba k) {
                            c.Fill(x + 4, cy - 1, x + 7, cy + 5, k);
                            c.Triangle(x + 1.5, cy - 0.5, x + 9.5, cy - 0.5, x + 5.5, cy - 5.5, k);
                            c.Text("上传视频", x + 14, cy, 12, k);
                        })));
    png(265, FourFrames(40, 18, kRed, label([](Canvas& c, double x, double cy, Rgba k) {
                            c.Line(x + 2, cy - 4, x + 8, cy + 2, 1.6, k);
                            c.Line(x + 8, cy - 4, x + 2, cy + 2, 1.6, k);
                        })));
    png(267, FourFrames(40, 18, kOrange, label([](Canvas& c, double x, double cy, Rgba k) {
                            c.Fill(x + 2, cy - 5, x + 4, cy + 3, k);
                            c.Fill(x + 6, cy - 5, x + 8, cy + 3, k);
                        })));
    png(268, FourFrames(40, 18, kBlue, label([](Canvas& c, double x, double cy, Rgba k) {
                            c.Triangle(x + 1, cy - 1, x + 9, cy - 1, x + 5, cy - 6, k);
                            c.Fill(x + 3.5, cy - 1, x + 6.5, cy + 3, k);
                        })));
    png(280, FourFrames(40, 18, kGreen, label([](Canvas& c, double x, double cy, Rgba k) {
                            c.Ring(x + 5, cy - 1, 3.5, 1.4, k);
                            c.Triangle(x + 6, cy - 6.5, x + 10, cy - 4.5, x + 6, cy - 2.5, k);
                        })));
    // Upload states: 271 sending, 273 waiting, 270 ready, 276 failed; and
    // three further row marks.
    png(271, UpArrow(kLightBlue));
    png(273, Clock(kYellow));
    png(270, Pause(kGrey));
    png(276, Cross(kRed));
    png(266, Dot(kBlue));
    png(269, Dot(kGreen));
    png(277, Dot(kOrange));
    // Progress: 274 behind the title (translucent), 275 the bar.
    png(274, ProgressFill(4, 16, Rgba{0x3e, 0x72, 0xaa, 255}, Rgba{0x2a, 0x52, 0x80, 255}, 110));
    png(275, ProgressFill(4, 8, Rgba{0x5a, 0x9a, 0xe8, 255}, Rgba{0x1c, 0x76, 0xda, 255}, 255));
    // Callout of the upload error: pointer 278, body 279 (one pixel).
    png(278, CalloutPointer());
    png(279, Canvas(1, 1, kTipFill));
    // Error tip of the speed dialog: left part 286, body 284, right 287, icon 285.
    png(286, TipLeft());
    png(284, TipBody());
    png(287, TipRight());
    png(285, Warning());

    // Icons: 262 shown on an empty search, 263 on rows still updating.
    auto icon = [&](int id, const std::function<Canvas(int)>& paint) {
        // Writes the 32-pixel image first and then the 16-pixel one. Each painter scales a 16-unit
        // design by k = s / 16.
        out.push_back({"icon_" + std::to_string(id) + ".ico", Ico({paint(32), paint(16)})});
    };
    icon(262, [](int s) {
        Canvas c(s, s);
        const double k = s / 16.0;
        c.Ring(6.5 * k, 6.5 * k, 4 * k, 1.6 * k, kLightBlue);
        c.Line(9.5 * k, 9.5 * k, 14 * k, 14 * k, 2.2 * k, kLightBlue);
        return c;
    });
    icon(263, [](int s) {
        Canvas c(s, s);
        const double k = s / 16.0;
        c.Ring(8 * k, 8 * k, 5.5 * k, 1.6 * k, kGrey);
        c.Triangle(11 * k, 1 * k, 15 * k, 4 * k, 10.5 * k, 5.5 * k, kGrey);
        return c;
    });

    for (const Output& o : out) {
        // Writes in order and stops at the first failure with status 1; files written before it
        // stay in the folder.
        if (!WriteFile(folder + "/" + o.name, o.bytes)) {
            return 1;
        }
    }
    return 0;
}
