// Text layout and drawing with pango, shared by DrawText and DrawString.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/ui/types.h"

namespace plat::ui::detail {

enum class TextTrim { None, EllipsisEnd, EllipsisMiddle };

struct TextSpec {
    std::string utf8;
    std::string family;  // an installed family (fonts.h)
    double pixelSize = 16;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    // Layout rectangle; a width or height of 0 or less is unbounded.
    double x = 0, y = 0, width = 0, height = 0;
    bool wrap = true;
    TextTrim trim = TextTrim::None;
    bool clip = true;
    int hAlign = 0;  // 0 near, 1 center, 2 far
    int vAlign = 0;
    bool antialias = true;
};

struct TextResult {
    double width = 0;  // logical size of the laid-out text
    double height = 0;
    int lines = 0;
    int unitsFitted = 0;  // UTF-16 units shown
    bool trimmed = false;
};

// Lays the text out; draws it with `color` into `cr` when both are given.
TextResult LayoutText(cairo_t* cr, const TextSpec& spec, const Color* color);

}  // namespace plat::ui::detail
