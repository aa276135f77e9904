// Buffered painting, as the theme library offers it: an off-screen buffer
// over a rectangle of a target DC, drawn into at the target's own
// coordinates and copied onto the target when the paint ends. Components
// find these functions by name in "UxTheme.dll" (module_handle.h); the
// function types below are what they cast the entries to.
//
// Every buffer is a 32-bit DIB section (dib_section.h): GDI drawing leaves
// its alpha at 0, BufferedPaintSetAlpha writes the alpha byte, and the copy
// onto an ordinary bitmap takes the pixels as opaque colour. A paint handle
// is valid from BeginBufferedPaint to EndBufferedPaint; a stale or foreign
// one is refused. Any thread; one paint is used by one thread at a time.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/ui/gdi/handles.h"
#include "platform/win_types.h"

namespace plat::ui {

using HPAINTBUFFER = struct HPAINTBUFFER__*;

// Buffer formats; the monochrome one is not offered.
inline constexpr int BPBF_COMPATIBLEBITMAP = 0;
inline constexpr int BPBF_DIB = 1;
inline constexpr int BPBF_TOPDOWNDIB = 2;

// Starts a paint of `rect` (the target's logical coordinates) and gives the
// buffer's DC in *bufferDc; the buffer starts transparent black. `params`
// must be null (no paint parameters are offered). Null, with *bufferDc
// null, for a bad target, an empty rectangle, one past the bitmap limits
// (gdi.h), or another format.
HPAINTBUFFER BeginBufferedPaint(HDC target, const Rect* rect, int format, const void* params,
                                HDC* bufferDc);
// Sets the alpha byte of the buffer's pixels inside `rect` (the target's
// coordinates; null: the whole buffer). E_INVALIDARG for a bad handle.
HResult BufferedPaintSetAlpha(HPAINTBUFFER paint, const Rect* rect, uint8_t alpha);
// With `updateTarget`, copies the buffer onto the target's rectangle (the
// target's clip applies); then frees the buffer and its DC. E_INVALIDARG
// for a bad handle; a target DC gone meanwhile gets no copy.
HResult EndBufferedPaint(HPAINTBUFFER paint, BOOL updateTarget);

using BeginBufferedPaintFunction = HPAINTBUFFER (*)(HDC, const Rect*, int, const void*, HDC*);
using BufferedPaintSetAlphaFunction = HResult (*)(HPAINTBUFFER, const Rect*, uint8_t);
using EndBufferedPaintFunction = HResult (*)(HPAINTBUFFER, BOOL);

}  // namespace plat::ui
