// The skin's colours: the "RRGGBB" reader and the table of keys.
#include <charconv>
#include <cstdio>

#include "mls/settings/profile_read.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"

CSkin theSkin;

namespace {

using plat::ui::Rgb;

struct ColorKey {
    const char16_t* key;
    COLORREF defaultColor;
    COLORREF CSkin::*field;
};

// The keys as the ini files spell them ("Hearder" included).
constexpr ColorKey kColorKeys[] = {
    {u"ListBackground", Rgb(0x11, 0x11, 0x11), &CSkin::m_clrListBackground},
    {u"ListSelText", Rgb(0xa0, 0xf0, 0x78), &CSkin::m_clrListSelText},
    {u"Blue", Rgb(0x3e, 0x72, 0xaa), &CSkin::m_clrBlue},
    {u"ListNormalText", Rgb(0xad, 0xad, 0xad), &CSkin::m_clrListNormalText},
    {u"ListHotText", Rgb(0x18, 0x64, 0xbc), &CSkin::m_clrListHotText},
    {u"PlayingText", Rgb(0xfb, 0x87, 0x32), &CSkin::m_clrPlayingText},
    {u"HearderCtrlBackground", Rgb(0x14, 0x1e, 0x14), &CSkin::m_clrHeaderCtrlBackground},
    {u"HearderCtrlText", Rgb(0xcd, 0xcd, 0xcd), &CSkin::m_clrHeaderCtrlText},
    {u"ThinBorder", Rgb(0x2f, 0x2f, 0x2f), &CSkin::m_clrThinBorder},
    {u"HeaderArrow", Rgb(0x3e, 0x72, 0xaa), &CSkin::m_clrHeaderArrow},
    {u"ToolTipBackground", Rgb(0x28, 0x28, 0x28), &CSkin::m_clrToolTipBackground},
    {u"ToolTipText", Rgb(0xc8, 0xc8, 0xc8), &CSkin::m_clrToolTipText},
};

// The byte written as two hexadecimal digits at `pair`; 0 when either is
// missing or no digit.
uint8_t HexPair(const char16_t* pair) {
    char digits[2];
    for (int i = 0; i < 2; ++i) {
        if (pair[i] == 0 || pair[i] > 0x7F) {
            return 0;
        }
        digits[i] = static_cast<char>(pair[i]);
    }
    uint8_t value = 0;
    const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
    return error == std::errc() && end == digits + 2 ? value : 0;
}

}  // namespace

COLORREF CSkin::ReadColor(const char16_t* section, const char16_t* key, COLORREF defaultColor,
                          const char16_t* iniFile) {
    char narrowDefault[8];
    std::snprintf(narrowDefault, sizeof(narrowDefault), "%.2x%.2x%.2x", defaultColor & 0xFF,
                  (defaultColor >> 8) & 0xFF, (defaultColor >> 16) & 0xFF);
    char16_t defaultText[8] = {};
    for (int i = 0; i < 7; ++i) {
        defaultText[i] = static_cast<char16_t>(narrowDefault[i]);
    }
    // Ten characters: a pair past the end of a short value reads the
    // terminator and the zeros behind it.
    char16_t value[10] = {};
    ReadProfileString(section, key, defaultText, value, 10, iniFile);
    return Rgb(HexPair(value), HexPair(value + 2), HexPair(value + 4));
}

void CSkin::LoadColors() {
    for (const ColorKey& color : kColorKeys) {
        this->*color.field =
            ReadColor(u"color", color.key, color.defaultColor, theSetting.m_strIniFile.c_str());
    }
}
