// Map modes: window and viewport origins and extents of a DC.
#include "platform/ui/gdi/map_mode.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "gdi/handle_table.h"
#include "gdi_internal.h"
#include "platform/ui/gdi/handles.h"

namespace plat::ui {

namespace detail {

// SetWindowOrg folds window origin moves into s.origin, so adding windowOrg back gives the device
// point of the window origin, and scaling happens around it. For example, with window origin
// (10,0) and scale 2, origin holds -10, so logical 10 lands at device 0 and logical 15 at device
// 10.
void ApplyLogicalTransform(cairo_t* cr, const Dc::State& s) {
    const Mapping& m = s.mapping;
    if (!m.Scaled()) {
        cairo_translate(cr, s.origin.x, s.origin.y);
        return;
    }
    cairo_translate(cr, s.origin.x + m.windowOrg.x, s.origin.y + m.windowOrg.y);
    cairo_scale(cr, static_cast<double>(m.viewportExt.cx) / m.windowExt.cx,
                static_cast<double>(m.viewportExt.cy) / m.windowExt.cy);
    cairo_translate(cr, -m.windowOrg.x, -m.windowOrg.y);
}

}  // namespace detail

namespace {

// Fixed extents of the metric and English modes at 96 pixels per inch; y
// grows upwards.
bool FixedExtents(int mode, Size* window, Size* viewport) {
    int units = 0;  // logical units per inch
    switch (mode) {
        case MM_LOMETRIC:
            units = 254;
            break;
        case MM_HIMETRIC:
            units = 2540;
            break;
        case MM_LOENGLISH:
            units = 100;
            break;
        case MM_HIENGLISH:
            units = 1000;
            break;
        case MM_TWIPS:
            units = 1440;
            break;
        default:
            // Any other mode leaves both extents alone.
            return false;
    }
    *window = Size{units, units};
    *viewport = Size{96, -96};
    return true;
}

bool FreeMode(int mode) {
    return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

// Isotropic: the viewport extent shrinks so both axes have the same scale.
void KeepIsotropic(Mapping& m) {
    if (m.mode != MM_ISOTROPIC) {
        return;
    }
    // For example, window 100x100 with viewport 200x50 gives sx 2 and sy 0.5, so the viewport
    // becomes 50x50 with its signs kept.
    const double sx = std::abs(static_cast<double>(m.viewportExt.cx) / m.windowExt.cx);
    const double sy = std::abs(static_cast<double>(m.viewportExt.cy) / m.windowExt.cy);
    if (sx > sy) {
        const int cx = static_cast<int>(std::lround(sy * std::abs(m.windowExt.cx)));
        m.viewportExt.cx = m.viewportExt.cx < 0 ? -cx : cx;
    } else if (sy > sx) {
        const int cy = static_cast<int>(std::lround(sx * std::abs(m.windowExt.cy)));
        m.viewportExt.cy = m.viewportExt.cy < 0 ? -cy : cy;
    }
}

}  // namespace

int SetMapMode(Dc& dc, int mode) {
    Dc::State* s = dc.state();
    if (s == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        return 0;
    }
    Mapping& m = s->mapping;
    const int previous = std::exchange(m.mode, mode);
    if (mode == MM_TEXT) {
        // One logical unit is one pixel, with y pointing down.
        m.windowExt = m.viewportExt = Size{1, 1};
    } else if (!FixedExtents(mode, &m.windowExt, &m.viewportExt)) {
        // The free modes start from the extents in force.
        KeepIsotropic(m);
    }
    return previous;
}

int GetMapMode(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->mapping.mode : 0;
}

Point SetWindowOrg(Dc& dc, Point origin) {
    Dc::State* s = dc.state();
    if (s == nullptr) {
        return Point{};
    }
    const Point previous = std::exchange(s->mapping.windowOrg, origin);
    // Moving the origin from (0,0) to (10,5) shifts s.origin by (-10,-5), so logical (10,5) draws
    // where (0,0) did.
    s->origin.x -= origin.x - previous.x;
    s->origin.y -= origin.y - previous.y;
    return previous;
}

Point GetWindowOrg(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->mapping.windowOrg : Point{};
}

Point GetViewportOrg(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->mapping.viewportOrg : Point{};
}

bool SetWindowExt(Dc& dc, Size extent, Size* previous) {
    Dc::State* s = dc.state();
    // Zero extents are refused because they are divisors in Scale and ApplyLogicalTransform.
    if (s == nullptr || !FreeMode(s->mapping.mode) || extent.cx == 0 || extent.cy == 0) {
        return false;
    }
    if (previous != nullptr) {
        *previous = s->mapping.windowExt;
    }
    s->mapping.windowExt = extent;
    // In isotropic mode, setting either extent may shrink the viewport extent.
    KeepIsotropic(s->mapping);
    return true;
}

bool SetViewportExt(Dc& dc, Size extent, Size* previous) {
    Dc::State* s = dc.state();
    if (s == nullptr || !FreeMode(s->mapping.mode) || extent.cx == 0 || extent.cy == 0) {
        return false;
    }
    if (previous != nullptr) {
        *previous = s->mapping.viewportExt;
    }
    s->mapping.viewportExt = extent;
    KeepIsotropic(s->mapping);
    return true;
}

Size GetWindowExt(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->mapping.windowExt : Size{};
}

Size GetViewportExt(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->mapping.viewportExt : Size{};
}

namespace {

// lround rounds halves away from zero: Scale(5,1,2) is 3 and Scale(-5,1,2) is -3.
int Scale(int value, int num, int den) {
    return static_cast<int>(std::lround(static_cast<double>(value) * num / den));
}

}  // namespace

// A null array is accepted when count is 0 or less. For MM_LOMETRIC, logical (254,254) maps to
// device (96,-96).
bool LPtoDP(const Dc& dc, Point* points, int count) {
    if (dc.state() == nullptr || (points == nullptr && count > 0)) {
        return false;
    }
    const Mapping& m = dc.state()->mapping;
    for (int i = 0; i < count; ++i) {
        Point& p = points[i];
        p.x = Scale(p.x - m.windowOrg.x, m.viewportExt.cx, m.windowExt.cx) + m.viewportOrg.x;
        p.y = Scale(p.y - m.windowOrg.y, m.viewportExt.cy, m.windowExt.cy) + m.viewportOrg.y;
    }
    return true;
}

// Rounding makes round trips inexact. In MM_LOMETRIC, device 1 gives logical 3, which maps back to
// device 1.
bool DPtoLP(const Dc& dc, Point* points, int count) {
    if (dc.state() == nullptr || (points == nullptr && count > 0)) {
        return false;
    }
    const Mapping& m = dc.state()->mapping;
    for (int i = 0; i < count; ++i) {
        Point& p = points[i];
        p.x = Scale(p.x - m.viewportOrg.x, m.windowExt.cx, m.viewportExt.cx) + m.windowOrg.x;
        p.y = Scale(p.y - m.viewportOrg.y, m.windowExt.cy, m.viewportExt.cy) + m.windowOrg.y;
    }
    return true;
}

void SetPrinting(Dc& dc, bool printing) {
    if (dc.state() != nullptr) {
        dc.state()->printer = printing;
    }
}

bool IsPrinting(const Dc& dc) {
    return dc.state() != nullptr && dc.state()->printer;
}

// With no clip region, the result depends only on whether the DC's clip box is empty.
int GetClipBox(const Dc& dc, Rect* box) {
    Dc::State* s = dc.state();
    if (s == nullptr || box == nullptr) {
        return RGN_ERROR;
    }
    *box = dc.ClipBox();
    if (!s->clip) {
        return box->IsEmpty() ? NULLREGION : SIMPLEREGION;
    }
    const int kind = RegionKind(*s->clip);
    // An empty clip region reports an empty box.
    if (kind == NULLREGION) {
        *box = Rect{};
    }
    return kind;
}

}  // namespace plat::ui
