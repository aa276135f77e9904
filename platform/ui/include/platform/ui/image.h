// The GDI+ stand-in: PNG images, font families and fonts with the system's
// aliases, and a Graphics object that draws images into float rectangles and
// text into layout rectangles (no-wrap, ellipsis trimming, measuring).
//
// Fonts come from the fixed font set the setup script installs (Liberation,
// WenQuanYi Micro Hei); "Arial", "Tahoma", "微软雅黑" and friends map to it.
// Characters a font lacks come from the set's other fonts, CJK Extension A
// and B (HanaMin) and colour emoji (Noto Color Emoji) included.
// Sizes in points are at 96 DPI. Text is drawn with grey anti-aliasing and
// no hinting, so pixels are the same on every machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/ui/gdi.h"
#include "platform/ui/types.h"

namespace plat::ui {

// ---------------------------------------------------------------------------
// Images.

enum class ImageStatus {
    Ok,
    FileNotFound,   // missing or unreadable file
    InvalidFormat,  // not a PNG, or a damaged one
    TooLarge,       // over kMaxBitmapSide / kMaxBitmapPixels, or the file over kMaxImageFileBytes
};
inline constexpr size_t kMaxImageFileBytes = size_t{64} << 20;

// A decoded image (immutable, cheap to copy). A failed load gives an empty
// image of size 0 x 0 that draws nothing, as the components expect.
class Image {
public:
    Image() = default;
    // PNG file by Windows-form or Linux path: UTF-16, UTF-8.
    static Image FromFile(WStringView path);
    static Image FromFileUtf8(std::string_view path);
    // PNG bytes in memory (the fuzzed path).
    static Image FromMemory(const void* data, size_t size);
    // Wraps pixels already in memory (the bitmap is shared, not copied).
    static Image FromBitmap(BitmapPtr bitmap);

    ImageStatus status() const { return status_; }
    bool empty() const { return !bitmap_; }
    int Width() const;
    int Height() const;
    const BitmapPtr& bitmap() const { return bitmap_; }

private:
    friend struct ImageAccess;
    BitmapPtr bitmap_;
    ImageStatus status_ = ImageStatus::FileNotFound;
};

// ---------------------------------------------------------------------------
// Fonts.

// A font family by name. The name goes through the alias table first
// ("Arial", "Tahoma", "微软雅黑", "宋体", ...), then must name an installed
// family exactly (ignoring case): an unknown name is not available.
class FontFamily {
public:
    explicit FontFamily(std::string_view utf8Name);
    explicit FontFamily(WStringView name);
    static FontFamily GenericSansSerif();

    bool IsAvailable() const { return available_; }
    const std::string& requestedName() const { return requested_; }
    // The installed family used for drawing (empty when not available).
    const std::string& resolvedName() const { return resolved_; }

    // The same check without making an object.
    static bool Exists(std::string_view utf8Name);

private:
    std::string requested_;
    std::string resolved_;
    bool available_ = false;
};

// Font style bits, with their values.
enum class FontStyle : int {
    Regular = 0,
    Bold = 1,
    Italic = 2,
    BoldItalic = 3,
    Underline = 4,
    Strikeout = 8,
};
constexpr FontStyle FontStyleFromInt(int bits) {
    return static_cast<FontStyle>(bits & 15);
}
constexpr bool HasStyle(FontStyle style, FontStyle bit) {
    return (static_cast<int>(style) & static_cast<int>(bit)) != 0;
}

enum class FontUnit : int { World = 0, Display = 1, Pixel = 2, Point = 3 };

class Font {
public:
    // An unavailable family gives an unavailable font (drawing with it does
    // nothing, as with the original).
    Font(const FontFamily& family, float emSize, FontStyle style = FontStyle::Regular,
         FontUnit unit = FontUnit::Point);

    bool IsAvailable() const { return family_.IsAvailable() && size_ > 0; }
    const FontFamily& family() const { return family_; }
    float size() const { return size_; }
    FontStyle style() const { return style_; }
    FontUnit unit() const { return unit_; }
    // Em size in device pixels at 96 DPI.
    float SizeInPixels() const;

private:
    FontFamily family_;
    float size_;
    FontStyle style_;
    FontUnit unit_;
};

// ---------------------------------------------------------------------------
// String format.

inline constexpr uint32_t StringFormatFlagsNoFitBlackBox = 0x0004;
inline constexpr uint32_t StringFormatFlagsNoWrap = 0x1000;
inline constexpr uint32_t StringFormatFlagsLineLimit = 0x2000;
inline constexpr uint32_t StringFormatFlagsNoClip = 0x4000;

enum class StringTrimming : int {
    None = 0,
    Character = 1,
    Word = 2,
    EllipsisCharacter = 3,
    EllipsisWord = 4,
    EllipsisPath = 5,
};
enum class StringAlignment : int { Near = 0, Center = 1, Far = 2 };

struct StringFormat {
    uint32_t flags = 0;
    StringTrimming trimming = StringTrimming::Character;
    StringAlignment alignment = StringAlignment::Near;      // horizontal
    StringAlignment lineAlignment = StringAlignment::Near;  // vertical
};

enum class TextRenderingHint : int {
    SystemDefault = 0,
    SingleBitPerPixelGridFit = 1,
    SingleBitPerPixel = 2,
    AntiAliasGridFit = 3,
    AntiAlias = 4,
    ClearTypeGridFit = 5,
};

enum class InterpolationMode : int {
    Default = 0,
    NearestNeighbor = 5,
    Bilinear = 3,
    HighQualityBicubic = 7,
};

// What MeasureString found.
struct TextMeasure {
    RectF bounds;              // size of the text as it would be drawn
    int codepointsFitted = 0;  // UTF-16 units shown
    int linesFilled = 0;
    bool trimmed = false;  // the text did not fit and was cut
};

// ---------------------------------------------------------------------------
// Graphics.

// Draws into a bitmap, or into the bitmap behind a DC (with its clip and
// origin). Source-over with anti-aliasing.
class Graphics {
public:
    explicit Graphics(Dc& dc);
    explicit Graphics(BitmapPtr target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // False when there is nothing to draw into.
    bool IsValid() const;

    void SetTextRenderingHint(TextRenderingHint hint);
    void SetInterpolationMode(InterpolationMode mode);
    void SetClip(const RectF& rect);
    void ResetClip();

    void Clear(Color color);
    void FillRectangle(Color color, const RectF& rect);
    // The whole image stretched into `dst` (an empty image draws nothing).
    void DrawImage(const Image& image, const RectF& dst);
    // The part `src` of the image (image pixels) stretched into `dst`.
    void DrawImage(const Image& image, const RectF& dst, const RectF& src);

    // Text into the layout rectangle: wraps at word boundaries unless
    // StringFormatFlagsNoWrap; a width or height of 0 means unbounded in that
    // direction; text that does not fit is cut by the trimming (an ellipsis
    // for the Ellipsis kinds, only when it does not fit) and clipped to the
    // rectangle unless StringFormatFlagsNoClip. An unavailable font draws
    // nothing. The text is recorded for automation.
    void DrawString(WStringView text, const Font& font, const RectF& layout,
                    const StringFormat& format, Color color);
    void DrawString(std::string_view utf8, const Font& font, const RectF& layout,
                    const StringFormat& format, Color color);
    TextMeasure MeasureString(WStringView text, const Font& font, const RectF& layout,
                              const StringFormat& format) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::ui
