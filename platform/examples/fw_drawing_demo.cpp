// The drawing layer's picture: icons from the program's own resources, a
// BMP and a GIF "IMAGE" picture, a magenta-keyed copy over a pattern, a
// region made from a bitmap's pixels, and text shortened by a path
// ellipsis; drawn through DC handles and saved as drawing.png.
//
//   fw_drawing_demo <folder>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/stream.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_file.h"
#include "platform/framework/fw_picture.h"
#include "platform/module_resources.h"
#include "platform/ui/gdi/dib_bits.h"
#include "platform/ui/gdi/icons.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Canvas size in pixels; the whole picture is drawn on one bitmap of this size.
constexpr int kWidth = 520;
constexpr int kHeight = 300;
// Colour key: pixels of exactly this colour in the keyed copy's source let the background show.
constexpr COLORREF kMagenta = ui::Rgb(255, 0, 255);

// Finds resource id of type "IMAGE" and reads it through a memory file, an archive and a stream
// into OleLoadPicture; returns nullptr when the resource bytes cannot be had, otherwise a picture
// the caller must Release.
IPicture* LoadImageResource(uint32_t id) {
    HRSRC r = plat::FindResourceW(nullptr, MAKEINTRESOURCEW(id), u"IMAGE");
    const auto* bytes =
        static_cast<const BYTE*>(plat::LockResource(plat::LoadResource(nullptr, r)));
    if (bytes == nullptr) {
        return nullptr;
    }
    CMemFile file(bytes, plat::SizeofResource(nullptr, r));
    CArchive archive(&file, CArchive::load, 4096);
    auto* stream = new CArchiveStream(&archive);
    // The extra reference keeps the stream alive while OleLoadPicture uses it; the Release
    // afterwards gives it back.
    stream->AddRef();
    IPicture* picture = nullptr;
    OleLoadPicture(stream, 0, FALSE, IPicture::kIid, reinterpret_cast<void**>(&picture));
    stream->Release();
    return picture;
}

// A fixed 160 by 16 box at x, y; DT_NOPREFIX prints an ampersand as it is rather than as an
// underline mark.
void Caption(CDC& dc, int x, int y, const char16_t* text) {
    CRect r(x, y, x + 160, y + 16);
    dc.DrawText(text, -1, &r, ui::DT_SINGLELINE | ui::DT_NOPREFIX);
}

// The region of the bitmap's pixels that differ from black, row runs as
// rectangles (the pop-up shaping of the skin).
HRGN RegionFromBitmap(HDC display, HBITMAP bitmap) {
    // Room for the header plus three 4-byte colour masks, which a query may write after the
    // header.
    std::vector<uint8_t> info(sizeof(ui::BITMAPINFOHEADER) + 3 * 4);
    auto* bi = reinterpret_cast<ui::BITMAPINFO*>(info.data());
    bi->bmiHeader = ui::BITMAPINFOHEADER{};
    // With no buffer and zero lines the call only fills the header, giving the bitmap's width and
    // height.
    ui::GetDIBits(display, bitmap, 0, 0, nullptr, bi, ui::DIB_RGB_COLORS);
    const int w = bi->bmiHeader.biWidth;
    const int h = bi->bmiHeader.biHeight;
    // Asks for 32-bit BI_RGB, so each pixel is one uint32_t and a black pixel reads as 0.
    bi->bmiHeader.biBitCount = 32;
    bi->bmiHeader.biCompression = ui::BI_RGB;
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
    ui::GetDIBits(display, bitmap, 0, h, bits.data(), bi, ui::DIB_RGB_COLORS);
    // Space for the region header is kept at the front and filled at the end, once the rectangle
    // count is known.
    std::vector<uint8_t> data(sizeof(ui::RGNDATAHEADER));
    uint32_t count = 0;
    for (int row = 0; row < h; ++row) {
        const uint32_t* line = bits.data() + static_cast<size_t>(h - 1 - row) * w;  // bottom-up
        // Black pixels are skipped; each run of non-black pixels becomes one rectangle one pixel
        // high, so pixels 3 to 7 set in row 5 give {3, 5, 8, 6}.
        for (int x = 0; x < w;) {
            if (line[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && line[x] != 0) {
                ++x;
            }
            const ui::Rect r{start, row, x, row + 1};
            const auto* p = reinterpret_cast<const uint8_t*>(&r);
            data.insert(data.end(), p, p + sizeof r);
            ++count;
        }
    }
    ui::RGNDATAHEADER header;
    header.nCount = count;
    // Size of the rectangle list in bytes; the bounds cover the whole bitmap.
    header.nRgnSize = count * sizeof(ui::Rect);
    header.rcBound = ui::Rect{0, 0, w, h};
    std::memcpy(data.data(), &header, sizeof header);
    // The caller owns the returned region and deletes it.
    return ui::ExtCreateRegion(nullptr, static_cast<uint32_t>(data.size()),
                               reinterpret_cast<const ui::RGNDATA*>(data.data()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fw_drawing_demo <folder>\n");
        return 2;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    // The canvas is selected into a memory DC; the old bitmap is kept so the canvas can be
    // deselected before it is saved.
    canvas.Attach(ui::AdoptBitmap(ui::Bitmap::Create(kWidth, kHeight)));
    CBitmap* oldCanvas = dc.SelectObject(&canvas);
    dc.FillSolidRect(0, 0, kWidth, kHeight, ui::Rgb(236, 236, 240));
    dc.SetBkMode(ui::TRANSPARENT);
    CFont font;
    // The size is in tenths of a point, so 90 is 9 points.
    font.CreatePointFont(90, u"MS Shell Dlg", &dc);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetTextColor(ui::Rgb(30, 30, 40));

    // Icons of the program's two icon groups, small and large.
    Caption(dc, 16, 10, u"Icons (16 and 32)");
    for (int i = 0; i < 2; ++i) {
        // Icon groups 128 and 129, each loaded at 16 and at 32 pixels and destroyed once drawn.
        ui::HICON small = ui::LoadIconFromModule(nullptr, 128 + i, 16, 16);
        ui::HICON large = ui::LoadIconFromModule(nullptr, 128 + i, 32, 32);
        ui::DrawIconEx(dc, 16 + i * 60, 40, small, 16, 16, 0, nullptr, ui::DI_NORMAL);
        ui::DrawIconEx(dc, 40 + i * 60, 32, large, 32, 32, 0, nullptr, ui::DI_NORMAL);
        ui::DestroyIcon(small);
        ui::DestroyIcon(large);
    }

    // A BMP and a GIF picture, scaled 20 times; the GIF's magenta is
    // transparent and shows the background.
    Caption(dc, 180, 10, u"BMP and GIF pictures");
    for (int i = 0; i < 2; ++i) {
        // Resource 1 is the BMP and 2 the GIF.
        IPicture* picture = LoadImageResource(i == 0 ? 1 : 2);
        if (picture != nullptr) {
            int32_t w = 0;
            int32_t h = 0;
            picture->get_Width(&w);
            picture->get_Height(&h);
            // Picture sizes are in HIMETRIC units, which run upward, so the source starts at h
            // with height -h to keep the image upright; the whole picture fills 60 by 40 pixels.
            picture->Render(dc, 180 + i * 80, 32, 60, 40, 0, h, w, -h, nullptr);
            picture->Release();
        }
    }

    // A picture copied onto a checker pattern with magenta as its key.
    Caption(dc, 16, 100, u"Magenta-keyed copy");
    const CRect keyed(16, 124, 176, 224);
    for (int y = keyed.top; y < keyed.bottom; y += 10) {
        for (int x = keyed.left; x < keyed.right; x += 10) {
            // Checker of 10-pixel cells coloured by the parity of (x + y) / 10: at 16, 124 that is
            // 14, even, green; at 26, 124 it is 15, odd, yellow.
            dc.FillSolidRect(x, y, 10, 10,
                             ((x + y) / 10) % 2 ? ui::Rgb(250, 210, 60) : ui::Rgb(60, 150, 90));
        }
    }
    {
        CDC image;
        image.CreateCompatibleDC(&dc);
        CBitmap imageBits;
        // The bitmap reaches to keyed.right and keyed.bottom, so the image DC uses the same
        // coordinates as the canvas.
        imageBits.CreateCompatibleBitmap(&dc, keyed.right, keyed.bottom);
        CBitmap* oldImage = image.SelectObject(&imageBits);
        image.FillSolidRect(&keyed, kMagenta);
        image.FillSolidRect(keyed.left + 20, keyed.top + 20, 60, 60, ui::Rgb(30, 60, 200));
        CBrush ring(ui::Rgb(200, 30, 30));
        CBrush* oldBrush = image.SelectObject(&ring);
        image.Rectangle(keyed.left + 90, keyed.top + 30, keyed.left + 140, keyed.top + 80);
        image.SelectObject(oldBrush);
        // The mask: white where the image is magenta.
        CDC maskDc;
        maskDc.CreateCompatibleDC(&dc);
        CBitmap mask;
        // A one-plane, one-bit bitmap: the monochrome mask.
        mask.CreateBitmap(keyed.right, keyed.bottom, 1, 1, nullptr);
        CBitmap* oldMask = maskDc.SelectObject(&mask);
        // In a colour-to-mono copy, pixels equal to the source DC's background colour turn white
        // and all others black; in a mono-to-colour copy, white takes the target's background
        // colour and black its text colour, so white and black here keep the mask as it is.
        const COLORREF bk = dc.SetBkColor(ui::Rgb(255, 255, 255));
        const COLORREF text = dc.SetTextColor(ui::Rgb(0, 0, 0));
        image.SetBkColor(kMagenta);
        maskDc.BitBlt(keyed.left, keyed.top, keyed.Width(), keyed.Height(), &image, keyed.left,
                      keyed.top, ui::SRCCOPY);
        // XOR, AND with the mask, XOR again: where the mask is white the two XORs cancel and the
        // checker stays, and where it is black the AND clears the canvas and the second XOR leaves
        // the image.
        dc.BitBlt(keyed.left, keyed.top, keyed.Width(), keyed.Height(), &image, keyed.left,
                  keyed.top, ui::SRCINVERT);
        dc.BitBlt(keyed.left, keyed.top, keyed.Width(), keyed.Height(), &maskDc, keyed.left,
                  keyed.top, ui::SRCAND);
        dc.BitBlt(keyed.left, keyed.top, keyed.Width(), keyed.Height(), &image, keyed.left,
                  keyed.top, ui::SRCINVERT);
        // The canvas colours and the old selections are restored.
        dc.SetBkColor(bk);
        dc.SetTextColor(text);
        maskDc.SelectObject(oldMask);
        image.SelectObject(oldImage);
    }

    // A region made from a bitmap's non-black pixels, filled through a clip.
    Caption(dc, 200, 100, u"Region from a bitmap");
    {
        CDC shape;
        shape.CreateCompatibleDC(&dc);
        CBitmap shapeBits;
        // Pixels the loop leaves unset must read as zero, or the region scan would keep them.
        shapeBits.Attach(ui::AdoptBitmap(ui::Bitmap::Create(120, 100)));
        CBitmap* oldShape = shape.SelectObject(&shapeBits);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 120; ++x) {
                const int dx = x - 60;
                const int dy = y - 50;
                // An ellipse with half-axes 60 and 50, which fills the 120 by 100 bitmap, minus a
                // round hole of radius 15 at the centre, minus the corner right of 70 and below
                // 60.
                const bool disc = dx * dx * 25 + dy * dy * 36 < 50 * 50 * 36;
                const bool hole = dx * dx + dy * dy < 15 * 15;
                if (disc && !hole && !(y > 60 && x > 70)) {
                    shape.SetPixel(x, y, ui::Rgb(255, 255, 255));
                }
            }
        }
        // The bitmap is deselected first, because GetDIBits needs a bitmap that is not selected
        // into a DC.
        shape.SelectObject(oldShape);
        HDC display = ui::CreateCompatibleDcHandle(nullptr);
        HRGN region = RegionFromBitmap(display, shapeBits);
        ui::DeleteDC(display);
        // The region is built in bitmap coordinates and moved to the shape's place on the canvas.
        ui::OffsetRgn(region, 200, 124);
        // SaveDC and RestoreDC(-1) put back the clip that SelectClipRgn replaces.
        dc.SaveDC();
        ui::SelectClipRgn(dc, region);
        for (int y = 124; y < 224; y += 4) {
            // Green rises by 4 per stripe, from 80 at the top to 176 in the last stripe at 220,
            // below 255.
            dc.FillSolidRect(200, y, 120, 4,
                             ui::Rgb(40, static_cast<uint8_t>(80 + (y - 124)), 200));
        }
        dc.RestoreDC(-1);
        // SelectClipRgn keeps its own copy, so the region can be deleted here.
        ui::DeleteObject(region);
    }

    // Long paths shortened before their last part.
    Caption(dc, 16, 240, u"Path ellipsis");
    CRect box(16, 262, 260, 282);
    CBrush frame(ui::Rgb(120, 120, 140));
    dc.FrameRect(&box, &frame);
    // Inset from the frame; DT_PATH_ELLIPSIS keeps the last part of the path and replaces earlier
    // text with an ellipsis to fit.
    box.left += 4;
    dc.DrawText(u"C:\\Users\\Viewer\\Videos\\Recorded TV\\Season 4\\Episode 12.mpg", -1, &box,
                ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_PATH_ELLIPSIS);

    // Font and canvas are deselected before the bitmap is read and saved.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldCanvas);
    const std::string out = std::string(argv[1]) + "/drawing.png";
    if (!ui::BitmapOf(canvas)->SavePng(out)) {
        std::fprintf(stderr, "fw_drawing_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
