// The skin's drawing tools: alpha blending of skin bitmaps, the reused fill
// bitmap, regions made from a bitmap's pixels, the double buffer on both of
// its paths, the parent's background behind a child, the GDI+ canvas and
// GDI fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "mls/skin/gdi_draw_helper.h"
#include "mls/skin/gdi_font.h"
#include "mls/skin/image_canvas.h"
#include "mls/skin/resource_mgr.h"
#include "mls/skin/skin_mem_dc.h"
#include "mls/skin/skin_module.h"
#include "mls/skin/skin_rect.h"
#include "platform/module_resources.h"
#include "platform/ui/dib_section.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/dib_bits.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/image.h"

namespace {

namespace ui = plat::ui;

// Each test draws on a 100 by 60 white bitmap in a memory DC. The module is started for every
// test, and TearDown releases the cache before Uninit because GDI+ objects must be freed before
// GDI+ shuts down.
class DrawToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SkinControl::GetSkinModule().Init());
        dc_.CreateCompatibleDC(nullptr);
        canvas_.Attach(ui::AdoptBitmap(ui::Bitmap::Create(100, 60)));
        old_ = dc_.SelectObject(&canvas_);
        dc_.FillSolidRect(0, 0, 100, 60, ui::Rgb(255, 255, 255));
    }
    void TearDown() override {
        dc_.SelectObject(old_);
        cache_.ReleaseAll();
        SkinControl::GetSkinModule().Uninit();
    }
    // Loading an id that is already cached returns FALSE but keeps the entry, so GetBitmap still
    // finds it when a test calls this twice for the same id.
    HBITMAP Skin(UINT id) {
        cache_.LoadPngResource(id, plat::AfxGetResourceHandle());
        return cache_.GetBitmap(id);
    }
    // A bitmap of the given pixels (0x00RRGGBB; 0 fully transparent, any
    // other opaque), top row first.
    static HBITMAP Pixels(int w, int h, const std::vector<uint32_t>& px) {
        auto bitmap = ui::Bitmap::Create(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Each pixel gets alpha 0xFF unless it is 0; for example, 0x804020 is stored as
                // 0xFF804020 and the key colour 0 stays 0.
                const uint32_t p = px[y * w + x];
                bitmap->SetPixel(x, y, p == 0 ? 0 : 0xFF000000u | p);
            }
        }
        return ui::AdoptBitmap(bitmap);
    }

    // What a tool drew, into the test's root (kept with VXT_KEEP_ROOT).
    static void SaveForALook(const ui::BitmapPtr& bitmap, const char* name) {
        // Runs only when VXT_ROOT is set; otherwise nothing is written.
        if (const char* root = std::getenv("VXT_ROOT"); root != nullptr && bitmap) {
            EXPECT_TRUE(bitmap->SavePng(std::string(root) + "/" + name));
        }
    }

    CDC dc_;
    CBitmap canvas_;
    CBitmap* old_ = nullptr;
    SkinControl::CResourceMgr cache_;
};

TEST_F(DrawToolsTest, AOnePixelBitmapFillsALargeRectangle) {
    HBITMAP body = Skin(279);
    ASSERT_NE(body, nullptr);
    SkinControl::CGDIDrawHelper helper(&dc_);
    const RECT dest{10, 10, 90, 50};
    // The single source pixel is stretched over the 80 by 40 destination.
    EXPECT_TRUE(helper.AlphaDraw(body, &dest, 0, 0, 1, 1, 255));
    EXPECT_EQ(dc_.GetPixel(10, 10), ui::Rgb(0xfd, 0xf0, 0xc8));
    // Right and bottom edges are exclusive: (89, 49) is filled and (90, 50) is still white.
    EXPECT_EQ(dc_.GetPixel(89, 49), ui::Rgb(0xfd, 0xf0, 0xc8));
    EXPECT_EQ(dc_.GetPixel(90, 50), ui::Rgb(255, 255, 255));
    // Text goes through the helper's own DC members onto the target.
    helper.SetTextColor(ui::Rgb(0, 0, 0));
    EXPECT_EQ(dc_.GetTextColor(), ui::Rgb(0, 0, 0));
}

TEST_F(DrawToolsTest, PerPixelAlphaKeepsTheTargetUnderTransparentPixels) {
    HBITMAP pointer = Skin(286);  // a callout with transparent corners
    ASSERT_NE(pointer, nullptr);
    SkinControl::CGDIDrawHelper helper(&dc_);
    // The destination also serves as the source rectangle, so the 18 by 30 area is drawn at its
    // own size.
    const RECT dest{0, 0, 18, 30};
    EXPECT_TRUE(helper.AlphaDraw(pointer, &dest, &dest, 255));
    EXPECT_EQ(dc_.GetPixel(0, 0), ui::Rgb(255, 255, 255));
    EXPECT_NE(dc_.GetPixel(8, 15), ui::Rgb(255, 255, 255));
}

TEST_F(DrawToolsTest, TheFillBitmapIsReusedForTheSameRectangle) {
    SkinControl::CGDIDrawHelper helper(&dc_);
    const RECT a{0, 0, 20, 10};
    EXPECT_TRUE(helper.FillAlpha(&a, ui::Rgb(0, 0, 0), 128));
    HBITMAP first = helper.FillBitmap();
    EXPECT_NE(first, nullptr);
    EXPECT_TRUE(helper.FillAlpha(&a, ui::Rgb(0, 0, 0), 128));
    EXPECT_EQ(helper.FillBitmap(), first);
    // Worked numbers: black at alpha 128 over white leaves about 255 * 127 / 255 = 127, and a
    // second pass about 127 * 127 / 255 = 63, which lies inside the 40 to 100 band.
    const COLORREF half = dc_.GetPixel(5, 5);  // twice half black over white
    EXPECT_LT(half & 0xFF, 100u);
    EXPECT_GT(half & 0xFF, 40u);
    // A rectangle of another size, fully opaque, must still get a bitmap and paint solid black.
    const RECT b{30, 0, 60, 10};
    EXPECT_TRUE(helper.FillAlpha(&b, ui::Rgb(0, 0, 0), 255));
    EXPECT_NE(helper.FillBitmap(), nullptr);
    EXPECT_EQ(dc_.GetPixel(40, 5), ui::Rgb(0, 0, 0));
    // A helper without a DC refuses both drawing calls.
    SkinControl::CGDIDrawHelper none(nullptr);
    EXPECT_FALSE(none.FillAlpha(&a, 0, 255));
    EXPECT_FALSE(none.AlphaDraw(nullptr, &a, 0, 0, 1, 1, 255));
}

TEST_F(DrawToolsTest, RegionsAreRowRunsOfTheOpaquePixels) {
    constexpr uint32_t K = 0x000000;  // the key colour: stored as 0
    constexpr uint32_t O = 0x804020;
    // The expected runs are x 1 to 2 in row 0, x 0 to 3 in row 1 and x 3 alone in row 2, which
    // makes three rectangles.
    HBITMAP mixed = Pixels(4, 3,
                           {K, O, O, K,  //
                            O, O, O, O,  //
                            K, K, K, O});
    HRGN region = SkinControl::CreateRegionFromBitmap(mixed, 0);
    ASSERT_NE(region, nullptr);
    // The first call asks for the size of the region data, and the second fills the buffer.
    std::vector<uint8_t> data(ui::GetRegionData(region, 0, nullptr));
    ui::GetRegionData(region, static_cast<uint32_t>(data.size()),
                      reinterpret_cast<ui::RGNDATA*>(data.data()));
    const auto* header = reinterpret_cast<const ui::RGNDATAHEADER*>(data.data());
    EXPECT_EQ(header->nCount, 3u);
    CRgn check;
    check.Attach(region);
    EXPECT_TRUE(check.PtInRegion(1, 0));
    EXPECT_FALSE(check.PtInRegion(0, 0));
    EXPECT_TRUE(check.PtInRegion(0, 1));
    EXPECT_TRUE(check.PtInRegion(3, 2));
    EXPECT_FALSE(check.PtInRegion(2, 2));

    // Nothing opaque: an empty region; all opaque: the whole bitmap (its
    // rows' rectangles merge).
    HRGN none = SkinControl::CreateRegionFromBitmap(Pixels(3, 2, {K, K, K, K, K, K}), 0);
    ASSERT_NE(none, nullptr);
    // Starts non-empty so that the check proves GetRgnBox wrote an empty box.
    RECT box{1, 1, 1, 1};
    CRgn noneRgn;
    noneRgn.Attach(none);
    noneRgn.GetRgnBox(&box);
    EXPECT_TRUE(CRect(box).IsRectEmpty());
    CRgn full;
    full.Attach(SkinControl::CreateRegionFromBitmap(Pixels(3, 2, {O, O, O, O, O, O}), 0));
    full.GetRgnBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 0, 3, 2));
    ui::DeleteObject(mixed);
    // A null bitmap gives no region at all, not an empty one.
    EXPECT_EQ(SkinControl::CreateRegionFromBitmap(nullptr, 0), nullptr);
}

// The double buffer, on the theme library's buffered paint and on its own
// memory DC: what reaches the target is the covered rectangle inside the
// target's clip, and nothing else.
struct MemDcCase {
    const char* name;
    // TRUE runs through the theme library's buffered paint; FALSE forces the memory DC by
    // unbinding BeginBufferedPaint.
    bool buffered;
    // The target's clip while the buffer goes: nullopt for none, else the
    // union of the rectangles (an empty list: an empty clip).
    std::optional<std::vector<RECT>> clip;
};

// The covered rectangle is (10,10)-(60,40) with a blue corner at (44,30)-(60,40). With the simple
// clip only (20,15)-(50,35) turns red. The complex clip meets the covered rectangle in
// (10,10)-(20,20), which is red, and in (50,30)-(60,40), which lies in the corner and is blue. The
// empty clip lets nothing through, and no clip lets all of the covered rectangle through.
TEST_F(DrawToolsTest, TheDoubleBufferReachesTheTargetOnlyInsideItsRectangleAndTheClip) {
    const RECT covered{10, 10, 60, 40};
    const RECT corner{44, 30, 60, 40};
    constexpr COLORREF kRed = ui::Rgb(200, 0, 0);
    constexpr COLORREF kBlue = ui::Rgb(0, 0, 200);
    const std::vector<RECT> simple{{20, 15, 50, 35}};
    const std::vector<RECT> complex{{5, 5, 20, 20}, {50, 30, 70, 50}};
    const MemDcCase cases[] = {
        {"buffered, simple clip", true, simple},
        {"memory, simple clip", false, simple},
        {"buffered, empty clip", true, std::vector<RECT>{}},
        {"memory, empty clip", false, std::vector<RECT>{}},
        {"buffered, no clip", true, std::nullopt},
        {"memory, no clip", false, std::nullopt},
        {"buffered, complex clip", true, complex},
        {"memory, complex clip", false, complex},
    };
    auto& module = SkinControl::GetSkinModule();
    // Saved so the real function is put back after the loop; clearing it makes Begin skip the
    // buffered paint, which needs both the begin and the end functions bound.
    const auto begin = module.m_pfnBeginBufferedPaint;
    for (const MemDcCase& c : cases) {
        SCOPED_TRACE(c.name);
        module.m_pfnBeginBufferedPaint = c.buffered ? begin : nullptr;
        dc_.SelectClipRgn(nullptr);
        dc_.FillSolidRect(0, 0, 100, 60, ui::Rgb(255, 255, 255));
        CRgn clip;
        if (c.clip) {
            // Starts from an empty region and adds each rectangle, so an empty list selects an
            // empty clip.
            clip.CreateRectRgn(0, 0, 0, 0);
            for (const RECT& r : *c.clip) {
                CRgn part;
                part.CreateRectRgnIndirect(&r);
                clip.CombineRgn(&clip, &part, ui::RGN_OR);
            }
            dc_.SelectClipRgn(&clip);
        }
        {
            SkinControl::CSkinMemDC buffer(&dc_, &covered);
            ASSERT_TRUE(buffer.IsActive());
            EXPECT_EQ(buffer.UsesBufferedPaint(), c.buffered ? TRUE : FALSE);
            // Drawn at the target's coordinates; the target is untouched so far.
            buffer.GetDC()->FillSolidRect(&covered, kRed);
            buffer.GetDC()->FillSolidRect(&corner, kBlue);
            EXPECT_EQ(dc_.GetPixel(30, 20), ui::Rgb(255, 255, 255));
        }
        dc_.SelectClipRgn(nullptr);
        // Every second pixel in each direction is checked against its expected colour.
        for (int y = 0; y < 60; y += 2) {
            for (int x = 0; x < 100; x += 2) {
                bool inClip = !c.clip.has_value();
                for (const RECT& r : c.clip.value_or(std::vector<RECT>{})) {
                    inClip = inClip || CRect(r).PtInRect(CPoint(x, y));
                }
                const COLORREF drawn = !inClip || !CRect(covered).PtInRect(CPoint(x, y))
                                           ? ui::Rgb(255, 255, 255)
                                       : CRect(corner).PtInRect(CPoint(x, y)) ? kBlue
                                                                              : kRed;
                ASSERT_EQ(dc_.GetPixel(x, y), drawn) << x << "," << y;
            }
        }
    }
    module.m_pfnBeginBufferedPaint = begin;
}

// With alpha 0 the destructor skips BufferedPaintSetAlpha and GDI's alpha byte of 0 remains; with
// 200 every pixel's alpha byte becomes 0xC8, so the blue pixel reads 0xC80000FF.
TEST_F(DrawToolsTest, TheBufferedPaintGivesItsWholeBufferTheAlphaByte) {
    uint32_t* bits = nullptr;
    CBitmap dib;
    dib.Attach(ui::AdoptBitmap(ui::CreateDibSection32(20, 10, &bits)));
    CDC target;
    target.CreateCompatibleDC(nullptr);
    CBitmap* old = target.SelectObject(&dib);
    const RECT all{0, 0, 20, 10};
    for (const BYTE alpha : {BYTE{0}, BYTE{200}}) {
        {
            SkinControl::CSkinMemDC buffer(&target, &all, alpha);
            ASSERT_TRUE(buffer.UsesBufferedPaint());
            buffer.GetDC()->FillSolidRect(&all, ui::Rgb(0, 0, 255));  // GDI: alpha 0
        }
        // Blue, Rgb(0, 0, 255), lands in the lowest byte of the 32-bit pixel, so the expected
        // value is 0xFF there plus the alpha byte on top.
        EXPECT_EQ(bits[5 * 20 + 7], (uint32_t{alpha} << 24) | 0x0000FFu);
    }
    target.SelectObject(old);
}

// A parent that paints its left half blue and its right half green.
class CHalvesParent : public CWnd {
public:
    // Counts WM_ERASEBKGND messages so a test can tell whether the fallback ran.
    int erased = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == ui::WM_ERASEBKGND) {
            ++erased;
            CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
            // Left 100 columns blue and the next 100 green, in whatever origin the DC has, so a
            // moved origin shows up as a shifted boundary.
            dc->FillSolidRect(0, 0, 100, 100, ui::Rgb(0, 0, 255));
            dc->FillSolidRect(100, 0, 100, 100, ui::Rgb(0, 160, 0));
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

plat::HResult g_themeResult = 0;
int g_themeCalls = 0;
// Used in place of the theme function: it counts its calls and returns whatever g_themeResult
// holds.
plat::HResult FakeThemeParentBackground(HWND, HDC, const RECT*) {
    ++g_themeCalls;
    return g_themeResult;
}

TEST_F(DrawToolsTest, TheParentsBackgroundIsPaintedAtTheChildsOffset) {
    CHalvesParent parent;
    // The parent is 200 by 100 at (50, 50) on screen, and the child is 40 by 30 at (90, 20) in the
    // parent's client area.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Parent", ui::WS_POPUP | ui::WS_VISIBLE, 50, 50, 200,
                                100, HWND{}, 0));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, u"", ui::WS_CHILD | ui::WS_VISIBLE, 90, 20, 40, 30,
                               parent.GetSafeHwnd(), 0));
    auto& module = SkinControl::GetSkinModule();
    // Unbound, or bound but failing: the parent paints, moved by (90, 20).
    for (const auto theme :
         {SkinControl::FnDrawThemeParentBackground{nullptr}, &FakeThemeParentBackground}) {
        // E_FAIL makes the bound fake fail, so both passes fall back to the parent's erase.
        g_themeResult = plat::E_FAIL;
        module.m_pfnDrawThemeParentBackground = theme;
        CClientDC target(&child);
        target.FillSolidRect(0, 0, 40, 30, ui::Rgb(255, 255, 255));
        {
            SkinControl::CSkinMemDC buffer(&target, &child);
            EXPECT_TRUE(module.DrawParentBackground(&child, buffer.GetDC(), nullptr));
        }
        // Child (5, 5) is the parent's (95, 25), left of the boundary at 100, so it is blue; child
        // (15, 5) is (105, 25), so it is green.
        EXPECT_EQ(target.GetPixel(5, 5), ui::Rgb(0, 0, 255));   // the parent's (95, 25)
        EXPECT_EQ(target.GetPixel(15, 5), ui::Rgb(0, 160, 0));  // the parent's (105, 25)
        EXPECT_EQ(target.GetPixel(39, 29), ui::Rgb(0, 160, 0));
    }
    // One erase for each pass.
    EXPECT_EQ(parent.erased, 2);
    SaveForALook(ui::ComposeWindow(parent.GetSafeHwnd()), "parent_background.png");

    // Only inside the rectangle; the DC's clip and origin are the caller's again.
    CClientDC target(&child);
    target.FillSolidRect(0, 0, 40, 30, ui::Rgb(255, 255, 255));
    // Covers only the left 8 columns: (7, 10) gets the parent's blue and (8, 10) stays white.
    const RECT left{0, 0, 8, 30};
    EXPECT_TRUE(module.DrawParentBackground(&child, &target, &left));
    EXPECT_EQ(target.GetPixel(7, 10), ui::Rgb(0, 0, 255));
    EXPECT_EQ(target.GetPixel(8, 10), ui::Rgb(255, 255, 255));
    EXPECT_EQ(target.GetWindowOrg(), CPoint(0, 0));
    CRect box;
    target.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 40, 30));

    // A theme function that succeeds serves alone.
    g_themeResult = plat::S_OK;
    g_themeCalls = 0;
    EXPECT_TRUE(module.DrawParentBackground(&child, &target, nullptr));
    // The 3 erases are the two loop passes and the clipped call; the successful theme call adds
    // none.
    EXPECT_EQ(g_themeCalls, 1);
    EXPECT_EQ(parent.erased, 3);
    module.m_pfnDrawThemeParentBackground = nullptr;
    // A null child returns FALSE before anything is drawn.
    EXPECT_FALSE(module.DrawParentBackground(nullptr, &target, nullptr));
    child.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(DrawToolsTest, TheCanvasDrawsWithItsPerPixelAlphaAtItsCorner) {
    ASSERT_NE(Skin(286), nullptr);  // the tip's callout: transparent corners
    Gdiplus::Bitmap* callout = cache_.GetImage(286);
    // The target's clip, in the target's coordinates, holds the canvas's
    // left 10 columns only.
    CRgn clip;
    // The clip covers x 0 to 40, so only canvas columns 0 to 9 (target x 30 to 39) can show.
    clip.CreateRectRgn(0, 0, 40, 60);
    dc_.SelectClipRgn(&clip);
    SkinControl::CSkinRect area(30, 20, 60, 50);
    const RECT& r = area.GetRect();
    SkinControl::CImageCanvas canvas(dc_.GetSafeHdc(), r.left, r.top, r.right, r.bottom);
    ASSERT_NE(canvas.GetGraphics(), nullptr);
    // The clip is removed before drawing, yet (45, 35) later stays white, so the canvas keeps the
    // clip it found when it was made.
    dc_.SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.GetGraphics()->DrawImage(callout, 0, 0), Gdiplus::Ok);
    // Drawing goes to the canvas's own buffer until Flush copies it out.
    EXPECT_EQ(dc_.GetPixel(38, 35), ui::Rgb(255, 255, 255));  // nothing before the flush
    canvas.Flush();
    EXPECT_EQ(canvas.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(canvas.GetGraphics(), nullptr);
    // The second Flush finds no graphics and draws nothing.
    canvas.Flush();  // nothing left to draw

    // Source pixel (8, 15) lands at the canvas corner (30, 20) plus (8, 15), that is (38, 35).
    const uint32_t inside = callout->image().bitmap()->Pixel(8, 15);
    ASSERT_EQ(inside >> 24, 0xFFu);
    EXPECT_EQ(dc_.GetPixel(38, 35),
              ui::Rgb((inside >> 16) & 0xFF, (inside >> 8) & 0xFF, inside & 0xFF));
    EXPECT_EQ(dc_.GetPixel(30, 20), ui::Rgb(255, 255, 255));  // a transparent corner
    EXPECT_EQ(dc_.GetPixel(45, 35), ui::Rgb(255, 255, 255));  // clipped on the canvas
    EXPECT_EQ(area.ToRect().Width, 30);
    EXPECT_EQ(area.ToRectF().Y, 20.0f);

    SaveForALook(ui::BitmapOf(static_cast<HBITMAP>(canvas_.GetSafeHandle())), "skin_canvas.png");
}

TEST_F(DrawToolsTest, GdiFontsFallBackToTheGenericSansSerifFamily) {
    HFONT unknown = SkinControl::CreateGdiFont(u"No Such Face 7", 9.0f, Gdiplus::FontStyleBold,
                                               Gdiplus::UnitPoint);
    ASSERT_NE(unknown, nullptr);
    const auto font = ui::FontOf(unknown);
    EXPECT_EQ(ui::FontFamily(font->face).resolvedName(),
              ui::FontFamily::GenericSansSerif().resolvedName());
    // 9 points at 96 pixels per inch is 9 * 96 / 72 = 12 pixels; the negative height asks for the
    // character height rather than the cell height.
    EXPECT_EQ(font->height, -12);  // 9 points at 96 pixels per inch
    EXPECT_EQ(font->weight, ui::FW_BOLD);
    // A face the system has keeps its own name.
    HFONT tahoma = SkinControl::CreateGdiFont(u"Tahoma", 8.0f, 0, Gdiplus::UnitPoint);
    EXPECT_EQ(ui::FontOf(tahoma)->face, "Tahoma");
    ui::DeleteObject(unknown);
    ui::DeleteObject(tahoma);
}

}  // namespace
