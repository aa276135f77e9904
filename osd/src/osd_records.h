// The two kinds of record a box is drawn from: controls (images that may be
// buttons) and labels (lines of text), both placed in design pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/image.h"

namespace osd {

struct ControlRecord {
    int id = 0;  // 0: background or decoration, never activated
    plat::ui::Image normalImage;
    std::optional<plat::ui::Image> focusImage;
    int focusMark = 0;
    int visible = 1;
    int focusable = 1;
    float x = 0;
    float y = 0;
    // Negative: the image's own size.
    float width = -1;
    float height = -1;
    float drawnWidth = 0;
    float drawnHeight = 0;
    float scale = 1.0f;
};

struct LabelRecord {
    std::string text;  // UTF-8
    float x = 0;
    float y = 0;
    float fontSize = 22.0f;  // points
    std::string fontFace;
    uint32_t colour = 0xFFDEAB1D;
    float scale = 1.0f;
    int fontStyle = 0;  // 0 regular, 1 bold
    size_t maxTextLength = 1024;
    float width = 0;
    float height = 0;
    plat::ui::TextRenderingHint renderingHint = plat::ui::TextRenderingHint::AntiAlias;
    uint32_t formatFlags = plat::ui::StringFormatFlagsNoWrap;
    plat::ui::StringTrimming trimming = plat::ui::StringTrimming::EllipsisCharacter;
};

}  // namespace osd
