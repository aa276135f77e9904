// The image button: which image each state draws, image loading from
// resources and files, hover tracking, no double-click notification for
// the parent, and the shape made from a bitmap.
#include "mls/widgets/poly_button.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "mls/skin/skin_image.h"
#include "platform/ui/window_region.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

constexpr COLORREF kPaper = ui::Rgb(1, 2, 3);

// A memory DC over a bitmap like the window's, filled with one colour.
struct MemoryCanvas {
    MemoryCanvas(CWnd* like, int width, int height, COLORREF fill) : screen(like) {
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, width, height);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~MemoryCanvas() { Release(); }
    // Takes the bitmap out of the DC.
    void Release() {
        if (old != nullptr) {
            dc.SelectObject(old);
            old = nullptr;
        }
    }
    CClientDC screen;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

class PolyButtonTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        UseVirtualClock();
        ASSERT_TRUE(button_.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_OWNERDRAW,
                                   RECT{20, 20, 60, 40}, &stage_, 151));
        button_.SetStretch(TRUE);
    }
    // The pixels of the button drawn in `state` on paper.
    std::vector<COLORREF> Drawn(UINT state) {
        MemoryCanvas paper(&stage_, 40, 20, kPaper);
        CDC& memory = paper.dc;
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ui::ODT_BUTTON;
        draw.itemState = state;
        draw.hDC = memory.m_hDC;
        draw.rcItem = RECT{0, 0, 40, 20};
        button_.DrawItem(&draw);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                pixels.push_back(memory.GetPixel(x, y));
            }
        }
        return pixels;
    }
    // Whether anything was drawn in `state`.
    bool DrawsIn(UINT state) {
        const std::vector<COLORREF> pixels = Drawn(state);
        return std::any_of(pixels.begin(), pixels.end(), [](COLORREF p) { return p != kPaper; });
    }
    // An IMAGE resource of the skin written out as a file.
    static std::u16string ImageFile(UINT id) {
        HMODULE module = plat::AfxGetResourceHandle();
        HRSRC found = plat::FindResourceW(module, MAKEINTRESOURCEW(id), u"IMAGE");
        const auto* bytes =
            static_cast<const char*>(plat::LockResource(plat::LoadResource(module, found)));
        const std::string path =
            std::string(std::getenv("VXT_ROOT")) + "/image_" + std::to_string(id) + ".bin";
        std::ofstream(path, std::ios::binary).write(bytes, plat::SizeofResource(module, found));
        return std::u16string(path.begin(), path.end());
    }
    CPolyButton button_;
};

TEST_F(PolyButtonTest, OnlyANormalImageDrawsNothingInOtherStates) {
    ASSERT_TRUE(button_.LoadImages(233, 0, 0, 0, 0));
    ASSERT_NE(button_.GetNormalImage(), nullptr);
    EXPECT_TRUE(DrawsIn(0));
    EXPECT_FALSE(DrawsIn(ui::ODS_SELECTED));
    EXPECT_FALSE(DrawsIn(ui::ODS_DISABLED));
    // Hovered: the pointer over the button.
    CRect r;
    button_.GetWindowRect(&r);
    Mouse(ui::MouseAction::Move, r.left + 5, r.top + 5);
    ASSERT_TRUE(button_.IsHovering());
    EXPECT_FALSE(DrawsIn(0));
}

TEST_F(PolyButtonTest, AZeroIdKeepsTheImageAndAFailedLoadEmptiesTheSlot) {
    ASSERT_TRUE(button_.LoadImages(233, 251, 243, 233, 0));
    CSkinImage* hover = button_.GetHoverImage();
    ASSERT_NE(hover, nullptr);
    const CSize first = button_.GetNormalImage()->GetSize(static_cast<CDC*>(nullptr));
    EXPECT_TRUE(button_.LoadImages(259, 0, 0, 0, 0));
    EXPECT_EQ(button_.GetHoverImage(), hover);
    EXPECT_NE(button_.GetPressedImage(), nullptr);
    EXPECT_NE(CSize(button_.GetNormalImage()->GetSize(static_cast<CDC*>(nullptr))), first);
    // An id with no resource: the slot is emptied, the result still TRUE.
    EXPECT_TRUE(button_.LoadImages(0, 0, 9999, 0, 0));
    EXPECT_EQ(button_.GetHoverImage(), nullptr);
    EXPECT_NE(button_.GetNormalImage(), nullptr);
}

TEST_F(PolyButtonTest, HoverEndsOnceThePointerLeavesAndNoDoubleClickReachesTheParent) {
    ASSERT_TRUE(button_.LoadImages(233, 251, 243, 233, 0));
    CRect r;
    button_.GetWindowRect(&r);
    Mouse(ui::MouseAction::Move, r.left + 5, r.top + 5);
    EXPECT_TRUE(button_.IsHovering());
    EXPECT_TRUE(DrawsIn(0));  // the hover image
    Mouse(ui::MouseAction::Move, r.right + 50, r.top + 5);
    Advance(60);
    EXPECT_FALSE(button_.IsHovering());

    Mouse(ui::MouseAction::DoubleClick, r.left + 5, r.top + 5);
    ASSERT_FALSE(stage_.commands.empty());
    for (const WPARAM command : stage_.commands) {
        EXPECT_EQ(ui::LoWord(command), 151u);
        EXPECT_NE(ui::HiWord(command), ui::BN_DOUBLECLICKED);
    }
}

TEST_F(PolyButtonTest, ImagesFromFilesDrawAsFromResources) {
    ASSERT_TRUE(button_.LoadImages(233, 251, 243, 233, 0));
    const std::vector<COLORREF> fromResource = Drawn(0);
    const CSize size = button_.GetImageSize(nullptr);
    EXPECT_GT(size.cx, 0);

    CPolyButton fromFiles;
    EXPECT_EQ(CSize(fromFiles.GetImageSize(nullptr)), CSize(0, 0));  // no normal image
    const std::u16string normal = ImageFile(233);
    const std::u16string pressed = ImageFile(251);
    ASSERT_TRUE(button_.LoadImageFiles(normal.c_str(), nullptr, u"", nullptr, 0));
    EXPECT_EQ(Drawn(0), fromResource);
    EXPECT_EQ(CSize(button_.GetImageSize(nullptr)), size);
    ASSERT_NE(button_.GetHoverImage(), nullptr);  // an empty path kept it

    // The first file that fails empties its slot and ends the loading.
    CSkinImage* pressedBefore = button_.GetPressedImage();
    const std::u16string missing = normal + u".missing";
    EXPECT_FALSE(button_.LoadImageFiles(nullptr, pressed.c_str(), missing.c_str(), nullptr, 0));
    EXPECT_EQ(button_.GetHoverImage(), nullptr);
    EXPECT_EQ(button_.GetPressedImage(), pressedBefore);  // after the failure: not loaded
    EXPECT_NE(button_.GetNormalImage(), nullptr);
}

TEST_F(PolyButtonTest, ARegionFromABitmapLeavesOutItsTransparentPixels) {
    // Larger than the button (40 x 20): only the part over it counts.
    constexpr COLORREF kKey = ui::Rgb(255, 0, 255);
    MemoryCanvas canvas(&stage_, 44, 24, ui::Rgb(200, 10, 10));
    canvas.dc.FillSolidRect(0, 0, 5, 24, kKey);
    canvas.dc.SetPixel(20, 10, kKey);
    canvas.dc.FillSolidRect(40, 0, 4, 24, kKey);
    canvas.Release();
    const auto shape = static_cast<HBITMAP>(canvas.bitmap);

    button_.SetRegionFromBitmap(&canvas.screen, shape, kKey);
    ui::Region region;
    ASSERT_EQ(ui::GetWindowRgn(button_.m_hWnd, &region), ui::COMPLEXREGION);
    EXPECT_EQ(region.Box(), (RECT{5, 0, 40, 20}));
    EXPECT_FALSE(region.Contains(POINT{2, 5}));
    EXPECT_FALSE(region.Contains(POINT{20, 10}));
    EXPECT_TRUE(region.Contains(POINT{21, 10}));
    EXPECT_TRUE(region.Contains(POINT{39, 19}));

    // A bitmap still selected elsewhere is refused: the shape stays.
    CBitmap* before = canvas.dc.SelectObject(&canvas.bitmap);
    button_.SetRegionFromBitmap(&canvas.screen, shape, kKey);
    ASSERT_EQ(ui::GetWindowRgn(button_.m_hWnd, &region), ui::COMPLEXREGION);
    EXPECT_EQ(region.Box(), (RECT{5, 0, 40, 20}));
    canvas.dc.SelectObject(before);
}

}  // namespace
