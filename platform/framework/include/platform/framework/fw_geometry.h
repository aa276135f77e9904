// `CPoint`, `CSize`, `CRect`: the window system's points, sizes and
// rectangles (right and bottom exclusive) with the framework's members.
#pragma once

#include <algorithm>

#include "platform/framework/fw_types.h"

namespace plat::fw {

// Default construction leaves cx and cy as SIZE's own default makes them, while the two-int form
// fills cx then cy.
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}
    // From a mouse message's lParam (signed 16-bit x and y).
    explicit CPoint(LPARAM packed) : POINT{ui::XFromLParam(packed), ui::YFromLParam(packed)} {}
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    CPoint operator+(CSize s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(CSize s) const { return CPoint(x - s.cx, y - s.cy); }
    // Subtracting a point gives the offset between the two as a size: (5,7) - (2,3) is (3,4), and
    // it comes out negative where this point lies above or left of the other.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(const RECT* r) : RECT(r != nullptr ? *r : RECT{}) {}
    // Right and bottom are exclusive edges: top-left (10,20) with size (30,40) gives
    // (10,20,40,60), whose Width and Height are again 30 and 40.
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates toward zero: (0,0,5,5) centres on (2,2), and edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Differs from IsRectEmpty: (5,5,5,5) is empty but not null, and a rectangle with area is
    // neither.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT p) const { return Contains(p); }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(int dx, int dy) { *this = ui::OffsetRect(*this, dx, dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Each side moves outward, so width grows by 2*dx: (0,0,10,10) inflated by (2,3) becomes
    // (-2,-3,12,13), and negative amounts shrink it.
    void InflateRect(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void NormalizeRect() {
        if (left > right) {
            std::swap(left, right);
        }
        if (top > bottom) {
            std::swap(top, bottom);
        }
    }
    // False (and an empty rectangle) when they do not meet.
    bool IntersectRect(const RECT& a, const RECT& b) {
        *this = ui::Intersect(a, b);
        // Whatever edges ui::Intersect left are replaced by all zeros, so after a miss IsRectNull
        // holds too.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    bool UnionRect(const RECT& a, const RECT& b) {
        *this = ui::Union(a, b);
        return !IsRectEmpty();
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    friend bool operator==(const CRect& a, const CRect& b) {
        return static_cast<const RECT&>(a) == static_cast<const RECT&>(b);
    }
};

}  // namespace plat::fw
