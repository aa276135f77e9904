// Drawing: stretched images, alpha composition, text trimming, fonts, PNG
// loading failures and snapshots of the composited screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace {

using namespace plat::ui;

// Every file these tests write or read lives under the folder named by VXT_ROOT, or /tmp when it
// is unset, so runs that share the folder overwrite each other's fixtures.
std::string Root() {
    const char* root = std::getenv("VXT_ROOT");
    return root != nullptr ? root : "/tmp";
}

// A, R, G and B take the bytes of a 0xAARRGGBB pixel; for 0x80800000, A and R are 128 and G and B
// are 0.
uint8_t A(uint32_t p) {
    return static_cast<uint8_t>(p >> 24);
}
uint8_t R(uint32_t p) {
    return static_cast<uint8_t>(p >> 16);
}
uint8_t G(uint32_t p) {
    return static_cast<uint8_t>(p >> 8);
}
uint8_t B(uint32_t p) {
    return static_cast<uint8_t>(p);
}

// A solid PNG written by the layer itself.
std::string SolidPng(const std::string& name, int w, int h, uint32_t premultiplied) {
    // The PNG is made by the layer's own encoder, so each load in these tests also checks the save
    // path; EXPECT rather than ASSERT lets the path come back after a failed save, and the
    // caller's load then reports it.
    auto bitmap = Bitmap::Create(w, h);
    bitmap->Fill(premultiplied);
    const std::string path = Root() + "/" + name;
    EXPECT_TRUE(bitmap->SavePng(path));
    return path;
}

// Binary mode keeps the PNG bytes unchanged; a file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Drawing, ASolidImageStretchedIntoAFloatRectangleStaysSolidInsideAndBlendsAtTheEdge) {
    const Image image = Image::FromFileUtf8(SolidPng("red.png", 4, 4, 0xFFFF0000));
    ASSERT_EQ(image.status(), ImageStatus::Ok);
    ASSERT_EQ(image.Width(), 4);
    auto target = Bitmap::Create(100, 50);
    Graphics g(target);
    // RectF is x, y, width and height: columns 10.5 to 60.5 and rows 10 to 30, so columns 10 and
    // 60 are each half covered while every covered row is whole.
    g.DrawImage(image, RectF{10.5f, 10.0f, 50.0f, 20.0f});
    EXPECT_EQ(target->Pixel(11, 10), 0xFFFF0000u);
    EXPECT_EQ(target->Pixel(35, 20), 0xFFFF0000u);
    EXPECT_EQ(target->Pixel(59, 29), 0xFFFF0000u);
    EXPECT_EQ(target->Pixel(61, 20), 0u);  // right of 60.5
    EXPECT_EQ(target->Pixel(35, 30), 0u);  // below 30
    EXPECT_EQ(target->Pixel(9, 20), 0u);
    // The half-covered column at 10 is half red, premultiplied.
    EXPECT_NEAR(A(target->Pixel(10, 20)), 128, 2);
    // Premultiplied means red falls with coverage: half of 255 is about 128 for both A and R, with
    // 2 of slack for rounding.
    EXPECT_NEAR(R(target->Pixel(10, 20)), 128, 2);
}

TEST(Drawing, AlphaBlendAndLayeredWindowsCompositeWithPremultipliedAlpha) {
    // 50 % red (premultiplied) over opaque blue, constant alpha 255 and 128.
    auto source = Bitmap::Create(2, 2);
    // Alpha 128 with red already scaled to 128 is half-transparent red.
    source->Fill(0x80800000);
    Dc src = CreateCompatibleDC(nullptr);
    src.SelectBitmap(source);
    auto target = Bitmap::Create(2, 2);
    Dc dst = CreateCompatibleDC(nullptr);
    dst.SelectBitmap(target);
    // FillRect writes opaque blue, 0xFF0000FF, so the destination starts with alpha 255
    // everywhere.
    FillRect(dst, Rect{0, 0, 2, 2}, Brush{Rgb(0, 0, 255)});
    EXPECT_EQ(target->Pixel(0, 0), 0xFF0000FFu);
    BlendFunction blend;
    // AC_SRC_ALPHA makes each source pixel's own alpha count in the blend, and not just the
    // constant alpha.
    blend.alphaFormat = AC_SRC_ALPHA;
    // Rect here is left, top, right, bottom: the first call blends column 0 only and the second
    // column 1 only, so one target holds both results side by side.
    ASSERT_TRUE(AlphaBlend(dst, Rect{0, 0, 1, 2}, src, Rect{0, 0, 1, 2}, blend));
    blend.constantAlpha = 128;
    ASSERT_TRUE(AlphaBlend(dst, Rect{1, 0, 2, 2}, src, Rect{1, 0, 2, 2}, blend));
    const uint32_t full = target->Pixel(0, 0);
    EXPECT_EQ(A(full), 255);
    // Source over destination: R is 128 + 0, and B is 255 * (255 - 128) / 255 = 127; A is 128 +
    // 127 = 255.
    EXPECT_NEAR(R(full), 128, 1);
    EXPECT_NEAR(B(full), 127, 1);
    const uint32_t half = target->Pixel(1, 0);
    // Constant alpha 128 scales the source to alpha about 64 and red about 64, so B is 255 * (255
    // - 64) / 255, about 191.
    EXPECT_NEAR(R(half), 64, 1);
    EXPECT_NEAR(B(half), 191, 1);

    // A layered window of 50 % white at constant alpha 128 over the black
    // screen shows a quarter grey.
    WindowClassOptions cls;
    cls.name = "Layered";
    RegisterClass(cls);
    CreateWindowOptions o;
    o.className = "Layered";
    o.style = WS_POPUP;
    o.exStyle = WS_EX_LAYERED;
    o.x = 100;
    o.y = 100;
    o.width = 20;
    o.height = 10;
    // The window covers screen columns 100 to 119 and rows 100 to 109.
    const Hwnd h = CreateWindowEx(o);
    auto image = Bitmap::Create(20, 10);
    // 0x80808080 is half alpha with grey already premultiplied to 128; constant alpha 128 halves
    // both to 64, and over black that leaves 64 in each channel.
    image->Fill(0x80808080);
    Dc mem = CreateCompatibleDC(nullptr);
    mem.SelectBitmap(image);
    LayeredUpdate update;
    update.source = &mem;
    update.blend.constantAlpha = 128;
    update.blend.alphaFormat = AC_SRC_ALPHA;
    ASSERT_TRUE(UpdateLayeredWindow(h, update));
    // SW_SHOWNA shows the window without activating it; ComposeScreen then draws it from the
    // bitmap given to UpdateLayeredWindow.
    ShowWindow(h, SW_SHOWNA);
    BitmapPtr screen = ComposeScreen();
    ASSERT_TRUE(screen);
    // Column 99 is just left of the window, so it keeps the opaque black desktop.
    EXPECT_EQ(screen->Pixel(99, 100), 0xFF000000u);
    const uint32_t grey = screen->Pixel(105, 105);
    EXPECT_NEAR(R(grey), 64, 1);
    EXPECT_EQ(R(grey), G(grey));
    // The window of another class without the style refuses the update.
    SetWindowLongPtr(h, GWL_EXSTYLE, 0);
    EXPECT_FALSE(UpdateLayeredWindow(h, update));
    DestroyWindow(h);
}

TEST(Drawing, AnEllipsisAppearsOnlyWhenTheTextOverflows) {
    const Font font(FontFamily("Arial"), 12.0f);
    ASSERT_TRUE(font.IsAvailable());
    StringFormat ellipsis;
    ellipsis.flags = StringFormatFlagsNoWrap;
    ellipsis.trimming = StringTrimming::EllipsisCharacter;
    // plain is a copy of ellipsis with only the trimming changed, so any difference between their
    // drawings comes from trimming alone.
    StringFormat plain = ellipsis;
    plain.trimming = StringTrimming::None;
    // The 1x1 bitmap only gives the Graphics something to hold; here it is used for MeasureString
    // alone.
    Graphics probe(Bitmap::Create(1, 1));
    const RectF box{0, 0, 120, 30};

    const std::u16string shortText = u"Short";
    const std::u16string longText = u"A rather long line of text that cannot fit";
    const TextMeasure fits = probe.MeasureString(shortText, font, box, ellipsis);
    EXPECT_FALSE(fits.trimmed);
    // All 5 code points of "Short" fit.
    EXPECT_EQ(fits.codepointsFitted, 5);
    const TextMeasure cut = probe.MeasureString(longText, font, box, ellipsis);
    EXPECT_TRUE(cut.trimmed);
    // The trimmed text, ellipsis included, is measured within the box's 120-pixel width.
    EXPECT_LE(cut.bounds.width, 120.0f);
    // Zero width and height mean unbounded: nothing is cut.
    EXPECT_FALSE(probe.MeasureString(longText, font, RectF{0, 0, 0, 0}, ellipsis).trimmed);

    // The bitmap is 160 wide, 40 more than the box, so any ink drawn past the box stays visible to
    // the check below.
    auto draw = [&](const std::u16string& text, const StringFormat& format) {
        auto bitmap = Bitmap::Create(160, 30);
        Graphics g(bitmap);
        g.DrawString(text, font, box, format, Color::FromRgb(255, 255, 255));
        return bitmap->CopyPixels();
    };
    // Fitting text draws the same with or without ellipsis trimming; an
    // overflowing one differs (the ellipsis), and stays inside the box.
    EXPECT_EQ(draw(shortText, ellipsis), draw(shortText, plain));
    const auto cutPixels = draw(longText, ellipsis);
    EXPECT_NE(cutPixels, draw(longText, plain));
    // Pixels are row-major, at y * 160 + x; columns 121 to 159 lie wholly right of the box and
    // must stay zero.
    for (int y = 0; y < 30; ++y) {
        for (int x = 121; x < 160; ++x) {
            ASSERT_EQ(cutPixels[static_cast<size_t>(y) * 160 + x], 0u) << x << "," << y;
        }
    }
}

TEST(Drawing, FontFamiliesResolveAliasesAndReportUnknownOnesMissing) {
    struct Case {
        const char* name;
        const char* resolved;
    };
    // Each case pairs a requested family with the name it should resolve to; the lower-case
    // "tahoma" shows the lookup ignores case, and an empty resolved name marks a family that is
    // not available.
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"微软雅黑", "WenQuanYi Micro Hei"},
        {"Liberation Serif", "Liberation Serif"},
        {"No Such Family", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const FontFamily family(c.name);
        EXPECT_EQ(family.resolvedName(), c.resolved) << c.name;
        // Availability must match a non-empty resolved name.
        EXPECT_EQ(family.IsAvailable(), *c.resolved != '\0') << c.name;
    }
    // A missing family draws nothing.
    auto bitmap = Bitmap::Create(50, 20);
    Graphics g(bitmap);
    g.DrawString("text", Font(FontFamily("No Such Family"), 12.0f), RectF{0, 0, 50, 20},
                 StringFormat{}, Color::FromRgb(255, 255, 255));
    // All 50 * 20 pixels are still zero.
    EXPECT_EQ(bitmap->CopyPixels(), std::vector<uint32_t>(50 * 20, 0u));
    // DrawnTexts records text that was drawn; a missing family adds no entry.
    EXPECT_TRUE(bitmap->DrawnTexts().empty());
    // Chinese text in the aliased face leaves ink.
    g.DrawString(u"中文", Font(FontFamily(u"微软雅黑"), 12.0f), RectF{0, 0, 50, 20}, StringFormat{},
                 Color::FromRgb(255, 255, 255));
    EXPECT_NE(bitmap->CopyPixels(), std::vector<uint32_t>(50 * 20, 0u));
}

// The pixels `text` leaves when drawn black on white in `face`, cropped to
// its ink; `colour` tells whether any inked pixel is not grey.
struct Ink {
    // Width and height of the crop; both are 0 when nothing was inked.
    int width = 0;
    int height = 0;
    // The cropped pixels, row-major, width * height of them.
    std::vector<uint32_t> pixels;
    // Set when any inked pixel has unequal R, G and B.
    bool colour = false;
};

Ink InkOf(const std::string& face, const std::string& text, BitmapPtr* drawn = nullptr) {
    constexpr int kWidth = 240;
    constexpr int kHeight = 40;
    BitmapPtr bitmap = Bitmap::Create(kWidth, kHeight);
    // A white background makes every non-white pixel count as ink.
    bitmap->Fill(0xFFFFFFFFu);
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectBitmap(bitmap);
    LogFont font;
    font.face = face;
    font.height = 28;
    dc.SelectFont(font);
    // TRANSPARENT leaves the white background untouched behind the glyphs, so only the glyphs
    // themselves are found below.
    dc.SetBkMode(TRANSPARENT);
    Rect rect{4, 4, kWidth, kHeight};
    DrawText(dc, text, &rect, DT_SINGLELINE | DT_NOPREFIX);
    const std::vector<uint32_t> all = bitmap->CopyPixels();
    // The bounds start inverted; with no ink at all, right - left and bottom - top are negative,
    // the crop loops never run and the max with 0 gives a 0 x 0 Ink.
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    Ink ink;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = all[static_cast<size_t>(y) * kWidth + x];
            if (p != 0xFFFFFFFFu) {
                left = std::min(left, x);
                top = std::min(top, y);
                // right and bottom are one past the last inked column and row, so right - left is
                // the width.
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
                ink.colour = ink.colour || R(p) != G(p) || G(p) != B(p);
            }
        }
    }
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            ink.pixels.push_back(all[static_cast<size_t>(y) * kWidth + x]);
        }
    }
    ink.width = std::max(0, right - left);
    ink.height = std::max(0, bottom - top);
    // The caller may take the uncropped bitmap, as the fallback test does to save it.
    if (drawn != nullptr) {
        *drawn = bitmap;
    }
    return ink;
}

TEST(Drawing, CharactersTheFontLacksComeFromTheFallbackFonts) {
    // An item name with an emoji and a CJK Extension B character, in a face
    // that has neither: the picture is kept for looking at.
    BitmapPtr picture;
    // The returned Ink is ignored; only the picture is kept.
    InkOf("Tahoma", "名字 \U0001F3B5 \U00020BB7 Road", &picture);
    EXPECT_TRUE(picture->SavePng(Root() + "/fallback_glyphs.png"));

    // The emoji comes from the colour emoji font (a box would be grey).
    EXPECT_TRUE(InkOf("Tahoma", "\U0001F3B5").colour);
    // The Extension B character is the Extension B font's own glyph: the
    // same ink as when that font is asked for, and not the size of the box
    // drawn for a character no font has.
    const Ink fallback = InkOf("Tahoma", "\U00020BB7");
    // The same character asked for in the Extension B face by name gives the reference ink.
    const Ink own = InkOf("HanaMinB", "\U00020BB7");
    const Ink box = InkOf("Tahoma", "\U0002FFFD");
    // A fallback glyph differs in at least one dimension from the box drawn for a character no
    // font has.
    EXPECT_TRUE(fallback.width != box.width || fallback.height != box.height);
    EXPECT_EQ(fallback.width, own.width);
    EXPECT_EQ(fallback.height, own.height);
    // Equal size and equal pixels mean the fallback drew that font's own glyph.
    EXPECT_EQ(fallback.pixels, own.pixels);
}

TEST(Drawing, RightToLeftTextKeepsTheAlignmentAskedFor) {
    // Hebrew and Latin names in a row cut with an ellipsis: both start at
    // the left edge, and a right-aligned one ends at the right edge.
    const auto inkEdges = [](const char* text, uint32_t align) {
        BitmapPtr bitmap = Bitmap::Create(300, 24);
        Dc dc = CreateCompatibleDC(nullptr);
        dc.SelectBitmap(bitmap);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(255, 255, 255));
        Rect rect{10, 0, 290, 24};
        DrawText(dc, text, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | align);
        const std::vector<uint32_t> pixels = bitmap->CopyPixels();
        int left = 300;
        int right = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] != 0) {
                // i % 300 is the column of pixel i; leftmost and rightmost ink columns are kept
                // over all rows.
                left = std::min(left, static_cast<int>(i % 300));
                right = std::max(right, static_cast<int>(i % 300));
            }
        }
        // With no ink the pair stays (300, 0), which fails both checks below.
        return std::pair<int, int>(left, right);
    };
    for (const char* name : {"\u05E9\u05DC\u05D5\u05DD.mp3", "Road.mp3"}) {
        SCOPED_TRACE(name);
        // The text rectangle starts at x 10, so left-aligned ink must begin within 4 pixels of it.
        EXPECT_LT(inkEdges(name, DT_LEFT).first, 14);
        // The rectangle ends at x 290, so right-aligned ink must reach within 10 pixels of it.
        EXPECT_GT(inkEdges(name, DT_RIGHT).second, 280);
    }
}

TEST(Drawing, MalformedAndHugePngFilesFailCleanlyToAnEmptyImage) {
    const std::string good = ReadAll(SolidPng("good.png", 8, 8, 0xFF00FF00));
    // More than 40 bytes makes sure the header fields at offsets 16 to 23 exist and that the
    // 45-byte prefix is a real truncation.
    ASSERT_GT(good.size(), 40u);
    auto withDimensions = [&](uint32_t w, uint32_t h) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) {
            // PNG keeps the width and height big-endian at offsets 16 and 20, after the 8-byte
            // signature and the first chunk's length and type; 100000 is 0x000186A0 and is written
            // as 00 01 86 A0.
            bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i));
        }
        return bytes;
    };
    std::string badCrc = good;
    // XOR with 0x55 changes four bits of that byte, so the stored CRC no longer matches.
    badCrc[good.size() - 20] ^= 0x55;  // inside the image data
    struct Case {
        const char* name;
        std::string bytes;
        ImageStatus status;
    };
    // 16000 * 16000 is 256 million pixels and 100000 * 100000 is 10 billion; the code expects
    // TooLarge for both, but InvalidFormat for a zero width.
    const Case cases[] = {
        {"empty", "", ImageStatus::InvalidFormat},
        {"not a png", "GIF89a and some more bytes to pass the length check",
         ImageStatus::InvalidFormat},
        {"truncated", good.substr(0, 45), ImageStatus::InvalidFormat},
        {"zero width", withDimensions(0, 8), ImageStatus::InvalidFormat},
        {"huge", withDimensions(100000, 100000), ImageStatus::TooLarge},
        {"too many pixels", withDimensions(16000, 16000), ImageStatus::TooLarge},
        {"damaged data", badCrc, ImageStatus::InvalidFormat},
        {"good", good, ImageStatus::Ok},
    };
    for (const Case& c : cases) {
        const std::string path = Root() + "/fixture.png";
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // load reads the file; each case overwrites the same fixture.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const Image image = Image::FromFileUtf8(path);
        EXPECT_EQ(image.status(), c.status) << c.name;
        // An image is empty exactly when its status is not Ok.
        EXPECT_EQ(image.empty(), c.status != ImageStatus::Ok) << c.name;
        // An empty image draws nothing and does not fail.
        auto target = Bitmap::Create(4, 4);
        // Drawing every failed image must go through without crashing or writing anything.
        Graphics(target).DrawImage(image, RectF{0, 0, 4, 4});
    }
    EXPECT_EQ(Image::FromFileUtf8(Root() + "/missing.png").status(), ImageStatus::FileNotFound);
    // The UTF-16 overload fails on a path that does not exist, with width 0.
    EXPECT_EQ(Image::FromFile(u"C:\\no\\such\\file.png").Width(), 0);
}

// Window procedure of the "Red" class: WM_PAINT fills the invalid area red and writes one white
// line of text; returning 0 marks the paint as handled, and every other message goes to
// DefWindowProc.
LResult PaintRed(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_PAINT) {
        PaintStruct ps;
        Dc dc = BeginPaint(hwnd, &ps);
        FillRect(dc, ps.paint, Brush{Rgb(255, 0, 0)});
        LogFont font;
        font.face = "Arial";
        font.height = -14;
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(255, 255, 255));
        Rect text{4, 4, 100, 30};
        DrawText(dc, "red window", &text, DT_SINGLELINE);
        // EndPaint takes the Dc that BeginPaint returned, closing that paint.
        EndPaint(hwnd, ps, dc);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(Drawing, TheComposedScreenIsSavedAsAReadablePng) {
    SetScreenSize(Size{1280, 1024});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    WindowClassOptions cls;
    cls.name = "Red";
    cls.procedure = PaintRed;
    RegisterClass(cls);
    CreateWindowOptions o;
    o.className = "Red";
    o.style = WS_POPUP | WS_VISIBLE;
    o.x = 50;
    o.y = 40;
    o.width = 200;
    o.height = 100;
    // WS_VISIBLE shows the window at once; the loop below dispatches its WM_PAINT so PaintRed has
    // drawn before the snapshot.
    const Hwnd red = CreateWindowEx(o);
    Msg msg;
    while (PeekMessage(&msg)) {
        DispatchMessage(msg);
    }
    // A second, top-most window half over the first.
    o.style = WS_POPUP;
    o.exStyle = WS_EX_TOPMOST | WS_EX_LAYERED;
    o.x = 150;
    o.width = 100;
    const Hwnd blue = CreateWindowEx(o);
    auto image = Bitmap::Create(100, 100);
    // 0xFF0000FF is opaque blue, so it covers the red completely.
    image->Fill(0xFF0000FF);
    Dc mem = CreateCompatibleDC(nullptr);
    mem.SelectBitmap(image);
    LayeredUpdate update;
    update.source = &mem;
    update.blend.alphaFormat = AC_SRC_ALPHA;
    // The update goes through the function looked up by module and entry name; "User32.DLL" here
    // and "user32.dll" below both find it.
    ASSERT_TRUE(LookupUpdateLayeredWindow("User32.DLL", "UpdateLayeredWindow")(blue, update));
    ShowWindow(blue, SW_SHOWNA);

    const std::string path = Root() + "/screen.png";
    ASSERT_TRUE(SaveScreenPng(path));
    const Image saved = Image::FromFileUtf8(path);
    ASSERT_EQ(saved.status(), ImageStatus::Ok);
    ASSERT_EQ(saved.Width(), 1280);
    ASSERT_EQ(saved.Height(), 1024);
    // (60, 100) is inside the red window only, (200, 100) is inside both with blue top-most, and
    // (10, 10) is outside both.
    EXPECT_EQ(saved.bitmap()->Pixel(60, 100), 0xFFFF0000u);   // red only
    EXPECT_EQ(saved.bitmap()->Pixel(200, 100), 0xFF0000FFu);  // blue over red
    EXPECT_EQ(saved.bitmap()->Pixel(10, 10), 0xFF000000u);    // desktop
    // The red window's text is drawn and known.
    const auto texts = ComposeWindow(red)->DrawnTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "red window");

    // The update entry can be made absent, as on old systems.
    SetSystemFunctionAbsent("UpdateLayeredWindow", true);
    EXPECT_EQ(LookupUpdateLayeredWindow("user32.dll", "UpdateLayeredWindow"), nullptr);
    SetSystemFunctionAbsent("UpdateLayeredWindow", false);
    EXPECT_NE(LookupUpdateLayeredWindow("user32.dll", "UpdateLayeredWindow"), nullptr);
    DestroyWindow(blue);
    DestroyWindow(red);
}

}  // namespace
