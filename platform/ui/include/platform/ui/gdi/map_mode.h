// Map modes: how a DC turns logical coordinates into device pixels, with a
// window origin and extent (logical) against a viewport origin and extent
// (device). MM_TEXT is one pixel per unit; the metric and English modes have
// y growing upwards at 96 pixels per inch; the two free modes take the
// extents given.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/ui/window_region.h"

namespace plat::ui {

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// Each returns the previous value (0 / an empty point or size for a bad DC).
int SetMapMode(Dc& dc, int mode);
int GetMapMode(const Dc& dc);
Point SetWindowOrg(Dc& dc, Point origin);
Point GetWindowOrg(const Dc& dc);
Point GetViewportOrg(const Dc& dc);
// Extents take effect in MM_ISOTROPIC and MM_ANISOTROPIC only (false in the
// other modes, as the original ignores them there); a zero extent fails.
bool SetWindowExt(Dc& dc, Size extent, Size* previous = nullptr);
bool SetViewportExt(Dc& dc, Size extent, Size* previous = nullptr);
Size GetWindowExt(const Dc& dc);
Size GetViewportExt(const Dc& dc);

// Converts points in place; false for a bad DC.
bool LPtoDP(const Dc& dc, Point* points, int count);
bool DPtoLP(const Dc& dc, Point* points, int count);

// A DC marked as printing (no printer is modelled: the flag only tells
// drawing code, such as double buffers, to draw straight through).
void SetPrinting(Dc& dc, bool printing);
bool IsPrinting(const Dc& dc);

// The clip's bounding box in logical units and the kind of the clip region
// (NULLREGION, SIMPLEREGION, COMPLEXREGION; RGN_ERROR for a bad DC).
int GetClipBox(const Dc& dc, Rect* box);

}  // namespace plat::ui
