// Device contexts: window, memory and screen DCs; clipping; fills, frames,
// lines and pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gdi_internal.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/message.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

// ---------------------------------------------------------------------------
// Dc.

Dc::Dc() = default;

Dc::~Dc() {
    // Ending a window DC reports the window as updated, so drawing made through it gets shown.
    if (state_ && state_->kind == DcKind::Window) {
        NotifyWindowUpdated(state_->hwnd);
    }
}

Dc::Dc(Dc&& other) noexcept : state_(std::move(other.state_)) {
    // The handle table is pointed at the new object, so a handle taken from the moved-from DC
    // still finds its state.
    RebindDcHandle(*this);
}

Dc& Dc::operator=(Dc&& other) noexcept {
    if (this != &other) {
        // The current state moves into a temporary that is destroyed at the end of this block. The
        // old state's end-of-DC notification therefore runs before the new state is bound.
        Dc old(std::move(*this));
        state_ = std::move(other.state_);
        RebindDcHandle(*this);
    }
    return *this;
}

DcKind Dc::kind() const {
    return state_ ? state_->kind : DcKind::None;
}

Hwnd Dc::window() const {
    return state_ ? state_->hwnd : kNoWindow;
}

BitmapPtr Dc::target() const {
    return state_ ? state_->target : nullptr;
}

BitmapPtr Dc::SelectBitmap(BitmapPtr bitmap) {
    if (!state_ || state_->kind != DcKind::Memory) {
        return nullptr;
    }
    BitmapPtr previous = state_->target;
    // Only memory DCs take bitmaps. A null bitmap selects the DC's 1x1 stock bitmap again, so the
    // target is not left empty.
    state_->target = bitmap ? std::move(bitmap) : state_->stock;
    return previous;
}

Pen Dc::SelectPen(const Pen& pen) {
    if (!state_) {
        return Pen{};
    }
    return std::exchange(state_->pen, pen);
}

Brush Dc::SelectBrush(const Brush& brush) {
    if (!state_) {
        return Brush{};
    }
    return std::exchange(state_->brush, brush);
}

LogFont Dc::SelectFont(const LogFont& font) {
    if (!state_) {
        return LogFont{};
    }
    return std::exchange(state_->font, font);
}

ColorRef Dc::SetTextColor(ColorRef color) {
    return state_ ? std::exchange(state_->textColor, color) : 0;
}

ColorRef Dc::SetBkColor(ColorRef color) {
    return state_ ? std::exchange(state_->bkColor, color) : 0;
}

int Dc::SetBkMode(int mode) {
    return state_ ? std::exchange(state_->bkMode, mode) : 0;
}

int Dc::SaveDc() {
    if (!state_) {
        return 0;
    }
    State::Saved s{state_->target,    state_->pen,     state_->brush,   state_->font,
                   state_->textColor, state_->bkColor, state_->bkMode,  state_->origin,
                   state_->current,   state_->clip,    state_->mapping, state_->selected};
    state_->saved.push_back(std::move(s));
    // Returns the new depth, counted from 1. RestoreDc uses that number.
    return static_cast<int>(state_->saved.size());
}

bool Dc::RestoreDc(int level) {
    if (!state_ || state_->saved.empty()) {
        return false;
    }
    const int count = static_cast<int>(state_->saved.size());
    // A negative level counts back from the latest save. With 3 saves, -1 gives 3 and -2 gives 2.
    const int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count) {
        return false;
    }
    State::Saved s = std::move(state_->saved[static_cast<size_t>(target - 1)]);
    // The restored level and every level above it are dropped.
    state_->saved.resize(static_cast<size_t>(target - 1));
    // Only a memory DC gets its bitmap back, because a window DC's target is the window surface.
    if (state_->kind == DcKind::Memory) {
        state_->target = s.target;
    }
    state_->pen = s.pen;
    state_->brush = s.brush;
    state_->font = s.font;
    state_->textColor = s.textColor;
    state_->bkColor = s.bkColor;
    state_->bkMode = s.bkMode;
    state_->origin = s.origin;
    state_->current = s.current;
    state_->clip = std::move(s.clip);
    state_->mapping = s.mapping;
    state_->selected = s.selected;
    return true;
}

namespace {

Rect TargetBounds(const Dc::State& s) {
    if (!s.target) {
        return Rect{};
    }
    return Rect{0, 0, s.target->Width(), s.target->Height()};
}

}  // namespace

void Dc::IntersectClipRect(const Rect& rect) {
    if (!state_) {
        return;
    }
    // The rectangle is in logical coordinates and is moved by the origin into the surface
    // coordinates that the clip uses.
    Region r(OffsetRect(rect, state_->origin.x, state_->origin.y));
    if (!state_->clip) {
        // Having no clip means the whole target, so the first clip change starts from the target
        // bounds.
        state_->clip = Region(TargetBounds(*state_));
    }
    state_->clip->Combine(r, RGN_AND);
}

void Dc::ExcludeClipRect(const Rect& rect) {
    if (!state_) {
        return;
    }
    Region r(OffsetRect(rect, state_->origin.x, state_->origin.y));
    if (!state_->clip) {
        state_->clip = Region(TargetBounds(*state_));
    }
    state_->clip->Combine(r, RGN_DIFF);
}

void Dc::SelectClipRegion(const Region* region) {
    if (!state_) {
        return;
    }
    if (region == nullptr) {
        state_->clip.reset();
    } else {
        // The region is taken as given, in surface coordinates, without the origin offset that the
        // rectangle calls apply.
        state_->clip = *region;
    }
}

Rect Dc::ClipBox() const {
    if (!state_) {
        return Rect{};
    }
    Rect box = state_->clip ? state_->clip->Box() : TargetBounds(*state_);
    // The clip is stored in surface coordinates, so subtracting the origin returns it in logical
    // coordinates.
    return OffsetRect(box, -state_->origin.x, -state_->origin.y);
}

Point Dc::SetViewportOrg(Point origin) {
    if (!state_) {
        return Point{};
    }
    // Relative to the DC's own origin (a window DC's client corner).
    const Point previous = std::exchange(state_->mapping.viewportOrg, origin);
    // The origin moves by the change of viewport origin. For example, going from (0,0) to (5,-3)
    // adds (5,-3), and setting (0,0) again takes it back.
    state_->origin.x += origin.x - previous.x;
    state_->origin.y += origin.y - previous.y;
    return previous;
}

// ---------------------------------------------------------------------------

namespace detail {

void SetOpaque(cairo_t* cr, ColorRef c) {
    const Color color = ColorFromRef(c);
    cairo_set_source_rgb(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0);
}

// The pixels a DC shows, for reading and blitting.
BitmapPtr SourceBitmap(const Dc& dc) {
    Dc::State* s = dc.state();
    if (s == nullptr) {
        return nullptr;
    }
    if (s->kind == DcKind::Screen) {
        // A screen DC composes the screen once and then reuses that image for its later reads.
        if (!s->screen) {
            s->screen = ComposeScreen();
        }
        return s->screen;
    }
    return s->target;
}

Point SourceOrigin(const Dc& dc) {
    Dc::State* s = dc.state();
    // Screen pixels are read at their own coordinates, so a screen DC has no origin offset.
    return s != nullptr && s->kind != DcKind::Screen ? s->origin : Point{};
}

}  // namespace detail

namespace {

// A DC on a window's surface: the client area (origin and clip at its place
// in the window) or, with `whole`, the window with its frame.
Dc WindowDc(Hwnd hwnd, bool whole) {
    auto state = std::make_unique<Dc::State>();
    // A null window gives a screen DC, and an unknown window gives an empty DC on which every call
    // fails.
    if (!hwnd) {
        state->kind = DcKind::Screen;
        return DcAccess::Make(std::move(state));
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return Dc();
    }
    state->kind = DcKind::Window;
    state->hwnd = hwnd;
    state->target = w->surface;
    // Without `whole`, a framed window gets its origin at the client corner and a clip to the
    // client area. A window without a frame is drawn from its surface corner.
    if (!whole && HasFrameLocked(*w)) {
        const Rect client = ClientRectLocked(*w);
        state->origin = Point{client.left, client.top};
        state->clip = Region(client);
    }
    return DcAccess::Make(std::move(state));
}

}  // namespace

Dc GetDC(Hwnd hwnd) {
    return WindowDc(hwnd, false);
}

Dc GetWindowDC(Hwnd hwnd) {
    return WindowDc(hwnd, true);
}

int ReleaseDC(Hwnd, Dc& dc) {
    // Assigning an empty DC ends the old state through the move assignment, which reports a window
    // DC's drawing.
    dc = Dc();
    return 1;
}

Dc CreateCompatibleDC(const Dc*) {
    auto state = std::make_unique<Dc::State>();
    state->kind = DcKind::Memory;
    // A memory DC starts on a 1x1 stock bitmap until one is selected.
    state->stock = Bitmap::Create(1, 1);
    state->target = state->stock;
    return DcAccess::Make(std::move(state));
}

bool DeleteDC(Dc& dc) {
    dc = Dc();
    return true;
}

BitmapPtr CreateCompatibleBitmap(const Dc&, int width, int height) {
    return Bitmap::Create(width, height);
}

Dc BeginPaint(Hwnd hwnd, PaintStruct* ps) {
    Rect paint;
    bool erase = false;
    bool owner = false;
    std::optional<ColorRef> background;
    BitmapPtr surface;
    Rect client;
    Rect inner;
    bool frame = false;
    {
        // Window state is read and reset under the window-manager mutex. Drawing and procedure
        // calls happen after the lock is released, since they can reach the window manager again.
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            if (ps != nullptr) {
                *ps = PaintStruct{};
            }
            return Dc();
        }
        inner = ClientRectLocked(*w);
        client = Rect{0, 0, inner.Width(), inner.Height()};
        // The paint rectangle is the update region cut to the client area, in client coordinates.
        // With no update region it is empty.
        paint = w->update ? Intersect(*w->update, client) : Rect{};
        frame = w->frameDirty && HasFrameLocked(*w) && !w->layeredByUpdate;
        w->frameDirty = false;
        erase = w->erasePending;
        // Resetting the update region and the flags here means the next BeginPaint finds nothing
        // to paint until the window is invalidated again.
        w->update.reset();
        w->erasePending = false;
        surface = w->surface;
        owner = w->threadId == CurrentThreadIdFast();
        background = w->cls ? w->cls->background : std::nullopt;
    }
    auto state = std::make_unique<Dc::State>();
    state->kind = DcKind::Window;
    state->hwnd = hwnd;
    state->target = surface;
    state->origin = Point{inner.left, inner.top};
    // The clip is moved into surface coordinates, so drawing outside the update area is left out.
    state->clip = Region(OffsetRect(paint, inner.left, inner.top));
    Dc dc = DcAccess::Make(std::move(state));
    // Texts are cleared only when the whole client area repaints. A partial repaint keeps the
    // texts of the unpainted parts.
    if (surface && paint == client) {
        surface->ClearDrawnTexts();  // a whole repaint: its texts replace the old
    }
    if (frame) {
        // The frame first, as the system paints the non-client area.
        if (owner) {
            // On the owning thread the window procedure paints its own frame. For another thread's
            // window the default frame is drawn directly.
            CallProcedure(hwnd, WM_NCPAINT, 1, 0);
        } else {
            DrawWindowFrame(hwnd);
        }
    }
    bool stillErase = false;
    if (erase && !paint.IsEmpty()) {
        if (owner) {
            // A window procedure that returns 0 has not erased, so the erase flag stays set for
            // the caller.
            stillErase =
                CallProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(HandleOf(dc)), 0) == 0;
        } else if (background) {
            FillRect(dc, paint, Brush{*background});
        } else {
            // With no class background nothing is erased here, so the caller is told to erase.
            stillErase = true;
        }
    }
    if (ps != nullptr) {
        ps->paint = paint;
        ps->erase = stillErase;
    }
    return dc;
}

bool EndPaint(Hwnd, const PaintStruct&, Dc& dc) {
    dc = Dc();
    return true;
}

// ---------------------------------------------------------------------------

bool FillRect(Dc& dc, const Rect& rect, const Brush& brush) {
    // A null brush draws nothing but still succeeds.
    if (brush.null) {
        return true;
    }
    return WithCairo(dc, [&](cairo_t* cr, Bitmap&) {
        // The SOURCE operator with an opaque colour replaces pixels, alpha included, instead of
        // blending.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        SetOpaque(cr, brush.color);
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_fill(cr);
    });
}

bool FillRectAlpha(Dc& dc, const Rect& rect, Color color) {
    // With DrawAlpha::Kept and cairo's default OVER operator, the colour's alpha blends over the
    // existing pixels.
    return WithCairo(
        dc,
        [&](cairo_t* cr, Bitmap&) {
            cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0,
                                  color.A() / 255.0);
            cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
            cairo_fill(cr);
        },
        DrawAlpha::Kept);
}

namespace {

void FrameWith(cairo_t* cr, const Rect& rect, int width) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The even-odd rule with an outer and an inner rectangle fills only the ring between them. For
    // example, a 10x6 rectangle with width 1 leaves the 8x4 inside untouched. When the sides are
    // too narrow for an inside, the whole rectangle is filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    const int w = std::max(0, rect.Width() - 2 * width);
    const int h = std::max(0, rect.Height() - 2 * width);
    if (w > 0 && h > 0) {
        cairo_rectangle(cr, rect.left + width, rect.top + width, w, h);
    }
    cairo_fill(cr);
}

}  // namespace

bool FrameRect(Dc& dc, const Rect& rect, const Brush& brush) {
    if (brush.null) {
        return true;
    }
    return WithCairo(dc, [&](cairo_t* cr, Bitmap&) {
        SetOpaque(cr, brush.color);
        FrameWith(cr, rect, 1);
    });
}

bool Rectangle(Dc& dc, const Rect& rect) {
    Dc::State* s = dc.state();
    if (s == nullptr) {
        return false;
    }
    // Pen and brush are read before drawing starts. A null brush skips the fill and a null pen
    // skips the frame.
    const Pen pen = s->pen;
    const Brush brush = s->brush;
    return WithCairo(dc, [&](cairo_t* cr, Bitmap&) {
        if (!brush.null) {
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            SetOpaque(cr, brush.color);
            cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
            cairo_fill(cr);
        }
        if (pen.style != PS_NULL) {
            SetOpaque(cr, pen.color);
            // The frame is drawn inside the rectangle and is at least one pixel wide.
            FrameWith(cr, rect, std::max(1, pen.width));
        }
    });
}

bool MoveToEx(Dc& dc, Point to, Point* previous) {
    Dc::State* s = dc.state();
    if (s == nullptr) {
        return false;
    }
    if (previous != nullptr) {
        *previous = s->current;
    }
    s->current = to;
    return true;
}

bool LineTo(Dc& dc, Point to) {
    Dc::State* s = dc.state();
    if (s == nullptr) {
        return false;
    }
    const Point from = s->current;
    const Pen pen = s->pen;
    // The current position moves even when the pen draws nothing.
    s->current = to;
    if (pen.style == PS_NULL) {
        return true;
    }
    return WithCairo(dc, [&](cairo_t* cr, Bitmap&) {
        // Antialiasing is turned off, so a line covers whole pixels.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        SetOpaque(cr, pen.color);
        const double width = std::max(1, pen.width);
        cairo_set_line_width(cr, width);
        if (pen.style == PS_DASH) {
            // A dash is 6 widths on and 2 off; a dot is 1 on and 1 off.
            const double dash[] = {6 * width, 2 * width};
            cairo_set_dash(cr, dash, 2, 0);
        } else if (pen.style == PS_DOT) {
            const double dot[] = {width, width};
            cairo_set_dash(cr, dot, 2, 0);
        }
        // Pixel centres, the end point left out as the original does.
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) {
            return;
        }
        cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
        // The end is pulled back one pixel along the line, and the square cap adds half a width at
        // both ends. From (0,0) to (10,0) this covers pixels 0 to 9, and pixel 10 stays undrawn. A
        // zero-length line draws nothing.
        cairo_line_to(cr, to.x + 0.5 - dx / len, to.y + 0.5 - dy / len);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_stroke(cr);
    });
}

ColorRef GetPixel(const Dc& dc, int x, int y) {
    BitmapPtr b = SourceBitmap(dc);
    if (!b) {
        // 0xFFFFFFFF is returned when there is nothing to read or the point lies outside the
        // bitmap.
        return 0xFFFFFFFFu;
    }
    const Point o = SourceOrigin(dc);
    const int px = x + o.x;
    const int py = y + o.y;
    if (px < 0 || py < 0 || px >= b->Width() || py >= b->Height()) {
        return 0xFFFFFFFFu;
    }
    const uint32_t v = b->Pixel(px, py);
    // Only the three colour bytes are returned, and the alpha byte is dropped.
    return Rgb(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
               static_cast<uint8_t>(v));
}

ColorRef SetPixel(Dc& dc, int x, int y, ColorRef color) {
    Dc::State* s = dc.state();
    if (s == nullptr || !s->target) {
        return 0xFFFFFFFFu;
    }
    const Point p{x + s->origin.x, y + s->origin.y};
    // The clip is checked in surface coordinates, after the origin has been added.
    if (s->clip && !s->clip->Contains(p)) {
        return 0xFFFFFFFFu;
    }
    const Color c = ColorFromRef(color);
    // A target of the kind where GDI leaves alpha at zero gets the pixel with its alpha byte
    // cleared, as other GDI drawing leaves it.
    s->target->SetPixel(p.x, p.y, GdiLeavesAlphaZero(*s->target) ? c.argb & 0xFFFFFFu : c.argb);
    return color;
}

}  // namespace plat::ui
