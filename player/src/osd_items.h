// The two kinds of item an on-screen window is made of: images (pictures,
// buttons, bars) and lines of text, both placed in the 1280 x 720 design
// space and scaled to the view's size.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/image.h"

struct OSDImageItem {
    int32_t id = 0;
    plat::ui::Image normalImage;
    plat::ui::Image focusImage;
    int32_t focused = 0;
    int32_t visible = 1;
    int32_t enabled = 1;  // only visible enabled items take focus and pointer
    float x = 0;
    float y = 0;
    float width = -1;  // below 0: the image's own size
    float height = -1;
    float drawnWidth = 0;  // the size of the last draw (the image's before)
    float drawnHeight = 0;
    float verticalScale = 1.0f;
    float horizontalScale = 1.0f;
    int32_t leftId = 0;  // focus neighbours; 0 is none
    int32_t rightId = 0;
    int32_t upId = 0;
    int32_t downId = 0;

    // The size the item occupies: its own where set, else the drawn size.
    float EffectiveWidth() const { return width >= 0 ? width : drawnWidth; }
    float EffectiveHeight() const { return height >= 0 ? height : drawnHeight; }
};

struct OSDTextItem {
    int32_t id = 0;
    std::string text;  // UTF-8
    float x = 0;
    float y = 0;
    float size = 22.0f;    // points at scale 1
    std::string fontFace;  // UTF-8; the language table's 70047 by default
    uint32_t colour = 0xFFDEAB1D;
    float verticalScale = 1.0f;
    float horizontalScale = 1.0f;
    int32_t style = 1;  // bold
    int32_t maxLength = 1024;
    float width = 0;  // 0 x 0: the text runs without a bound
    float height = 0;
    int32_t renderingHint = 4;      // anti-alias
    uint32_t formatFlags = 0x1000;  // no wrap
    int32_t trimming = 3;           // ellipsis at a character
};

// The language table's id of the default font face.
inline constexpr int32_t kDefaultFontFaceId = 70047;
