// Drawing, GDI style, over cairo and pango: bitmaps (32-bit premultiplied
// ARGB), device contexts for windows, memory bitmaps and the screen,
// clipping, fills, frames, lines, text, bit blits with alpha, and the
// layered-window update.
//
// Objects are our own: a Bitmap is shared (std::shared_ptr), a Dc is a
// movable handle that releases itself (the release / delete of the original
// platform), Pen / Brush / LogFont are values. Any thread may draw; each
// bitmap serialises the drawing done into it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/types.h"

namespace plat::ui {

// ---------------------------------------------------------------------------
// Bitmaps.

// Largest bitmap side and area the layer makes or loads.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

// Pixels as 32-bit premultiplied ARGB (0xAARRGGBB in a uint32_t).
class Bitmap {
public:
    // A bitmap of transparent black pixels; nullptr when a side is below 1
    // or the size is over the limits above.
    static std::shared_ptr<Bitmap> Create(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const;
    int Height() const;
    // Premultiplied pixel; 0 outside the bitmap.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t premultipliedArgb);
    // All pixels, row after row (width x height values).
    std::vector<uint32_t> CopyPixels() const;
    // Replaces all pixels from rows of `stride` bytes (e.g. a decoded frame).
    void WritePixels(const uint32_t* pixels, size_t strideBytes);
    // Fills every pixel with one premultiplied value.
    void Fill(uint32_t premultipliedArgb);
    std::shared_ptr<Bitmap> Clone() const;

    // Writes the bitmap as a PNG file (Windows-form or Linux path).
    bool SavePng(std::string_view path) const;

    // Texts drawn into this bitmap since it was made or last cleared, in
    // drawing order (automation reads a window's texts from them).
    std::vector<std::string> DrawnTexts() const;
    void ClearDrawnTexts();

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    friend struct BitmapFactory;
    explicit Bitmap(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
using BitmapPtr = std::shared_ptr<Bitmap>;

// ---------------------------------------------------------------------------
// Pens, brushes, fonts, regions.

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
struct Pen {
    ColorRef color = 0;
    int width = 1;
    int style = PS_SOLID;
};
// A solid brush, or the null brush that paints nothing.
struct Brush {
    ColorRef color = 0;
    bool null = false;
};

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
// A GDI font request. The face goes through the same aliases and existence
// check as the GDI+ font family (image.h).
struct LogFont {
    std::string face;  // UTF-8 family name
    // Character height in pixels (a negative value is taken as its size, as
    // on the original; 0 gives 16).
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Character set asked for. The installed font set has none of its own:
    // every family answers DEFAULT_CHARSET (1).
    uint8_t charSet = 1;
};

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
// A set of pixels made of rectangles.
class Region {
public:
    Region();
    explicit Region(const Rect& rect);
    // The union of many rectangles in one step (rows of runs, as a region
    // built from an image gives them).
    static Region FromRects(const std::vector<Rect>& rects);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    // this = this <op> other (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY).
    void Combine(const Region& other, int op);
    void Offset(int dx, int dy);
    bool Contains(Point p) const;
    bool IsEmpty() const;
    Rect Box() const;
    std::vector<Rect> Rects() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// Device contexts.

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Raster operations of the blits.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;   // OR
inline constexpr uint32_t SRCAND = 0x008800C6;     // AND
inline constexpr uint32_t SRCINVERT = 0x00660046;  // XOR
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;

// Alpha blending of AlphaBlend and the layered update.
inline constexpr uint8_t AC_SRC_OVER = 0x00;
inline constexpr uint8_t AC_SRC_ALPHA = 0x01;
struct BlendFunction {
    uint8_t blendOp = AC_SRC_OVER;
    uint8_t blendFlags = 0;
    uint8_t constantAlpha = 255;
    // AC_SRC_ALPHA: the source's per-pixel (premultiplied) alpha counts too.
    uint8_t alphaFormat = 0;
};

// DrawText formats.
inline constexpr uint32_t DT_LEFT = 0x0000;
inline constexpr uint32_t DT_CENTER = 0x0001;
inline constexpr uint32_t DT_RIGHT = 0x0002;
inline constexpr uint32_t DT_VCENTER = 0x0004;
inline constexpr uint32_t DT_BOTTOM = 0x0008;
inline constexpr uint32_t DT_WORDBREAK = 0x0010;
inline constexpr uint32_t DT_SINGLELINE = 0x0020;
inline constexpr uint32_t DT_NOCLIP = 0x0100;
inline constexpr uint32_t DT_CALCRECT = 0x0400;
inline constexpr uint32_t DT_NOPREFIX = 0x0800;
inline constexpr uint32_t DT_PATH_ELLIPSIS = 0x4000;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

enum class DcKind {
    None,    // invalid (failed to get)
    Window,  // draws into a window's surface (GetDC, BeginPaint)
    Memory,  // draws into the bitmap selected into it
    Screen,  // reads the composited screen; drawing into it is ignored
};

// A device context. Movable; releasing happens when it goes (or by
// ReleaseDC / EndPaint / DeleteDC, which only reset it).
class Dc {
public:
    Dc();
    ~Dc();
    Dc(Dc&& other) noexcept;
    Dc& operator=(Dc&& other) noexcept;
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    explicit operator bool() const { return kind() != DcKind::None; }
    DcKind kind() const;
    Hwnd window() const;  // the window of a Window DC

    // The bitmap drawn into: the window's surface, or the bitmap selected
    // into a memory DC (a 1 x 1 stock bitmap until one is selected).
    BitmapPtr target() const;
    // Selects a bitmap into a memory DC; returns the previous one (select it
    // back before the bitmap goes, as on the original). nullptr on others.
    BitmapPtr SelectBitmap(BitmapPtr bitmap);
    Pen SelectPen(const Pen& pen);  // returns the previous pen
    Brush SelectBrush(const Brush& brush);
    LogFont SelectFont(const LogFont& font);
    ColorRef SetTextColor(ColorRef color);
    ColorRef SetBkColor(ColorRef color);
    int SetBkMode(int mode);  // TRANSPARENT or OPAQUE

    // Clipping, in the DC's coordinates. A Window DC from BeginPaint starts
    // clipped to the update rectangle.
    int SaveDc();               // returns a level for RestoreDc
    bool RestoreDc(int level);  // -1: the last saved state
    void IntersectClipRect(const Rect& rect);
    void ExcludeClipRect(const Rect& rect);
    // Replaces the clip with a region (nullptr: no clipping).
    void SelectClipRegion(const Region* region);
    Rect ClipBox() const;
    // Moves the origin of all later drawing.
    Point SetViewportOrg(Point origin);

    struct State;
    State* state() const { return state_.get(); }

private:
    friend struct DcAccess;
    std::unique_ptr<State> state_;
};

// Window DC of the whole client area; GetDC(kNoWindow) is the screen DC.
Dc GetDC(Hwnd hwnd);
// DC of the whole window, frame included (0, 0 is the window's corner).
Dc GetWindowDC(Hwnd hwnd);
// Resets the DC (it releases itself anyway when it goes).
int ReleaseDC(Hwnd hwnd, Dc& dc);

// A memory DC compatible with `like` (or the screen when nullptr), holding
// a 1 x 1 stock bitmap.
Dc CreateCompatibleDC(const Dc* like);
bool DeleteDC(Dc& dc);
// A 32-bit bitmap of transparent black pixels, as a compatible bitmap of
// the original is for these DCs. nullptr over the size limits.
BitmapPtr CreateCompatibleBitmap(const Dc& like, int width, int height);

// BeginPaint: the update region of the window is taken (and validated), the
// DC is clipped to it, and the background is erased first when erasing was
// asked (WM_ERASEBKGND to the procedure on the owner thread; the class
// background from other threads). Works from any thread.
struct PaintStruct {
    Rect paint;          // the update rectangle being painted
    bool erase = false;  // the procedure still has to erase
};
Dc BeginPaint(Hwnd hwnd, PaintStruct* ps);
bool EndPaint(Hwnd hwnd, const PaintStruct& ps, Dc& dc);

// Fills and frames. GDI colours are opaque: they write alpha 255 (0 into a
// DIB section, as GDI leaves it there; see dib_section.h).
bool FillRect(Dc& dc, const Rect& rect, const Brush& brush);
// Fills with a colour that has its own alpha (source-over).
bool FillRectAlpha(Dc& dc, const Rect& rect, Color color);
bool FrameRect(Dc& dc, const Rect& rect, const Brush& brush);
// Outline with the selected pen, inside with the selected brush.
bool Rectangle(Dc& dc, const Rect& rect);
bool MoveToEx(Dc& dc, Point to, Point* previous = nullptr);
// Line with the selected pen from the current position to `to` (excluded).
bool LineTo(Dc& dc, Point to);
ColorRef GetPixel(const Dc& dc, int x, int y);  // 0xFFFFFFFF outside
ColorRef SetPixel(Dc& dc, int x, int y, ColorRef color);

// Blits. The source pixels (alpha included) replace the destination with
// SRCCOPY; BLACKNESS / WHITENESS fill. Stretching uses bilinear filtering.
// SRCINVERT, SRCAND and SRCPAINT combine colour channels pixel by pixel
// (opaque results); a 1-bit bitmap on either side converts by the DCs'
// colours (platform/ui/gdi/handles.h makes 1-bit bitmaps). Those work
// without stretching.
bool BitBlt(Dc& dst, const Rect& dstRect, const Dc& src, Point srcOrigin, uint32_t rop = SRCCOPY);
bool StretchBlt(Dc& dst, const Rect& dstRect, const Dc& src, const Rect& srcRect,
                uint32_t rop = SRCCOPY);
// Source over destination with the constant alpha and, with AC_SRC_ALPHA,
// the source's premultiplied alpha: d = s*ca + d*(1 - sa*ca).
bool AlphaBlend(Dc& dst, const Rect& dstRect, const Dc& src, const Rect& srcRect,
                const BlendFunction& blend);

// Text with the selected font, text colour and background mode. Returns the
// height of the text drawn; with DT_CALCRECT measures into *rect instead.
// DT_VCENTER and DT_BOTTOM place single lines only (DT_SINGLELINE). With
// DT_PATH_ELLIPSIS a line too wide loses characters before its last path
// part ("C:\Media\...\clip.mpg"); when even that part does not fit, its end
// gives way too.
int DrawText(Dc& dc, std::string_view text, Rect* rect, uint32_t format);
int DrawTextW(Dc& dc, WStringView text, Rect* rect, uint32_t format);
bool GetTextExtentPoint(const Dc& dc, std::string_view text, Size* size);

// Pixels per logical inch: always 96 here. Bits per pixel and planes: the
// display's depth (display.h) on one plane.
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(const Dc& dc, int index);

// ---------------------------------------------------------------------------
// Layered windows.

inline constexpr uint32_t ULW_COLORKEY = 0x00000001;
inline constexpr uint32_t ULW_ALPHA = 0x00000002;
inline constexpr uint32_t ULW_OPAQUE = 0x00000004;
inline constexpr uint32_t LWA_COLORKEY = 0x00000001;
inline constexpr uint32_t LWA_ALPHA = 0x00000002;

struct LayeredUpdate {
    std::optional<Point> position;  // new top-left on the screen
    std::optional<Size> size;       // new size
    const Dc* source = nullptr;     // nullptr: keep the image, change the rest
    Point sourceOrigin;
    ColorRef colorKey = 0;
    BlendFunction blend;
    uint32_t flags = ULW_ALPHA;
};

// Gives a layered window (WS_EX_LAYERED) its image: the source pixels of the
// window's size become the window's surface; the screen composites it with
// its per-pixel alpha (ULW_ALPHA with AC_SRC_ALPHA) times the constant
// alpha. False when the window is not layered or the arguments are bad.
// Any thread.
bool UpdateLayeredWindow(Hwnd hwnd, const LayeredUpdate& update);
// Constant alpha / colour key for a layered window that paints normally.
bool SetLayeredWindowAttributes(Hwnd hwnd, ColorRef colorKey, uint8_t alpha, uint32_t flags);

// Looking a system function up by module and name, as components do for
// "UpdateLayeredWindow" in "User32.DLL" (module compared ignoring case).
// Returns nullptr when unknown or made absent by SetSystemFunctionAbsent.
using UpdateLayeredWindowFunction = bool (*)(Hwnd, const LayeredUpdate&);
void* GetSystemFunction(std::string_view module, std::string_view name);
UpdateLayeredWindowFunction LookupUpdateLayeredWindow(std::string_view module,
                                                      std::string_view name);
// Tests: make a system function absent (or present again).
void SetSystemFunctionAbsent(std::string_view name, bool absent);

}  // namespace plat::ui
