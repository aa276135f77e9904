// CSkin and theSkin: what the control's painting reads at every turn: the
// fonts (section "font" of the control's ini file), the images (IMAGE
// resources of the control's resource module) and the colours (section
// "color").
//
// theSkin exists from the library's load with no fonts, no images and every
// colour 0; the control's start loads it once (Load), and the painting code
// then reads the fields directly from the window thread.
#pragma once

#include "mls/skin/skin_image.h"
#include "mls/skin/window_names.h"

class CSkin {
public:
    CSkin();
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    // A colour written "RRGGBB" in hexadecimal under `key`, read with
    // ReadProfileString (profile_read.h) with `defaultColor` in the same
    // form as the default. Each pair that is missing or not two hexadecimal
    // digits counts as 0.
    static COLORREF ReadColor(const char16_t* section, const char16_t* key, COLORREF defaultColor,
                              const char16_t* iniFile);
    // Fonts, then images, then colours.
    void Load();
    // The six fonts from section "font" of theSetting's ini file, sized for
    // the screen's pixels per inch.
    void LoadFonts();
    // Every image slot from its IMAGE resource (a slot whose resource does
    // not load stays null), then the icon size from image 205.
    void LoadImages();
    // Reads every colour from section "color" of theSetting's ini file.
    void LoadColors();

    // The image loaded from IMAGE resource `resourceId`; null when that
    // resource is no skin slot or did not load.
    CSkinImage* GetImage(UINT resourceId) const;

    // The IMAGE resources of the slots, in slot order (first group, then
    // second group).
    static constexpr int kFirstGroupCount = 21;
    static constexpr int kSecondGroupCount = 7;
    static const UINT kImageIds[kFirstGroupCount + kSecondGroupCount];

    CFont m_fontNormal;
    CFont m_fontBold;
    CFont m_fontUnderline;
    CFont m_fontHeader;
    CFont m_fontNumber;
    CFont m_fontLarge;
    CSkinImage* m_pImages[kFirstGroupCount] = {};
    SIZE m_sizeIcon{};  // the size of image 205, every state icon's
    CSkinImage* m_pImages2[kSecondGroupCount] = {};

    COLORREF m_clrListBackground = 0;
    COLORREF m_clrListSelText = 0;
    COLORREF m_clrBlue = 0;
    COLORREF m_clrListNormalText = 0;
    COLORREF m_clrListHotText = 0;
    COLORREF m_clrPlayingText = 0;
    COLORREF m_clrHeaderCtrlBackground = 0;
    COLORREF m_clrHeaderCtrlText = 0;
    COLORREF m_clrHeaderArrow = 0;
    COLORREF m_clrThinBorder = 0;
    COLORREF m_clrToolTipBackground = 0;
    COLORREF m_clrToolTipText = 0;
};

extern CSkin theSkin;
