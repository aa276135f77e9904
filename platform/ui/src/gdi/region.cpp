// Regions over cairo regions.
#include <cairo.h>

#include <mutex>
#include <vector>

#include "gdi_internal.h"

namespace plat::ui {

// Owns the cairo region and destroys it with itself. Each constructor below gives it a region at
// once, so the other members use impl_->region without a null check.
struct Region::Impl {
    cairo_region_t* region = nullptr;
    ~Impl() { cairo_region_destroy(region); }
};

namespace {

// Negative sizes are clamped to zero, so an inverted Rect{10, 10, 5, 20} becomes an empty 0-by-10
// box at (10, 10) rather than a negative one.
cairo_rectangle_int_t ToCairo(const Rect& r) {
    return cairo_rectangle_int_t{r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())};
}

}  // namespace

Region::Region() : impl_(std::make_unique<Impl>()) {
    impl_->region = cairo_region_create();
}

Region::Region(const Rect& rect) : impl_(std::make_unique<Impl>()) {
    const cairo_rectangle_int_t r = ToCairo(rect);
    impl_->region = cairo_region_create_rectangle(&r);
}

// The static buffer is shared by every thread, so the lock is held until
// cairo_region_create_rectangles has read it.
Region Region::FromRects(const std::vector<Rect>& rects) {
    // One buffer kept for all calls: regions of whole frames are built at
    // every paint, and a fresh buffer of that size costs more than the build.
    static std::mutex bufferLock;
    static std::vector<cairo_rectangle_int_t> boxes;
    std::lock_guard<std::mutex> lock(bufferLock);
    boxes.clear();
    for (const Rect& r : rects) {
        boxes.push_back(ToCairo(r));
    }
    Region out;
    // The default constructor already made an empty region; it is destroyed here before being
    // replaced, so it does not leak.
    cairo_region_destroy(out.impl_->region);
    out.impl_->region =
        cairo_region_create_rectangles(boxes.data(), static_cast<int>(boxes.size()));
    return out;
}

Region::Region(const Region& other) : impl_(std::make_unique<Impl>()) {
    impl_->region = cairo_region_copy(other.impl_->region);
}

Region& Region::operator=(const Region& other) {
    if (this != &other) {
        // The copy is made before the old region is destroyed, so impl_ always holds a valid
        // region.
        cairo_region_t* copy = cairo_region_copy(other.impl_->region);
        cairo_region_destroy(impl_->region);
        impl_->region = copy;
    }
    return *this;
}

// A moved-from region is empty again.
Region::Region(Region&& other) noexcept : impl_(std::make_unique<Impl>()) {
    impl_->region = other.impl_->region;
    // The source gets a fresh empty region, so its destructor and any later call still find a
    // valid region.
    other.impl_->region = cairo_region_create();
}

Region& Region::operator=(Region&& other) noexcept {
    if (this != &other) {
        // Unlike the move constructor, this swaps: the moved-from region ends up holding this
        // region's old contents.
        std::swap(impl_->region, other.impl_->region);
    }
    return *this;
}

Region::~Region() = default;

// An unknown op leaves the region unchanged. RGN_COPY goes through copy assignment, which replaces
// the region with a copy of other's.
void Region::Combine(const Region& other, int op) {
    switch (op) {
        case RGN_AND:
            cairo_region_intersect(impl_->region, other.impl_->region);
            break;
        case RGN_OR:
            cairo_region_union(impl_->region, other.impl_->region);
            break;
        case RGN_XOR:
            cairo_region_xor(impl_->region, other.impl_->region);
            break;
        case RGN_DIFF:
            cairo_region_subtract(impl_->region, other.impl_->region);
            break;
        case RGN_COPY:
            *this = other;
            break;
        default:
            break;
    }
}

void Region::Offset(int dx, int dy) {
    cairo_region_translate(impl_->region, dx, dy);
}

bool Region::Contains(Point p) const {
    return cairo_region_contains_point(impl_->region, p.x, p.y) != 0;
}

bool Region::IsEmpty() const {
    return cairo_region_is_empty(impl_->region) != 0;
}

Rect Region::Box() const {
    cairo_rectangle_int_t r;
    cairo_region_get_extents(impl_->region, &r);
    return Rect{r.x, r.y, r.x + r.width, r.y + r.height};
}

// The rectangles come in cairo's order, turned into rectangles whose right and bottom edges are
// exclusive.
std::vector<Rect> Region::Rects() const {
    std::vector<Rect> out;
    const int n = cairo_region_num_rectangles(impl_->region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(impl_->region, i, &r);
        out.push_back(Rect{r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return out;
}

namespace detail {

// cairo_clip intersects with any clip already on cr, so this only narrows it.
void ClipToRegion(cairo_t* cr, const Region& region) {
    const std::vector<Rect> rects = region.Rects();
    // Drops any path already on cr, so only the region's rectangles form the clip.
    cairo_new_path(cr);
    for (const Rect& r : rects) {
        cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    }
    if (rects.empty()) {
        // An empty region still gets a zero-area path, so the clip shuts out every pixel.
        cairo_rectangle(cr, 0, 0, 0, 0);
    }
    cairo_clip(cr);
}

}  // namespace detail
}  // namespace plat::ui
