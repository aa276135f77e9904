// Internals shared by the drawing files: bitmaps over cairo image surfaces
// and the state of a device context.
#pragma once

#include <cairo.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gdi/dc_extras.h"
#include "platform/ui/gdi.h"

namespace plat::ui {

struct Bitmap::Impl {
    cairo_surface_t* surface = nullptr;  // ARGB32, premultiplied
    mutable std::mutex mutex;            // serialises drawing into it
    std::vector<std::string> texts;
    // 1 for a monochrome bitmap (pixels opaque black or white), else 32.
    int bitsPixel = 32;
    // A DIB section: its memory is the caller's, in the Windows form, so
    // GDI drawing leaves alpha 0 on the pixels it touches (dib_alpha.cpp).
    bool dibSection = false;
    ~Impl();
};

struct Dc::State {
    DcKind kind = DcKind::None;
    Hwnd hwnd;
    BitmapPtr target;
    BitmapPtr stock;  // a memory DC's 1 x 1 bitmap
    Pen pen;
    Brush brush{0xFFFFFF, false};
    LogFont font;
    ColorRef textColor = 0;
    ColorRef bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    Point origin;  // device = logical + origin (viewport minus window origin)
    Point current;
    std::optional<Region> clip;  // device coordinates
    Mapping mapping;             // map mode, origins and extents
    SelectedHandles selected;    // the handles selected into it, if any
    DcHandleSlot handle;         // its handle, once it has one
    bool printer = false;
    struct Saved {
        BitmapPtr target;
        Pen pen;
        Brush brush;
        LogFont font;
        ColorRef textColor = 0;
        ColorRef bkColor = 0;
        int bkMode = OPAQUE;
        Point origin;
        Point current;
        std::optional<Region> clip;
        Mapping mapping;
        SelectedHandles selected;
    };
    std::vector<Saved> saved;
    BitmapPtr screen;  // a screen DC's composed screen, made on first read
};

struct DcAccess {
    static Dc Make(std::unique_ptr<Dc::State> state) {
        Dc dc;
        dc.state_ = std::move(state);
        return dc;
    }
};

namespace detail {

// A bitmap around a surface (takes the reference); nullptr for a bad one.
BitmapPtr BitmapFromSurface(cairo_surface_t* surface);
cairo_surface_t* SurfaceOf(const Bitmap& bitmap);
std::mutex& MutexOf(const Bitmap& bitmap);
// Caller holds the bitmap's lock.
void RecordTextLocked(const Bitmap& bitmap, const std::string& text);
void CopyTextsLocked(const Bitmap& from, const Bitmap& to);
// Copies the pixels of `from` that fit into `to`, at the same place, in one
// paint (a window's old image kept across a change of size).
void CopyOverlappingPixels(const Bitmap& from, Bitmap& to);

// Keeps a DC's handle entry pointing at the Dc object that holds its state.
void RebindDcHandle(Dc& dc);
// Sets logical-to-device on a cairo context (origin, and the scale of a map
// mode other than one pixel per unit).
void ApplyLogicalTransform(cairo_t* cr, const Dc::State& s);

// Clips a cairo context to a region (device coordinates).
void ClipToRegion(cairo_t* cr, const Region& region);

// Whether a drawing call writes alpha as GDI does (0 into a DIB section) or
// keeps the alpha it draws with (the layer's alpha-aware calls).
enum class DrawAlpha { Gdi, Kept };

// True when GDI drawing into the bitmap leaves alpha 0.
bool GdiLeavesAlphaZero(const Bitmap& bitmap);
// Opens a layer on `cr` for a GDI drawing into a DIB section; the drawing
// goes into the layer, and MergeGdiLayer puts it onto the bitmap: colour
// over the old colour by the drawing's coverage, alpha 0 wherever it drew.
void BeginGdiLayer(cairo_t* cr);
void MergeGdiLayer(cairo_t* cr, Bitmap& target);

// Runs `draw` with a cairo context on the DC's bitmap (clip and origin set),
// under the bitmap's lock.
template <typename F>
bool WithCairo(Dc& dc, F&& draw, DrawAlpha alpha = DrawAlpha::Gdi) {
    Dc::State* s = dc.state();
    if (s == nullptr || !s->target || s->kind == DcKind::Screen || s->kind == DcKind::None) {
        return false;
    }
    BitmapPtr target = s->target;
    std::lock_guard<std::mutex> lock(MutexOf(*target));
    cairo_t* cr = cairo_create(SurfaceOf(*target));
    if (s->clip) {
        ClipToRegion(cr, *s->clip);
    }
    ApplyLogicalTransform(cr, *s);
    const bool layered = alpha == DrawAlpha::Gdi && GdiLeavesAlphaZero(*target);
    if (layered) {
        BeginGdiLayer(cr);
    }
    draw(cr, *target);
    if (layered) {
        MergeGdiLayer(cr, *target);
    }
    cairo_destroy(cr);
    return true;
}

// Opaque GDI colour as the cairo source.
void SetOpaque(cairo_t* cr, ColorRef c);
// The pixels a DC shows (the composed screen for the screen DC), and the
// origin its coordinates start from.
BitmapPtr SourceBitmap(const Dc& dc);
Point SourceOrigin(const Dc& dc);

// Writes bytes to a file atomically (temporary file, then rename); the path
// may be Windows-form or Linux, UTF-8.
bool WriteFileAtomicUtf8(std::string_view path, const std::string& bytes);

}  // namespace detail
}  // namespace plat::ui
