// The skin's colours: the defaults without an ini file, and how a written
// colour is read.
#include <gtest/gtest.h>

#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "settings_files.h"

namespace {

using plat::ui::Rgb;

// The fields in their order, for comparing whole tables.
std::vector<COLORREF> Colors(const CSkin& skin) {
    // This order puts HeaderArrow before ThinBorder, unlike kColorKeys, and the expected tables
    // must follow this order.
    return {skin.m_clrListBackground,       skin.m_clrListSelText,       skin.m_clrBlue,
            skin.m_clrListNormalText,       skin.m_clrListHotText,       skin.m_clrPlayingText,
            skin.m_clrHeaderCtrlBackground, skin.m_clrHeaderCtrlText,    skin.m_clrHeaderArrow,
            skin.m_clrThinBorder,           skin.m_clrToolTipBackground, skin.m_clrToolTipText};
}

TEST(SkinColors, WithoutAnIniFileEveryColourIsItsDefault) {
    // Init sets m_strIniFile. When no Reelbox.ini exists in the vendor's folder, each key falls
    // back to its default.
    theSetting.Init();
    theSkin.LoadColors();

    const std::vector<COLORREF> expected = {
        Rgb(0x11, 0x11, 0x11), Rgb(0xa0, 0xf0, 0x78), Rgb(0x3e, 0x72, 0xaa), Rgb(0xad, 0xad, 0xad),
        Rgb(0x18, 0x64, 0xbc), Rgb(0xfb, 0x87, 0x32), Rgb(0x14, 0x1e, 0x14), Rgb(0xcd, 0xcd, 0xcd),
        Rgb(0x3e, 0x72, 0xaa), Rgb(0x2f, 0x2f, 0x2f), Rgb(0x28, 0x28, 0x28), Rgb(0xc8, 0xc8, 0xc8),
    };
    EXPECT_EQ(Colors(theSkin), expected);
}

TEST(SkinColors, KeysByTheirNamesAsTheIniFilesSpellThem) {
    theSetting.Init();
    // HearderCtrlText is the key that is read, so HeaderCtrlBackground keeps its default. Key
    // names ignore case, and the quotes around a value are dropped.
    mls_test::WriteFile(mls_test::VendorFolder() + u"\\Reelbox.ini",
                        "[color]\r\n"
                        "HearderCtrlText=010203\r\n"
                        "HeaderCtrlBackground=ffffff\r\n"  // not the key that is read
                        "ThinBorder=0a0b0c\r\n"
                        "HeaderArrow=0d0e0f\r\n"
                        "tooltiptext = \"ABCDEF\"\r\n");
    // A fresh CSkin reads the file now on disk, through theSetting's ini name.
    CSkin skin;
    skin.LoadColors();

    EXPECT_EQ(skin.m_clrHeaderCtrlText, Rgb(1, 2, 3));
    EXPECT_EQ(skin.m_clrHeaderCtrlBackground, Rgb(0x14, 0x1e, 0x14));
    EXPECT_EQ(skin.m_clrThinBorder, Rgb(0x0a, 0x0b, 0x0c));
    EXPECT_EQ(skin.m_clrHeaderArrow, Rgb(0x0d, 0x0e, 0x0f));
    EXPECT_EQ(skin.m_clrToolTipText, Rgb(0xab, 0xcd, 0xef));
    EXPECT_EQ(skin.m_clrBlue, Rgb(0x3e, 0x72, 0xaa));
}

TEST(SkinColors, AColourIsThreeHexadecimalPairs) {
    const struct {
        const char* value;
        COLORREF expected;
    } cases[] = {
        {"ff0000", Rgb(255, 0, 0)},
        {"f", Rgb(0, 0, 0)},  // the missing pairs count as 0, and so does "f" alone
        {"zz00ff", Rgb(0, 0, 255)},
        {"1z2345", Rgb(0, 0x23, 0x45)},
        {"12345", Rgb(0x12, 0x34, 0)},
        {"123456789", Rgb(0x12, 0x34, 0x56)},
        {"", Rgb(0, 0, 0)},
        {"#ff0000", Rgb(0, 0xf0, 0)},
    };
    // Each case goes under its own key c0, c1 and so on. For example, "#ff0000" splits into the
    // pairs "#f", "f0" and "00"; the first is not hexadecimal, giving Rgb(0, 0xf0, 0). Likewise
    // "1z2345" gives 0 for "1z" because only one digit parses.
    std::string ini = "[color]\r\n";
    int i = 0;
    for (const auto& c : cases) {
        ini += "c" + std::to_string(i++) + "=" + c.value + "\r\n";
    }
    mls_test::WriteFile(mls_test::VendorFolder() + u"\\colors.ini", ini);

    i = 0;
    for (const auto& c : cases) {
        const plat::WString key = plat::Utf8ToUtf16("c" + std::to_string(i++));
        // The nine-character value still fits the reader's ten-character buffer, and only its
        // first six characters are used.
        EXPECT_EQ(CSkin::ReadColor(u"color", key.c_str(), Rgb(9, 9, 9), u"colors.ini"), c.expected)
            << c.value;
    }
    // A missing key gives the default, through its written form.
    EXPECT_EQ(CSkin::ReadColor(u"color", u"none", Rgb(0xab, 0x01, 0xf0), u"colors.ini"),
              Rgb(0xab, 0x01, 0xf0));
}

}  // namespace
