// theSkin's fonts and images: the heights at 96 pixels per inch, the face
// from the ini file, every image slot from its IMAGE resource and the icon
// size of image 205.
#include <gtest/gtest.h>

#include "mls/settings/setting.h"
#include "mls/settings/skin.h"

namespace {

LOGFONT LogFontOf(const CFont& font) {
    LOGFONT logFont{};
    font.GetLogFont(&logFont);
    return logFont;
}

TEST(SkinSettings, FontsWithoutAnIniFileAreTheDefaultFaceAtNinePoints) {
    theSetting.Init();
    CSkin skin;
    skin.LoadFonts();
    struct Case {
        const CFont* font;
        int height;
        int weight;
        int underline;
    };
    // Weight 0 ("any") reads back as the regular 400.
    const Case cases[] = {
        {&skin.m_fontNormal, -12, 400, 0}, {&skin.m_fontLarge, -13, 400, 0},
        {&skin.m_fontBold, -12, 700, 0},   {&skin.m_fontUnderline, -12, 400, 1},
        {&skin.m_fontHeader, -12, 400, 0}, {&skin.m_fontNumber, -11, 400, 0},
    };
    for (const Case& c : cases) {
        const LOGFONT lf = LogFontOf(*c.font);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        EXPECT_EQ(std::u16string(lf.lfFaceName), u"微软雅黑");
        EXPECT_EQ(lf.lfCharSet, 1);
    }
}

TEST(SkinSettings, EveryImageSlotLoadsAndTheIconSizeIsImage205s) {
    theSetting.Init();
    CSkin skin;
    EXPECT_EQ(skin.GetImage(205), nullptr);
    skin.Load();
    for (UINT id : CSkin::kImageIds) {
        EXPECT_NE(skin.GetImage(id), nullptr) << id;
    }
    EXPECT_EQ(skin.m_pImages[11], skin.GetImage(205));
    EXPECT_EQ(skin.m_pImages2[0], skin.GetImage(222));
    EXPECT_EQ(skin.m_sizeIcon.cx, 16);
    EXPECT_EQ(skin.m_sizeIcon.cy, 16);
    EXPECT_EQ(skin.GetImage(999), nullptr);
    // Loading again replaces every image (LeakSanitizer checks the old ones go).
    skin.LoadImages();
    EXPECT_NE(skin.GetImage(201), nullptr);
}

}  // namespace
