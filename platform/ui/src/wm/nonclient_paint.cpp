// Drawing the non-client parts: frame, caption with title and close box,
// and the scroll bars.
#include <algorithm>

#include "../wm.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "scroll_geometry.h"

namespace plat::ui::detail {

namespace {

constexpr ColorRef kCaption = Rgb(45, 85, 150);
constexpr ColorRef kFrame = Rgb(212, 208, 200);
constexpr ColorRef kFrameLine = Rgb(96, 96, 96);
constexpr ColorRef kTrack = Rgb(232, 232, 232);
constexpr ColorRef kButton = Rgb(200, 200, 200);
constexpr ColorRef kThumb = Rgb(150, 150, 150);
constexpr ColorRef kGlyph = Rgb(70, 70, 70);
constexpr int kTitleIndent = 15;
constexpr float kTitlePoints = 10.0f;

// Copied under the lock so that drawing runs without it.
struct FrameSnapshot {
    NonClientLayout layout;
    Size size;
    std::string title;
    ScrollBarState vscroll;
    ScrollBarState hscroll;
    bool captioned = false;
};

// Top and bottom strips span the full width and the side strips fill only between them, so no
// corner is painted twice.
void FillBorder(Dc& dc, const FrameSnapshot& f, ColorRef color) {
    const int b = f.layout.border;
    const int w = f.size.cx;
    const int h = f.size.cy;
    const Brush brush{color};
    FillRect(dc, Rect{0, 0, w, b}, brush);
    FillRect(dc, Rect{0, h - b, w, h}, brush);
    FillRect(dc, Rect{0, b, b, h - b}, brush);
    FillRect(dc, Rect{w - b, b, w, h - b}, brush);
}

void DrawLine(Dc& dc, Point from, Point to) {
    MoveToEx(dc, from);
    LineTo(dc, to);
}

// An arrow head pointing away from the track, centred in the button.
void DrawArrow(Dc& dc, const Rect& r, bool vertical, bool towardsStart) {
    FillRect(dc, r, Brush{kButton});
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    dc.SelectPen(Pen{kGlyph, 1});
    // Rows widen with i from one point to lines running cx-i to cx+i+1; the narrowest row sits at
    // -2 along the axis for the start arrow and at +2 for the end arrow, so each tip faces
    // outwards.
    for (int i = 0; i < 4; ++i) {
        const int along = towardsStart ? -2 + i : 2 - i;
        if (vertical) {
            DrawLine(dc, Point{cx - i, cy + along}, Point{cx + i + 1, cy + along});
        } else {
            DrawLine(dc, Point{cx + along, cy - i}, Point{cx + along, cy + i + 1});
        }
    }
}

// The whole bar is filled with the track colour first, so the page areas need no drawing of their
// own; arrows and thumb go on top.
void DrawBar(Dc& dc, const Rect& bar, bool vertical, const ScrollBarState& s) {
    if (bar.IsEmpty()) {
        return;
    }
    const ScrollBarParts p = ScrollBarPartsOf(bar, vertical, s);
    FillRect(dc, bar, Brush{kTrack});
    DrawArrow(dc, p.lineUp, vertical, true);
    DrawArrow(dc, p.lineDown, vertical, false);
    if (!p.thumb.IsEmpty()) {
        FillRect(dc, p.thumb, Brush{kThumb});
    }
}

void DrawCloseBox(Dc& dc, const Rect& box) {
    // Arms span a third of the shorter side: an 18x18 box draws a 6-pixel cross centred in it.
    const int side = std::min(box.Width(), box.Height()) / 3;
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    dc.SelectPen(Pen{Rgb(255, 255, 255), 2});
    DrawLine(dc, Point{cx - side / 2, cy - side / 2}, Point{cx + side / 2, cy + side / 2});
    DrawLine(dc, Point{cx + side / 2, cy - side / 2}, Point{cx - side / 2, cy + side / 2});
}

void DrawCaption(Dc& dc, const FrameSnapshot& f) {
    const Rect& cap = f.layout.caption;
    FillRect(dc, cap, Brush{kCaption});
    // The title runs from the indent to the close box's left edge, or stops one indent short of
    // the caption's end when there is no box.
    const int right =
        f.layout.closeBox.IsEmpty() ? cap.right - kTitleIndent : f.layout.closeBox.left;
    Graphics g(dc);
    const FontFamily family("Arial");
    const Font font(family, kTitlePoints, FontStyle::Bold);
    StringFormat single;
    single.flags = StringFormatFlagsNoWrap;
    single.trimming = StringTrimming::EllipsisCharacter;
    single.lineAlignment = StringAlignment::Center;
    const float left = static_cast<float>(cap.left + kTitleIndent);
    // One line, trimmed with an ellipsis and centred vertically; the width is clamped to zero when
    // the caption is narrower than the indent.
    g.DrawString(f.title, font,
                 RectF{left, static_cast<float>(cap.top), std::max(0.0f, right - left),
                       static_cast<float>(cap.Height())},
                 single, Color::FromRgb(255, 255, 255));
    if (!f.layout.closeBox.IsEmpty()) {
        DrawCloseBox(dc, f.layout.closeBox);
    }
}

}  // namespace

void DrawWindowFrame(Hwnd hwnd) {
    FrameSnapshot f;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Window* w = FindLocked(hwnd);
        // Nothing is drawn for a window with no surface, one flagged layeredByUpdate, or one
        // without a frame.
        if (w == nullptr || !w->surface || w->layeredByUpdate || !HasFrameLocked(*w)) {
            return;
        }
        f.layout = NonClientLayoutLocked(*w);
        f.size = Size{w->rect.Width(), w->rect.Height()};
        f.title = w->title;
        f.vscroll = w->vscroll;
        f.hscroll = w->hscroll;
        f.captioned = !f.layout.caption.IsEmpty();
    }
    Dc dc = GetWindowDC(hwnd);
    if (!dc) {
        return;
    }
    if (f.layout.border > 0) {
        // Captioned frames and one-pixel borders are filled solid; thicker plain frames get the
        // face colour with a one-pixel outline around the window.
        if (f.captioned || f.layout.border == 1) {
            FillBorder(dc, f, f.captioned ? kCaption : kFrameLine);
        } else {
            FillBorder(dc, f, kFrame);
            dc.SelectBrush(Brush{0, true});
            FrameRect(dc, Rect{0, 0, f.size.cx, f.size.cy}, Brush{kFrameLine});
        }
    }
    if (f.captioned) {
        DrawCaption(dc, f);
    }
    DrawBar(dc, f.layout.vbar, true, f.vscroll);
    DrawBar(dc, f.layout.hbar, false, f.hscroll);
    // The corner square lies right of the horizontal bar and below the vertical one, whose bottom
    // the layout cut to the horizontal bar's top.
    if (!f.layout.vbar.IsEmpty() && !f.layout.hbar.IsEmpty()) {
        FillRect(
            dc,
            Rect{f.layout.hbar.right, f.layout.hbar.top, f.layout.vbar.right, f.layout.hbar.bottom},
            Brush{kFrame});
    }
}

}  // namespace plat::ui::detail
