// Window regions: the shape of a window. Outside its region a window shows
// nothing (the windows below show through), screen pixel reads see what
// lies below, and it takes no mouse input (hit tests and mouse routing look
// at the windows below). The region's children are clipped to it too.
//
// A region is in window coordinates (0, 0 is the window's top-left). The
// window owns the region it is given; GetWindowRgn hands out a copy. Any
// thread may set or read a region of a window of this process.
#pragma once

#include <optional>

#include "platform/ui/gdi.h"
#include "platform/ui/types.h"

namespace plat::ui {

// Region kinds, as GetWindowRgn answers them.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Gives the window a region (nullopt: no region, the whole rectangle shows).
// With `redraw` the screen shows the new shape at once. False for an
// unknown window.
bool SetWindowRgn(Hwnd hwnd, std::optional<Region> region, bool redraw);

// Copies the window's region into *region. RGN_ERROR when the window is
// unknown or has no region; else the kind of region copied.
int GetWindowRgn(Hwnd hwnd, Region* region);

}  // namespace plat::ui
