// The skin's drawing tools: alpha blending of skin bitmaps, the reused fill
// bitmap, and regions made from a bitmap's pixels.
#include <gtest/gtest.h>

#include "mls/skin/gdi_draw_helper.h"
#include "mls/skin/resource_mgr.h"
#include "mls/skin/skin_module.h"
#include "platform/module_resources.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/dib_bits.h"
#include "platform/ui/gdi/handles.h"

namespace {

namespace ui = plat::ui;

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
                const uint32_t p = px[y * w + x];
                bitmap->SetPixel(x, y, p == 0 ? 0 : 0xFF000000u | p);
            }
        }
        return ui::AdoptBitmap(bitmap);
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
    EXPECT_TRUE(helper.AlphaDraw(body, &dest, 0, 0, 1, 1, 255));
    EXPECT_EQ(dc_.GetPixel(10, 10), ui::Rgb(0xfd, 0xf0, 0xc8));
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
    const COLORREF half = dc_.GetPixel(5, 5);  // twice half black over white
    EXPECT_LT(half & 0xFF, 100u);
    EXPECT_GT(half & 0xFF, 40u);
    const RECT b{30, 0, 60, 10};
    EXPECT_TRUE(helper.FillAlpha(&b, ui::Rgb(0, 0, 0), 255));
    EXPECT_NE(helper.FillBitmap(), nullptr);
    EXPECT_EQ(dc_.GetPixel(40, 5), ui::Rgb(0, 0, 0));
    SkinControl::CGDIDrawHelper none(nullptr);
    EXPECT_FALSE(none.FillAlpha(&a, 0, 255));
    EXPECT_FALSE(none.AlphaDraw(nullptr, &a, 0, 0, 1, 1, 255));
}

TEST_F(DrawToolsTest, RegionsAreRowRunsOfTheOpaquePixels) {
    constexpr uint32_t K = 0x000000;  // the key colour: stored as 0
    constexpr uint32_t O = 0x804020;
    HBITMAP mixed = Pixels(4, 3,
                           {K, O, O, K,  //
                            O, O, O, O,  //
                            K, K, K, O});
    HRGN region = SkinControl::CreateRegionFromBitmap(mixed, 0);
    ASSERT_NE(region, nullptr);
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
    EXPECT_EQ(SkinControl::CreateRegionFromBitmap(nullptr, 0), nullptr);
}

}  // namespace
