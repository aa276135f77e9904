// The GDI+ stand-in's Graphics: images into float rectangles, text into
// layout rectangles.
#include <cmath>

#include "fonts.h"
#include "gdi_internal.h"
#include "platform/ui/image.h"
#include "text.h"

namespace plat::ui {

using namespace detail;

// The target, DC clip and origin are copied when the Graphics is made, so later changes to the DC
// do not reach an existing Graphics. `clip`, `hint` and `interpolation` are read by each later
// drawing call.
struct Graphics::Impl {
    BitmapPtr target;
    std::optional<Region> dcClip;  // device coordinates
    Point origin;
    std::optional<RectF> clip;  // Graphics coordinates
    TextRenderingHint hint = TextRenderingHint::SystemDefault;
    InterpolationMode interpolation = InterpolationMode::Default;

    // Runs `draw` on the target under its lock, with clip and origin set.
    template <typename F>
    void With(F&& draw, std::mutex* also = nullptr) {
        if (!target) {
            return;
        }
        // Both locks are taken together through std::lock, so two threads drawing between the same
        // pair of bitmaps in opposite directions cannot each hold one lock and wait on the other.
        std::unique_lock<std::mutex> first(MutexOf(*target), std::defer_lock);
        std::unique_lock<std::mutex> second;
        if (also != nullptr) {
            second = std::unique_lock<std::mutex>(*also, std::defer_lock);
            std::lock(first, second);
        } else {
            first.lock();
        }
        cairo_t* cr = cairo_create(SurfaceOf(*target));
        // The DC's region is applied before the translation because it is in device coordinates.
        // The Graphics clip is applied after it because it is in Graphics coordinates.
        if (dcClip) {
            ClipToRegion(cr, *dcClip);
        }
        cairo_translate(cr, origin.x, origin.y);
        if (clip) {
            cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
            cairo_clip(cr);
        }
        draw(cr);
        cairo_destroy(cr);
    }
};

// For the screen DC, or a DC without state, the target stays null: IsValid is then false and every
// drawing call does nothing.
Graphics::Graphics(Dc& dc) : impl_(std::make_unique<Impl>()) {
    if (Dc::State* s = dc.state(); s != nullptr && s->kind != DcKind::Screen) {
        impl_->target = s->target;
        impl_->dcClip = s->clip;
        impl_->origin = s->origin;
    }
}

// A Graphics made on a bitmap has no DC clip and a zero origin.
Graphics::Graphics(BitmapPtr target) : impl_(std::make_unique<Impl>()) {
    impl_->target = std::move(target);
}

Graphics::~Graphics() = default;

bool Graphics::IsValid() const {
    return impl_->target != nullptr;
}

void Graphics::SetTextRenderingHint(TextRenderingHint hint) {
    impl_->hint = hint;
}

void Graphics::SetInterpolationMode(InterpolationMode mode) {
    impl_->interpolation = mode;
}

void Graphics::SetClip(const RectF& rect) {
    impl_->clip = rect;
}

void Graphics::ResetClip() {
    impl_->clip.reset();
}

// The SOURCE operator replaces every pixel inside the clips with the colour, alpha included,
// instead of blending over them.
void Graphics::Clear(Color color) {
    impl_->With([&](cairo_t* cr) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0,
                              color.A() / 255.0);
        cairo_paint(cr);
    });
}

// This uses cairo's default OVER operator, so a translucent colour blends with what is already
// there.
void Graphics::FillRectangle(Color color, const RectF& rect) {
    impl_->With([&](cairo_t* cr) {
        cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0,
                              color.A() / 255.0);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_fill(cr);
    });
}

// Draws the whole image, using its full size as the source rectangle.
void Graphics::DrawImage(const Image& image, const RectF& dst) {
    DrawImage(image, dst,
              RectF{0, 0, static_cast<float>(image.Width()), static_cast<float>(image.Height())});
}

void Graphics::DrawImage(const Image& image, const RectF& dst, const RectF& src) {
    // An empty image, a missing target or a rectangle without positive size draws nothing.
    if (image.empty() || !impl_->target || dst.width <= 0 || dst.height <= 0 || src.width <= 0 ||
        src.height <= 0) {
        return;
    }
    BitmapPtr source = image.bitmap();
    // When an image is drawn into its own bitmap, a clone is drawn instead. The pixels read are
    // then not the ones being written, and With is never asked to lock the same mutex twice.
    if (source == impl_->target) {
        source = source->Clone();
        if (!source) {
            return;
        }
    }
    // NearestNeighbor maps to nearest, HighQualityBicubic to best, and every other mode to
    // bilinear.
    const cairo_filter_t filter =
        impl_->interpolation == InterpolationMode::NearestNeighbor      ? CAIRO_FILTER_NEAREST
        : impl_->interpolation == InterpolationMode::HighQualityBicubic ? CAIRO_FILTER_BEST
                                                                        : CAIRO_FILTER_BILINEAR;
    impl_->With(
        [&](cairo_t* cr) {
            // The source's top-left is placed at dst's top-left, scaled by dst over src. For
            // example, src (5,5,10,10) into dst (0,0,20,40) gives scales of 2 and 4; source pixel
            // (5,5) lands at (0,0), and the 10 by 10 rectangle covers 20 by 40 pixels.
            cairo_translate(cr, dst.x, dst.y);
            cairo_scale(cr, dst.width / src.width, dst.height / src.height);
            cairo_set_source_surface(cr, SurfaceOf(*source), -src.x, -src.y);
            cairo_pattern_t* pattern = cairo_get_source(cr);
            cairo_pattern_set_filter(pattern, filter);
            // Edges repeat their own pixels, so a stretched solid image stays solid.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, 0, 0, src.width, src.height);
            cairo_fill(cr);
        },
        &MutexOf(*source));
}

namespace {

// Converts the Graphics text request into the shared layout request. Text wraps unless NoWrap is
// set, and clips unless NoClip is set. Character and word trimming both become an end ellipsis,
// path trimming becomes a middle ellipsis, and anything else means no trimming. The alignment
// enums are passed as their numeric values. Only the two single-bit hints turn antialiasing off.
TextSpec SpecOf(const std::string& utf8, const Font& font, const RectF& layout,
                const StringFormat& format, TextRenderingHint hint) {
    TextSpec spec;
    spec.utf8 = utf8;
    spec.family = font.family().resolvedName();
    spec.pixelSize = font.SizeInPixels();
    spec.bold = HasStyle(font.style(), FontStyle::Bold);
    spec.italic = HasStyle(font.style(), FontStyle::Italic);
    spec.underline = HasStyle(font.style(), FontStyle::Underline);
    spec.strikeout = HasStyle(font.style(), FontStyle::Strikeout);
    spec.x = layout.x;
    spec.y = layout.y;
    spec.width = layout.width;
    spec.height = layout.height;
    spec.wrap = (format.flags & StringFormatFlagsNoWrap) == 0;
    switch (format.trimming) {
        case StringTrimming::EllipsisCharacter:
        case StringTrimming::EllipsisWord:
            spec.trim = TextTrim::EllipsisEnd;
            break;
        case StringTrimming::EllipsisPath:
            spec.trim = TextTrim::EllipsisMiddle;
            break;
        default:
            spec.trim = TextTrim::None;
            break;
    }
    spec.clip = (format.flags & StringFormatFlagsNoClip) == 0;
    spec.hAlign = static_cast<int>(format.alignment);
    spec.vAlign = static_cast<int>(format.lineAlignment);
    spec.antialias = hint != TextRenderingHint::SingleBitPerPixel &&
                     hint != TextRenderingHint::SingleBitPerPixelGridFit;
    return spec;
}

}  // namespace

void Graphics::DrawString(std::string_view utf8, const Font& font, const RectF& layout,
                          const StringFormat& format, Color color) {
    // A font that is not available, or empty text, draws nothing and records nothing.
    if (!font.IsAvailable() || utf8.empty()) {
        return;
    }
    const TextSpec spec = SpecOf(std::string(utf8), font, layout, format, impl_->hint);
    impl_->With([&](cairo_t* cr) {
        LayoutText(cr, spec, &color);
        // With holds the target's lock here, as RecordTextLocked requires; the target is known to
        // be non-null because With returns early otherwise.
        RecordTextLocked(*impl_->target, spec.utf8);
    });
}

void Graphics::DrawString(WStringView text, const Font& font, const RectF& layout,
                          const StringFormat& format, Color color) {
    DrawString(Utf16ToUtf8(text), font, layout, format, color);
}

// Measures without a target, so it also works on an invalid Graphics. The rendering hint still
// goes into the request.
TextMeasure Graphics::MeasureString(WStringView text, const Font& font, const RectF& layout,
                                    const StringFormat& format) const {
    TextMeasure m;
    if (!font.IsAvailable() || text.empty()) {
        return m;
    }
    const TextSpec spec = SpecOf(Utf16ToUtf8(text), font, layout, format, impl_->hint);
    const TextResult r = LayoutText(nullptr, spec, nullptr);
    // The bounds start at the layout's corner and are capped by any positive layout size. For
    // example, a layout 50 wide with text that measures 80 reports a width of 50.
    m.bounds = RectF{layout.x, layout.y, static_cast<float>(r.width), static_cast<float>(r.height)};
    if (layout.width > 0) {
        m.bounds.width = std::min(m.bounds.width, layout.width);
    }
    if (layout.height > 0) {
        m.bounds.height = std::min(m.bounds.height, layout.height);
    }
    m.codepointsFitted = r.unitsFitted;
    m.linesFilled = r.lines;
    m.trimmed = r.trimmed;
    return m;
}

}  // namespace plat::ui
