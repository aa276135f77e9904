// Bit blits: copies, stretches and alpha blending between device contexts.
#include "gdi/raster.h"
#include "gdi_internal.h"

namespace plat::ui {

using namespace detail;

// ---------------------------------------------------------------------------
// Blits.

namespace {

// Describes how a blit draws. The defaults give a plain unscaled copy that replaces destination
// pixels, alpha included.
struct BlitSpec {
    cairo_operator_t op = CAIRO_OPERATOR_SOURCE;
    double alpha = 1.0;
    // When set, the source is drawn as opaque colour and its alpha byte is ignored.
    bool ignoreSourceAlpha = false;
    // Selects bilinear filtering instead of nearest-pixel sampling, for scaled blits.
    bool smooth = false;
};

bool Blit(Dc& dst, const Rect& dstRect, const Dc& src, const Rect& srcRect, const BlitSpec& spec) {
    Dc::State* ds = dst.state();
    // A screen DC cannot be drawn into here, and a DC without a target has nowhere to draw.
    if (ds == nullptr || !ds->target || ds->kind == DcKind::Screen) {
        return false;
    }
    BitmapPtr source = SourceBitmap(src);
    if (!source || srcRect.Width() == 0 || srcRect.Height() == 0 || dstRect.IsEmpty()) {
        // A zero-sized source or an empty destination draws nothing. That still counts as success
        // whenever a source exists.
        return source != nullptr;
    }
    if (source == ds->target) {
        // When the source is the destination, a clone is read instead. Overlapping rectangles then
        // see the original pixels rather than ones already overwritten by this blit.
        source = source->Clone();
        if (!source) {
            return false;
        }
    }
    const Point so = SourceOrigin(src);
    BitmapPtr target = ds->target;
    // A DIB section's alpha is the Windows form (0 where GDI drew), which
    // only a DIB section or an alpha blend reads; elsewhere its pixels are
    // opaque colour, as on a screen that ignores the alpha byte.
    const bool opaqueSource =
        spec.ignoreSourceAlpha || (GdiLeavesAlphaZero(*source) && !GdiLeavesAlphaZero(*target) &&
                                   spec.op == CAIRO_OPERATOR_SOURCE);
    // Both bitmap mutexes are held for the whole draw, including the opaque copy made from the
    // source surface.
    std::scoped_lock lock(MutexOf(*target), MutexOf(*source));
    cairo_surface_t* srcSurface = SurfaceOf(*source);
    cairo_surface_t* opaque = nullptr;
    if (opaqueSource) {
        // An RGB24 copy keeps only the colour bytes. Painted onto an ARGB target, every copied
        // pixel comes out fully opaque.
        opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                            cairo_image_surface_get_width(srcSurface),
                                            cairo_image_surface_get_height(srcSurface));
        cairo_t* c = cairo_create(opaque);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c, srcSurface, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        srcSurface = opaque;
    }
    cairo_t* cr = cairo_create(SurfaceOf(*target));
    // The DC's clip region is in surface coordinates, so it is applied before the DC origin is
    // translated in.
    if (ds->clip) {
        ClipToRegion(cr, *ds->clip);
    }
    cairo_translate(cr, ds->origin.x, ds->origin.y);
    cairo_rectangle(cr, dstRect.left, dstRect.top, dstRect.Width(), dstRect.Height());
    cairo_clip(cr);
    cairo_translate(cr, dstRect.left, dstRect.top);
    // Maps source pixels onto destination pixels. For example, a 100x50 destination from a 50x50
    // source scales by 2 horizontally and 1 vertically.
    cairo_scale(cr, static_cast<double>(dstRect.Width()) / srcRect.Width(),
                static_cast<double>(dstRect.Height()) / srcRect.Height());
    // The offset puts source point (srcRect.left + so.x, srcRect.top + so.y) at the destination
    // corner, with the source DC's origin included.
    cairo_set_source_surface(cr, srcSurface, -(srcRect.left + so.x), -(srcRect.top + so.y));
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, spec.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // PAD repeats edge pixels, so sampling past the source edge or bilinear filtering at the
    // border does not fade to transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, spec.op);
    cairo_paint_with_alpha(cr, spec.alpha);
    cairo_destroy(cr);
    if (opaque != nullptr) {
        cairo_surface_destroy(opaque);
    }
    return true;
}

}  // namespace

bool BitBlt(Dc& dst, const Rect& dstRect, const Dc& src, Point srcOrigin, uint32_t rop) {
    // These two rops ignore the source and become a plain fill of the destination rectangle.
    if (rop == BLACKNESS || rop == WHITENESS) {
        return FillRect(dst, dstRect, Brush{rop == BLACKNESS ? Rgb(0, 0, 0) : Rgb(255, 255, 255)});
    }
    if (NeedsRaster(dst, src, rop)) {
        return RasterBlt(dst, dstRect, src, srcOrigin, rop);
    }
    // The source rectangle has the destination's size, so an unscaled copy is drawn.
    const Rect srcRect{srcOrigin.x, srcOrigin.y, srcOrigin.x + dstRect.Width(),
                       srcOrigin.y + dstRect.Height()};
    return Blit(dst, dstRect, src, srcRect, BlitSpec{});
}

bool StretchBlt(Dc& dst, const Rect& dstRect, const Dc& src, const Rect& srcRect, uint32_t rop) {
    if (rop == BLACKNESS || rop == WHITENESS) {
        return FillRect(dst, dstRect, Brush{rop == BLACKNESS ? Rgb(0, 0, 0) : Rgb(255, 255, 255)});
    }
    BlitSpec spec;
    spec.smooth = dstRect.Width() != srcRect.Width() || dstRect.Height() != srcRect.Height();
    // The raster path handles only unscaled blits. A scaled blit takes the cairo path, whose plain
    // copy is used for any other rop.
    if (!spec.smooth && NeedsRaster(dst, src, rop)) {
        return RasterBlt(dst, dstRect, src, Point{srcRect.left, srcRect.top}, rop);
    }
    return Blit(dst, dstRect, src, srcRect, spec);
}

bool AlphaBlend(Dc& dst, const Rect& dstRect, const Dc& src, const Rect& srcRect,
                const BlendFunction& blend) {
    BlitSpec spec;
    spec.op = CAIRO_OPERATOR_OVER;
    // Converts the 0–255 constant alpha into a paint opacity; for example, 128 gives about 0.502.
    spec.alpha = blend.constantAlpha / 255.0;
    // Without AC_SRC_ALPHA the source's own alpha byte is ignored and only the constant alpha
    // applies.
    spec.ignoreSourceAlpha = (blend.alphaFormat & AC_SRC_ALPHA) == 0;
    spec.smooth = dstRect.Width() != srcRect.Width() || dstRect.Height() != srcRect.Height();
    return Blit(dst, dstRect, src, srcRect, spec);
}

}  // namespace plat::ui
