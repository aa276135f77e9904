// GDI text: DrawText with the selected font, colours and background mode.
#include <cmath>
#include <cstdlib>

#include "fonts.h"
#include "gdi_internal.h"
#include "platform/text_cut.h"
#include "platform/ui/display.h"
#include "text.h"

namespace plat::ui {

using namespace detail;

// ---------------------------------------------------------------------------
// GDI text.

namespace {

// Builds the layout request from the DC's selected font and the DrawText flags. An uninstalled
// face falls back to what "Arial" resolves to, which can itself be empty. A height of 0 becomes 16
// pixels, and either sign is taken as a pixel size, so -11 and 11 both give 11. Weights from 600
// up count as bold, so 700 is bold and 400 is not.
TextSpec SpecFor(const Dc::State& s, std::string_view text, const Rect& rect, uint32_t format) {
    TextSpec spec;
    spec.utf8 = std::string(text);
    spec.family = ResolveFontFamily(s.font.face);
    if (spec.family.empty()) {
        spec.family = ResolveFontFamily("Arial");  // the system font stands in
    }
    spec.pixelSize = s.font.height == 0 ? 16 : std::abs(s.font.height);
    spec.bold = s.font.weight >= 600;
    spec.italic = s.font.italic;
    spec.underline = s.font.underline;
    // Weight, slant and underline as asked; the set has no character sets.
    spec.x = rect.left;
    spec.y = rect.top;
    spec.width = rect.Width();
    // The rectangle's height is passed only for single-line or word-break text; otherwise it is 0,
    // the same value the measuring calls below use for no bound.
    spec.height = (format & DT_SINGLELINE) != 0 || (format & DT_WORDBREAK) != 0 ? rect.Height() : 0;
    // DT_SINGLELINE wins over DT_WORDBREAK: with both flags set, the text is bounded by the height
    // but does not wrap.
    spec.wrap = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
    spec.trim = (format & DT_END_ELLIPSIS) != 0 ? TextTrim::EllipsisEnd : TextTrim::None;
    spec.clip = (format & DT_NOCLIP) == 0;
    // 0 is left, 1 is centre and 2 is right. DT_CENTER is tested first, so it wins when DT_RIGHT
    // is also set.
    spec.hAlign = (format & DT_CENTER) != 0 ? 1 : (format & DT_RIGHT) != 0 ? 2 : 0;
    // Vertical alignment is read only for single-line text; multi-line text keeps the TextSpec
    // default.
    if ((format & DT_SINGLELINE) != 0) {
        spec.vAlign = (format & DT_VCENTER) != 0 ? 1 : (format & DT_BOTTOM) != 0 ? 2 : 0;
    }
    return spec;
}

// Gives the text's natural one-line width by laying it out with no cairo context and no width or
// height bound, so nothing is drawn.
double WidthOf(const Dc::State& s, const std::string& text) {
    TextSpec spec = SpecFor(s, text, Rect{}, DT_SINGLELINE);
    spec.width = 0;
    spec.height = 0;
    return LayoutText(nullptr, spec, nullptr).width;
}

// The text cut to `width` by a path ellipsis: characters go from the end of
// the part before the last separator; then from the end of the last part.
std::string PathEllipsis(const Dc::State& s, const std::string& text, double width) {
    // Text that already fits is returned unchanged, so no ellipsis is added.
    if (WidthOf(s, text) <= width) {
        return text;
    }
    const WString wide = Utf8ToUtf16(text);
    // The tail keeps its separator. "C:\dir\file.txt" splits into head "C:\dir" and tail
    // "\file.txt", and tries "C:\di...\file.txt", then "C:\d...\file.txt", down to "...\file.txt".
    const size_t sep = wide.find_last_of(u"\\/");
    const WString head = sep == WString::npos ? WString() : wide.substr(0, sep);
    const WString tail = sep == WString::npos ? wide : wide.substr(sep);
    // `keep-- > 0` counts from size-1 down to 0 without wrapping the unsigned counter below zero.
    for (size_t keep = head.size(); keep-- > 0;) {
        // A cut length that differs from `keep` would split a surrogate pair, so that length is
        // skipped.
        if (Utf16CutLength(head, keep) != keep) {
            continue;  // between the halves of a surrogate pair
        }
        const std::string candidate = Utf16ToUtf8(head.substr(0, keep) + u"..." + tail);
        if (WidthOf(s, candidate) <= width) {
            return candidate;
        }
    }
    // Once no head prefix fits, the tail itself is cut from its end, giving candidates such as
    // "...\fil...". With no separator the head is empty, and this loop does all of the work.
    for (size_t keep = tail.size(); keep-- > 0;) {
        if (Utf16CutLength(tail, keep) != keep) {
            continue;
        }
        const std::string candidate = Utf16ToUtf8(u"..." + tail.substr(0, keep) + u"...");
        if (WidthOf(s, candidate) <= width) {
            return candidate;
        }
    }
    // Nothing fitted, not even the tail cut to nothing. Plain "..." is returned even if it is
    // still wider than `width`.
    return "...";
}

}  // namespace

// Returns the laid-out height rounded up, or 0 when the DC has no state or there is no rectangle.
int DrawText(Dc& dc, std::string_view text, Rect* rect, uint32_t format) {
    Dc::State* s = dc.state();
    if (s == nullptr || rect == nullptr) {
        return 0;
    }
    std::string fitted;
    // `fitted` lives in this scope because `text` is a view that points into it from here on. The
    // path ellipsis is skipped when only measuring and when the rectangle has no width.
    if ((format & DT_PATH_ELLIPSIS) != 0 && (format & DT_CALCRECT) == 0 && rect->Width() > 0) {
        fitted = PathEllipsis(*s, std::string(text), rect->Width());
        text = fitted;
    }
    TextSpec spec = SpecFor(*s, text, *rect, format);
    // DT_CALCRECT measures and draws nothing: it moves the rectangle's right and bottom edges to
    // the rounded-up size. The width is kept only for wrapping text, so the lines break where they
    // would when drawn.
    if ((format & DT_CALCRECT) != 0) {
        spec.height = 0;
        if (!spec.wrap) {
            spec.width = 0;
        }
        const TextResult m = LayoutText(nullptr, spec, nullptr);
        rect->right = rect->left + static_cast<int>(std::ceil(m.width));
        rect->bottom = rect->top + static_cast<int>(std::ceil(m.height));
        return static_cast<int>(std::ceil(m.height));
    }
    const Color color = ColorFromRef(s->textColor);
    const bool opaque = s->bkMode == OPAQUE;
    const ColorRef background = s->bkColor;
    TextResult drawn;
    WithCairo(dc, [&](cairo_t* cr, Bitmap& target) {
        // In OPAQUE mode the background fills only the text's laid-out extent at its aligned
        // position. For example, a 100-pixel box with 60-pixel centred text starts the fill at x +
        // 20.
        if (opaque) {
            const TextResult m = LayoutText(nullptr, spec, nullptr);
            double x = spec.x;
            double y = spec.y;
            if (spec.hAlign != 0 && spec.width > 0) {
                // The width is capped at the box, so text wider than its box gets no horizontal
                // offset.
                x += (spec.width - std::min(m.width, spec.width)) * (spec.hAlign == 1 ? 0.5 : 1.0);
            }
            if (spec.vAlign != 0 && spec.height > 0) {
                // The height is not capped, so single-line text taller than its box gets a
                // negative offset and starts above the box's top.
                y += (spec.height - m.height) * (spec.vAlign == 1 ? 0.5 : 1.0);
            }
            // The SOURCE operator replaces the pixels, alpha included. save and restore keep that
            // operator and the colour from reaching the text drawn next.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            SetOpaque(cr, background);
            cairo_rectangle(cr, x, y, spec.width > 0 ? std::min(m.width, spec.width) : m.width,
                            m.height);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        drawn = LayoutText(cr, spec, &color);
        // WithCairo holds the bitmap's lock here, which RecordTextLocked requires.
        RecordTextLocked(target, spec.utf8);
    });
    return static_cast<int>(std::ceil(drawn.height));
}

int DrawTextW(Dc& dc, WStringView text, Rect* rect, uint32_t format) {
    return DrawText(dc, Utf16ToUtf8(text), rect, format);
}

// Measures the text as one unbounded line and rounds both sides up. It returns false only for a DC
// without state or a null output.
bool GetTextExtentPoint(const Dc& dc, std::string_view text, Size* size) {
    Dc::State* s = dc.state();
    if (s == nullptr || size == nullptr) {
        return false;
    }
    TextSpec spec = SpecFor(*s, text, Rect{}, DT_SINGLELINE);
    spec.width = 0;
    spec.height = 0;
    const TextResult m = LayoutText(nullptr, spec, nullptr);
    *size = Size{static_cast<int>(std::ceil(m.width)), static_cast<int>(std::ceil(m.height))};
    return true;
}

// The DC is not consulted: resolution is a fixed 96 dots per inch, there is one plane, and any
// other index gives 0.
int GetDeviceCaps(const Dc&, int index) {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case BITSPIXEL:
            return GetDisplayBitsPerPixel();
        case PLANES:
            return 1;
        default:
            return 0;
    }
}

}  // namespace plat::ui
