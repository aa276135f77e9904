// The GDI+ calls of the window kit over the layer's stand-in (platform/ui/
// image.h): start-up and shut-down by token, bitmaps from streams and files
// (PNG, BMP, GIF) or blank ones to draw into, with a last status,
// conversion to a GDI bitmap, graphics on a DC or a bitmap that clip and
// draw images, font families and fonts with their LOGFONT, the installed
// collection in a fixed order, and the encoder list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/stream.h"
#include "platform/framework/fw_types.h"
#include "platform/ui/image.h"

namespace plat::fw::Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    Win32Error = 7,
    FileNotFound = 10,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    GdiplusNotInitialized = 18,
};

using ARGB = uint32_t;
using REAL = float;
using ULONG_PTR = uintptr_t;
using Unit = ui::FontUnit;
inline constexpr Unit UnitPoint = ui::FontUnit::Point;
inline constexpr Unit UnitPixel = ui::FontUnit::Pixel;
inline constexpr int FontStyleRegular = 0;
inline constexpr int FontStyleBold = 1;
inline constexpr int FontStyleItalic = 2;
inline constexpr int FontStyleUnderline = 4;
inline constexpr int FontStyleStrikeout = 8;

struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    Rect() = default;
    Rect(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height) {}
};
struct RectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
};

// Pixel formats of blank bitmaps; the layer keeps every one as 32-bit
// premultiplied ARGB.
using PixelFormat = int;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

struct Color {
    ARGB argb = 0xFF000000u;
    Color() = default;
    explicit Color(ARGB v) : argb(v) {}
    ARGB GetValue() const { return argb; }
};

struct GdiplusStartupInput {
    uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
// A token for each start; GDI+ runs while any start is not shut down.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

class Image {
public:
    virtual ~Image() = default;
    UINT GetWidth() const { return static_cast<UINT>(image_.Width()); }
    UINT GetHeight() const { return static_cast<UINT>(image_.Height()); }
    // The status of the last call, reset to Ok by reading it.
    Status GetLastStatus() const;
    const ui::Image& image() const { return image_; }

protected:
    ui::Image image_;
    mutable Status last_ = Ok;
};

class Bitmap : public Image {
public:
    // Decodes the whole stream (PNG, BMP or GIF). Colour management is not
    // modelled: both forms read the same pixels.
    Bitmap(com::IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap(LPCWSTR file, BOOL useEmbeddedColorManagement = FALSE);
    // A blank bitmap of transparent pixels (InvalidParameter for a side
    // below 1 or over the layer's limits).
    Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    static Bitmap* FromStream(com::IStream* stream, BOOL useIcm = FALSE);
    static Bitmap* FromFile(LPCWSTR file, BOOL useIcm = FALSE);
    // A GDI bitmap of the image over `background`. Over opaque black the
    // per-pixel alpha stays, premultiplied (colours are the image over
    // black, fully transparent pixels 0); over another opaque colour the
    // image is blended onto it.
    Status GetHBITMAP(const Color& background, HBITMAP* out);
};

class FontCollection;

class FontFamily {
public:
    FontFamily() = default;
    explicit FontFamily(LPCWSTR name, const FontCollection* collection = nullptr);
    BOOL IsAvailable() const { return family_.IsAvailable() ? TRUE : FALSE; }
    // The name the family was asked by (an installed family: its own).
    Status GetFamilyName(char16_t name[32]) const;
    Status GetLastStatus() const;
    const ui::FontFamily& family() const { return family_; }

private:
    friend class FontCollection;
    ui::FontFamily family_{std::string_view()};
    mutable Status last_ = Ok;
};

class Graphics;

class Font {
public:
    Font(const FontFamily* family, REAL emSize, int style = FontStyleRegular,
         Unit unit = UnitPoint);
    // By family name; a name that is not installed gives the generic
    // sans-serif family.
    Font(LPCWSTR familyName, REAL emSize, int style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* collection = nullptr);
    BOOL IsAvailable() const { return font_.IsAvailable() ? TRUE : FALSE; }
    Font* Clone() const;
    // The LOGFONT of the font as drawn through `graphics` (96 pixels per
    // inch): height as the negative em size in pixels, weight, slant,
    // underline, strike-out, character set 1 and the family's name.
    Status GetLogFontW(const Graphics* graphics, LOGFONTW* out) const;
    Status GetLastStatus() const;
    REAL GetSize() const { return font_.size(); }
    int GetStyle() const { return static_cast<int>(font_.style()); }
    const ui::Font& font() const { return font_; }

private:
    ui::Font font_;
    mutable Status last_ = Ok;
};

class Graphics {
public:
    // Draws into the DC (with its clip and origin) or into the image's pixels.
    explicit Graphics(HDC hdc);
    explicit Graphics(Image* image);
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    Status GetLastStatus() const;
    // Later drawing stays inside `rect` (this graphics' coordinates).
    Status SetClip(const Rect& rect);
    // The whole image at its own size, its top-left corner at (x, y),
    // source-over with its per-pixel alpha.
    Status DrawImage(Image* image, int x, int y);
    ui::Graphics* graphics() { return graphics_.get(); }

private:
    std::unique_ptr<ui::Graphics> graphics_;
    mutable Status last_ = Ok;
};

class FontCollection {
public:
    virtual ~FontCollection() = default;
    int GetFamilyCount() const;
    // Fills up to `count` families in the collection's fixed order.
    Status GetFamilies(int count, FontFamily* out, int* found) const;
};
class InstalledFontCollection : public FontCollection {};

// Encoders: PNG only ("image/png").
struct ImageCodecInfo {
    com::Guid Clsid;
    com::Guid FormatID;
    const char16_t* CodecName = nullptr;
    const char16_t* DllName = nullptr;
    const char16_t* FormatDescription = nullptr;
    const char16_t* FilenameExtension = nullptr;
    const char16_t* MimeType = nullptr;
    DWORD Flags = 0;
    DWORD Version = 1;
    DWORD SigCount = 0;
    DWORD SigSize = 0;
    const BYTE* SigPattern = nullptr;
    const BYTE* SigMask = nullptr;
};
Status GetImageEncodersSize(UINT* count, UINT* bytes);
// Writes the records and their texts into `out` (`bytes` from the size
// call); InvalidParameter when the buffer is too small.
Status GetImageEncoders(UINT count, UINT bytes, ImageCodecInfo* out);

}  // namespace plat::fw::Gdiplus
