// Transparent painting: the alpha of two renders, the pop-up's layered
// image, the child's region rule, colour depths and the first activation.
#include <cstring>

#include "glintcast_fixture.h"
#include "image_shape.h"
#include "platform/debug_output.h"
#include "platform/ui/window_region.h"

namespace glintcast_test {
namespace {

using namespace plat;
using namespace flash_standin;
using namespace glintcast;

uint32_t Alpha(uint32_t pixel) {
    return pixel >> 24;
}

TEST(TwoRenderAlpha, FollowsTheDistanceBetweenBlackAndWhite) {
    struct Case {
        uint32_t onBlack;
        uint32_t onWhite;
        uint32_t alpha;
    };
    const Case cases[] = {
        {0x00123456, 0x00123456, 255},  // the same on both: opaque
        {0x00000000, 0x00FFFFFF, 0},    // black on black, white on white: clear
        {0x00101010, 0x002E2E2E, 225},  // 30 apart in each channel
        {0x00FF0000, 0x00FF00FF, 170},  // one channel apart
        {0x00050505, 0x00000000, 4},    // below black: the difference wraps
    };
    for (const Case& c : cases) {
        uint32_t black = c.onBlack;
        SetAlphaFromTwoRenders(&black, &c.onWhite, 1);
        EXPECT_EQ(Alpha(black), c.alpha) << std::hex << c.onBlack << " " << c.onWhite;
        EXPECT_EQ(black & 0xFFFFFF, c.onBlack & 0xFFFFFF);
    }
}

TEST(RegionBuilder, CutsTransparentRunsByDepth) {
    // One row: black, near-black (4, 4, 4), colour, the key colour (red).
    const uint32_t row[] = {0xFF000000, 0xFF040404, 0xFF3080C0, 0xFFFF0000};
    struct Case {
        int depth;
        ui::ColorRef key;
        std::vector<ui::Rect> rects;
    };
    const Case cases[] = {
        {32, 0, {{1, 0, 4, 1}}},                   // only exact black is cut
        {16, 0, {{2, 0, 4, 1}}},                   // anything below 8 in each channel
        {32, ui::Rgb(255, 0, 0), {{0, 0, 3, 1}}},  // the key colour at 24 bits and more
        {16, ui::Rgb(255, 0, 0), {{2, 0, 4, 1}}},  // below 24 bits the key is black
    };
    for (const Case& c : cases) {
        const std::optional<ui::Region> region = BuildRegionFromImage(row, 4, 1, c.depth, c.key);
        ASSERT_TRUE(region);
        EXPECT_EQ(region->Rects(), c.rects) << c.depth << " " << c.key;
    }
    EXPECT_FALSE(BuildRegionFromImage(nullptr, 4, 1, 32, 0));
    const uint32_t black[4] = {};
    EXPECT_TRUE(BuildRegionFromImage(black, 2, 2, 32, 0)->IsEmpty());
}

class PaintingTest : public GlintcastTest {
protected:
    // A pop-up's layered image after its first paint.
    ui::BitmapPtr PopupImage() {
        glintcast::CFlashPlayApp& app = glintcast::TheApp();
        app.InitFlashDLL(nullptr);
        EXPECT_TRUE(app.PlayFile("movie.swf", notify_, nullptr, 0, false));
        Pump();
        return app.popup() != nullptr ? ui::ComposeWindow(app.popup()->hwnd()) : nullptr;
    }
};

TEST_F(PaintingTest, PopupAlphaFollowsTheMovieForEveryVersion) {
    const ui::Rect bounds{0, 0, 300, 225};
    const ui::Rect outer = PatternOuter(bounds);
    const ui::Rect inner = PatternInner(bounds);
    const ui::Rect half = PatternHalf(bounds);
    // Majors 8 to 10 draw twice (on black and white); others once. Either
    // way the image carries the movie's own alpha.
    for (const auto& [version, twoRender] :
         std::vector<std::pair<int, bool>>{{10, true}, {9, true}, {7, false}, {11, false}}) {
        SCOPED_TRACE(version);
        standin_.setVersion(version);
        const ui::BitmapPtr image = PopupImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(glintcast::TheApp().popup()->site()->twoRender(), twoRender);
        EXPECT_EQ(Alpha(image->Pixel(outer.left - 1, 100)), 0u);
        for (int ring = 0; ring < kEdgeRings; ++ring) {
            EXPECT_NEAR(Alpha(image->Pixel(150, outer.top + ring * kEdgeRingWidth + 1)),
                        kEdgeAlphas[ring], 1)
                << "ring " << ring;
        }
        EXPECT_EQ(Alpha(image->Pixel(inner.left + 1, inner.top + 1)), 255u);
        EXPECT_NEAR(Alpha(image->Pixel(half.left + 1, half.top + 1)), 128, 1);
        glintcast::TheApp().StopPlay();
    }
}

TEST_F(PaintingTest, PopupWithoutPerPixelAlphaIsOpaque) {
    // A green window behind the pop-up's place: it shows through the movie's
    // margin only while the pop-up has per-pixel alpha.
    ui::WindowClassOptions white;
    white.name = "GlintTestGreen";
    white.background = ui::Rgb(0, 255, 0);
    ui::RegisterClass(white);
    ui::CreateWindowOptions options;
    options.className = white.name;
    options.style = ui::WS_POPUP | ui::WS_VISIBLE;
    options.x = 1500;
    options.y = 700;
    options.width = 420;
    options.height = 340;
    const ui::Hwnd backdrop = ui::CreateWindowEx(options);
    for (const int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        ui::SetDisplayBitsPerPixel(depth);
        ASSERT_TRUE(PopupImage());
        EXPECT_EQ(glintcast::TheApp().popup()->site()->colorDepth(), depth);
        const ui::BitmapPtr screen = ui::ComposeScreen();
        EXPECT_EQ(screen->Pixel(1620 + 2, 815 + 2) == 0xFF00FF00u, depth == 32);
        glintcast::TheApp().StopPlay();
    }
    ui::SetDisplayBitsPerPixel(0);
    ui::DestroyWindow(backdrop);
}

class ChildPaintingTest : public PaintingTest {
protected:
    static constexpr ui::Rect kPlace{10, 20, 210, 120};

    int32_t MakeChild() {
        parent_ = MakeWindow("GlintTestParent", {200, 200, 600, 500});
        const int32_t number =
            glintcast::TheApp().DllWndMsg("child.swf", notify_, 0x8123, nullptr, kPlace.left,
                                          kPlace.top, kPlace.Width(), kPlace.Height(), parent_);
        Pump();
        return number;
    }
    // Paints the child again and answers its window region's rectangles.
    std::vector<ui::Rect> Repaint(int32_t number) {
        const ui::Hwnd hwnd = glintcast::TheApp().child(number)->hwnd();
        ui::InvalidateRect(hwnd, nullptr, true);
        Pump();
        ui::Region region;
        if (ui::GetWindowRgn(hwnd, &region) == ui::RGN_ERROR) {
            return {{-1, -1, -1, -1}};
        }
        return region.Rects();
    }
    void TearDown() override {
        PaintingTest::TearDown();
        ui::DestroyWindow(parent_);
    }

    ui::Hwnd parent_;
};

TEST_F(ChildPaintingTest, NarrowFramesKeepTheLastGoodShape) {
    standin_.setColumn(50, 5);
    const int32_t number = MakeChild();
    ASSERT_NE(number, 0);
    // Nothing good was shown yet: an empty shape, not a black box.
    EXPECT_EQ(Repaint(number), std::vector<ui::Rect>{});
    standin_.setColumn(50, 8);
    const std::vector<ui::Rect> column{{50, 0, 58, kPlace.Height()}};
    EXPECT_EQ(Repaint(number), column);
    standin_.setColumn(120, 5);
    EXPECT_EQ(Repaint(number), column);  // too narrow: the 8-pixel frame stays
    const ui::BitmapPtr shown = ui::ComposeWindow(glintcast::TheApp().child(number)->hwnd());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Pixel(52, 10) & 0xFFFFFF, 0xC83C3Cu);  // the saved column's colour
    standin_.setColumn(0, -1);
    EXPECT_EQ(Repaint(number), column);  // an all-black frame too
}

TEST_F(ChildPaintingTest, OnlyExactBlackIsCutAtThirtyTwoBits) {
    const ui::Rect bounds{0, 0, kPlace.Width(), kPlace.Height()};
    const ui::Rect dark = PatternDark(bounds);
    const ui::Point darkPoint{dark.left + 2, dark.top + 2};
    for (const int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        ui::SetDisplayBitsPerPixel(depth);
        const int32_t number = MakeChild();
        ui::Region region;
        ASSERT_NE(ui::GetWindowRgn(glintcast::TheApp().child(number)->hwnd(), &region),
                  ui::RGN_ERROR);
        EXPECT_EQ(region.Contains(darkPoint), depth == 32);
        EXPECT_FALSE(region.Contains({1, 1}));  // the black margin
        EXPECT_TRUE(region.Contains({bounds.right / 2, PatternInner(bounds).top + 1}));
        glintcast::TheApp().DllOnCmdMsg(number);
        ui::DestroyWindow(parent_);
    }
    ui::SetDisplayBitsPerPixel(0);
}

TEST_F(ChildPaintingTest, FirstActivationRunsOnceAndSetsTheMovieUp) {
    const int32_t number = MakeChild();
    ASSERT_NE(number, 0);
    EXPECT_EQ(standin_.Lines("put"),
              (std::vector<std::string>{"put WMode Transparent", "put Scale showAll",
                                        "put BGColor C8C8C8", "put EmbedMovie false",
                                        "put EmbedMovie true"}));
    EXPECT_EQ(standin_.Lines("LoadMovie"), std::vector<std::string>{"LoadMovie 0 child.swf"});
    EXPECT_EQ(standin_.Lines("Play").size(), 1u);
    glintcast::CFlashControlSite* site = glintcast::TheApp().child(number)->site();
    EXPECT_EQ(site->DoVerb(com::OLEIVERB_INPLACEACTIVATE), S_OK);
    EXPECT_EQ(standin_.Lines("FlashVersion").size(), 1u);
    EXPECT_EQ(standin_.Lines("DoVerb").size(), 2u);
}

TEST_F(ChildPaintingTest, OnlyAChildWithADocumentForwardsTheService) {
    // The stand-in asks its site for the service when it is given the site.
    EXPECT_NE(MakeChild(), 0);
    EXPECT_EQ(standin_.Lines("QueryService"), std::vector<std::string>{"QueryService served"});
    standin_.clearLog();
    glintcast::TheApp().InitFlashDLL(nullptr);
    EXPECT_TRUE(glintcast::TheApp().PlayFile("pop.swf", notify_, nullptr, 0, false));
    EXPECT_EQ(standin_.Lines("QueryService"), std::vector<std::string>{"QueryService refused"});
    standin_.clearLog();
    standin_.setFailDocument(1);
    std::string debugText;
    plat::SetDebugOutputSink([&](std::string_view text) { debugText += text; });
    EXPECT_NE(MakeChild(), 0);
    plat::SetDebugOutputSink(nullptr);
    EXPECT_EQ(debugText, "CoCreateInstance   FAILED\n");
    EXPECT_EQ(standin_.Lines("QueryService"), std::vector<std::string>{"QueryService refused"});
}

}  // namespace
}  // namespace glintcast_test
