/*
 * Finds a build's box windows by class name in the platform's window list and reads their composed
 * pixels for the tests. VisibleBox filters what BoxWindows returns; each pixel reader composes the
 * window image again, so every call sees what is drawn at that moment. SameRgb is the per-channel
 * comparison that the row scans share.
 */
#include "box_windows.h"

#include <cstdlib>

namespace osd_test {

namespace ui = plat::ui;

std::vector<ui::WindowInfo> BoxWindows(const std::string& className) {
    std::vector<ui::WindowInfo> boxes;
    for (ui::WindowInfo& window : ui::LocalAutomation()->ListWindows()) {
        if (window.className == className) {
            // Moved out, since the list is a temporary that is thrown away after the loop.
            boxes.push_back(std::move(window));
        }
    }
    return boxes;
}

ui::Hwnd VisibleBox(const std::string& className) {
    ui::Hwnd found;
    int count = 0;
    for (const ui::WindowInfo& window : BoxWindows(className)) {
        if (window.visible) {
            found = window.hwnd;
            ++count;
        }
    }
    // Zero visible boxes or more than one both give kNoWindow, so a test never acts on a box
    // picked by chance.
    return count == 1 ? found : ui::kNoWindow;
}

ui::WindowInfo WindowInfoOf(ui::Hwnd hwnd) {
    for (ui::WindowInfo& window : ui::LocalAutomation()->ListWindows()) {
        if (window.hwnd == hwnd) {
            return window;
        }
    }
    // A default WindowInfo when no window has this handle.
    return {};
}

bool SameRgb(uint32_t a, uint32_t b, int tolerance) {
    // Shifts 0, 8 and 16 cover blue, green and red; alpha is never compared.
    for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) {
            return false;
        }
    }
    return true;
}

uint32_t PixelAt(ui::Hwnd hwnd, int x, int y) {
    const ui::BitmapPtr image = ui::ComposeWindow(hwnd);
    if (!image) {
        return 0;
    }
    const uint32_t p = image->Pixel(x, y);
    const uint32_t a = p >> 24;
    // A fully transparent pixel reads as 0 in every channel.
    if (a == 0) {
        return 0;
    }
    auto channel = [&](int shift) {
        // Undoes premultiplied alpha with rounding: alpha 128 and a stored 64 give (64 * 255 + 64)
        // / 128 = 128; the cap keeps any result at 255 or below.
        return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a);
    };
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

int CountRowPixels(ui::Hwnd hwnd, int y, uint32_t rgb, int tolerance) {
    const ui::BitmapPtr image = ui::ComposeWindow(hwnd);
    if (!image) {
        // -1 tells a missing image apart from a row with no match, which gives 0.
        return -1;
    }
    int count = 0;
    for (int x = 0; x < image->Width(); ++x) {
        // Compares the raw composed pixel, unlike PixelAt, so only opaque pixels match their true
        // colour.
        if (SameRgb(image->Pixel(x, y), rgb, tolerance)) {
            ++count;
        }
    }
    return count;
}

int FirstRowWith(ui::Hwnd hwnd, uint32_t rgb, int maxY, int tolerance) {
    const ui::BitmapPtr image = ui::ComposeWindow(hwnd);
    if (!image) {
        return -1;
    }
    // Rows stop at the image's height even when maxY is larger.
    for (int y = 0; y < std::min(maxY, image->Height()); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            if (SameRgb(image->Pixel(x, y), rgb, tolerance)) {
                return y;
            }
        }
    }
    return -1;
}

}  // namespace osd_test
