// CSkin and theSkin: what the control's painting reads at every turn. Now
// the colours, read from section "color" of the control's ini file; the
// fonts and images join them with the window kit.
//
// theSkin exists from the library's load with every colour 0; the control's
// start loads it once, and the painting code then reads the fields directly
// from the window thread.
#pragma once

#include "platform/ui/types.h"

using COLORREF = plat::ui::ColorRef;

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
    // Reads every colour from section "color" of theSetting's ini file.
    void LoadColors();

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
