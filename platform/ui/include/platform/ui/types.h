// Plain value types shared by the window system, drawing and automation:
// window handles, message parameters, points, sizes, rectangles and colours.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace plat::ui {

// A window handle: a small integer, unique among all windows of the user's
// processes (so a handle found in another process's window list can be used
// to post to, send to, show or restore that window). Handles start above
// 0xFFFF and are never reused while the user's runtime folder exists.
struct Hwnd {
    uint32_t value = 0;

    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(Hwnd, Hwnd) = default;
    friend constexpr auto operator<=>(Hwnd, Hwnd) = default;
};
inline constexpr Hwnd kNoWindow{};

// Message parameters are pointer-sized, as on the original platform.
using MessageId = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Handles travel in message parameters as plain numbers.
constexpr WParam HwndToWParam(Hwnd h) {
    return h.value;
}
constexpr Hwnd HwndFromParam(uintptr_t v) {
    return Hwnd{static_cast<uint32_t>(v)};
}

// Low and high 16-bit words of a parameter (key data, mouse points, sizes).
constexpr uint16_t LoWord(uintptr_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
constexpr uint16_t HiWord(uintptr_t v) {
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
constexpr LParam MakeLParam(uint16_t lo, uint16_t hi) {
    return static_cast<LParam>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
constexpr WParam MakeWParam(uint16_t lo, uint16_t hi) {
    return static_cast<WParam>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
// Signed coordinates packed into a mouse message's lParam.
constexpr int XFromLParam(LParam v) {
    return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(v)));
}
constexpr int YFromLParam(LParam v) {
    return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(v)));
}

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

// Integer rectangle; right and bottom are exclusive, as on the original
// platform (a window at 10,10 of 100x50 is {10, 10, 110, 60}).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    // Point inside, right and bottom edges excluded.
    constexpr bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Intersection and bounding union (an empty operand is ignored by Union).
Rect Intersect(const Rect& a, const Rect& b);
Rect Union(const Rect& a, const Rect& b);
Rect OffsetRect(const Rect& r, int dx, int dy);

// Floating-point layout rectangle of the GDI+ stand-in: x, y, width, height.
struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend constexpr bool operator==(const RectF&, const RectF&) = default;
};

// Colour with alpha, 0xAARRGGBB (the GDI+ form). Not premultiplied.
struct Color {
    uint32_t argb = 0xFF000000u;

    static constexpr Color FromArgb(uint32_t value) { return Color{value}; }
    static constexpr Color FromRgb(uint8_t r, uint8_t g, uint8_t b) {
        return Color{0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b};
    }
    constexpr uint8_t A() const { return static_cast<uint8_t>(argb >> 24); }
    constexpr uint8_t R() const { return static_cast<uint8_t>(argb >> 16); }
    constexpr uint8_t G() const { return static_cast<uint8_t>(argb >> 8); }
    constexpr uint8_t B() const { return static_cast<uint8_t>(argb); }
    friend constexpr bool operator==(Color, Color) = default;
};

// Opaque GDI colour, 0x00BBGGRR as the original platform packs it.
using ColorRef = uint32_t;
constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16);
}
constexpr Color ColorFromRef(ColorRef c) {
    return Color::FromRgb(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                          static_cast<uint8_t>(c >> 16));
}

// Last error of the calling thread for the calls that report one, with the
// values callers of the original system compare against.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;
inline constexpr uint32_t kErrorClassAlreadyExists = 1410;
inline constexpr uint32_t kErrorClassDoesNotExist = 1411;
inline constexpr uint32_t kErrorHotkeyAlreadyRegistered = 1409;
inline constexpr uint32_t kErrorHotkeyNotRegistered = 1419;
inline constexpr uint32_t kErrorMessageSyncOnly = 1159;
inline constexpr uint32_t kErrorTimeout = 1460;
uint32_t GetLastError();
void SetLastError(uint32_t error);

}  // namespace plat::ui

template <>
struct std::hash<plat::ui::Hwnd> {
    size_t operator()(plat::ui::Hwnd h) const noexcept { return std::hash<uint32_t>{}(h.value); }
};
