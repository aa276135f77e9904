// Finding the library's box windows and reading their pixels through the
// platform's automation and display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/display.h"

namespace osd_test {

// All windows of the box class of a build ("PanelkitBox", "PanelwatchBox"),
// in z-order.
std::vector<plat::ui::WindowInfo> BoxWindows(const std::string& className = "PanelkitBox");
// The one visible box window; kNoWindow unless exactly one is visible.
plat::ui::Hwnd VisibleBox(const std::string& className = "PanelkitBox");
plat::ui::WindowInfo WindowInfoOf(plat::ui::Hwnd hwnd);

// True when two colours are within `tolerance` on each of R, G and B.
bool SameRgb(uint32_t a, uint32_t b, int tolerance = 8);
// Count of pixels of row `y` of the window's image close to `rgb`.
int CountRowPixels(plat::ui::Hwnd hwnd, int y, uint32_t rgb, int tolerance = 8);
// First row (top down, rows [0, maxY)) that holds a pixel close to `rgb`;
// -1 when none.
int FirstRowWith(plat::ui::Hwnd hwnd, uint32_t rgb, int maxY, int tolerance = 8);
// The pixel at window point (x, y), un-premultiplied, as 0xAARRGGBB.
uint32_t PixelAt(plat::ui::Hwnd hwnd, int x, int y);

}  // namespace osd_test
