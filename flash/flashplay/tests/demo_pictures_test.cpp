// The demo's scene against its golden pictures: the pop-up with soft edges
// over the desktop, the child showing only its non-black parts in the
// player window.
#include "glintcast_fixture.h"
#include "glintcast_scene.h"
#include "platform/ui/image.h"

namespace glintcast_test {
namespace {

using namespace plat;

// Share of pixels whose channels all lie within `tolerance` of the golden.
double Matching(const ui::Bitmap& picture, const ui::Bitmap& golden, int tolerance) {
    if (picture.Width() != golden.Width() || picture.Height() != golden.Height()) {
        return 0;
    }
    const std::vector<uint32_t> a = picture.CopyPixels();
    const std::vector<uint32_t> b = golden.CopyPixels();
    size_t close = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        bool near = true;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            near = near && d <= tolerance && d >= -tolerance;
        }
        close += near;
    }
    return static_cast<double>(close) / static_cast<double>(a.size());
}

TEST(DemoPictures, MatchTheGoldenPictures) {
    const glintcast_demo::ScenePictures pictures = glintcast_demo::RunScene();
    ASSERT_TRUE(pictures.popup && pictures.child && pictures.screen);
    for (const auto& [name, picture] :
         {std::pair{"popup", pictures.popup}, std::pair{"child", pictures.child}}) {
        SCOPED_TRACE(name);
        const ui::Image golden =
            ui::Image::FromFileUtf8(std::string(GLINTCAST_GOLDEN_DIR) + "/" + name + ".png");
        ASSERT_FALSE(golden.empty());
        EXPECT_GE(Matching(*picture, *golden.bitmap(), 8), 0.995);
    }
}

}  // namespace
}  // namespace glintcast_test
