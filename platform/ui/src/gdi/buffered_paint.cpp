// Buffered painting: a DIB-section memory DC over the target's rectangle,
// copied back in one blit when the paint ends.
#include "platform/ui/gdi/buffered_paint.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ui/dib_section.h"
#include "platform/ui/gdi/map_mode.h"

namespace plat::ui {

namespace {

// One open buffered paint. It holds the target DC, the target rectangle, and the buffer DC
// together with its 32-bit DIB bitmap and direct pixel pointer.
struct Paint {
    HDC target = nullptr;
    Rect rect;
    HDC buffer = nullptr;  // owned by the handle table until the paint ends
    BitmapPtr bitmap;
    // Rows here are assumed to be top-down and exactly rect width pixels apart, as
    // BufferedPaintSetAlpha indexes them.
    uint32_t* bits = nullptr;
};

// Paints by handle value; values are never reused, so a stale one misses.
struct PaintTable {
    std::mutex mutex;
    std::map<uintptr_t, Paint> paints;
    uintptr_t next = 1;

    // The table is a function-local static, built on first use.
    static PaintTable& Get() {
        static PaintTable table;
        return table;
    }
};

HPAINTBUFFER AsHandle(uintptr_t value) {
    // A handle is just the table counter cast to a pointer and is never dereferenced. The first
    // handle is 1, so no valid paint is null.
    return reinterpret_cast<HPAINTBUFFER>(value);
}

uintptr_t ValueOf(HPAINTBUFFER paint) {
    return reinterpret_cast<uintptr_t>(paint);
}

}  // namespace

HPAINTBUFFER BeginBufferedPaint(HDC target, const Rect* rect, int format, const void* params,
                                HDC* bufferDc) {
    // The output is cleared first, so every failure path leaves the caller with no buffer DC.
    if (bufferDc != nullptr) {
        *bufferDc = nullptr;
    }
    Dc* targetDc = DcFromHandle(target);
    // Non-null parameters are rejected. The three accepted formats all get the same 32-bit DIB
    // section.
    if (targetDc == nullptr || !*targetDc || rect == nullptr || rect->IsEmpty() ||
        params != nullptr || bufferDc == nullptr ||
        (format != BPBF_COMPATIBLEBITMAP && format != BPBF_DIB && format != BPBF_TOPDOWNDIB)) {
        return nullptr;
    }
    Paint paint;
    paint.target = target;
    paint.rect = *rect;
    // The buffer covers only the rectangle. For example, {10,20,110,70} gives a 100x50 bitmap.
    paint.bitmap = CreateDibSection32(rect->Width(), rect->Height(), &paint.bits);
    if (!paint.bitmap) {
        return nullptr;
    }
    paint.buffer = AdoptDc(CreateCompatibleDC(targetDc));
    Dc* buffer = DcFromHandle(paint.buffer);
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->SelectBitmap(paint.bitmap);
    // Drawing at the target's coordinates lands in the buffer.
    SetWindowOrg(*buffer, Point{rect->left, rect->top});
    *bufferDc = paint.buffer;
    // The handle is allocated only after the buffer is ready, so no half-built paint is ever
    // visible in the table.
    PaintTable& table = PaintTable::Get();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t value = table.next++;
    table.paints.emplace(value, std::move(paint));
    return AsHandle(value);
}

HResult BufferedPaintSetAlpha(HPAINTBUFFER paint, const Rect* rect, uint8_t alpha) {
    PaintTable& table = PaintTable::Get();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.paints.find(ValueOf(paint));
    if (it == table.paints.end()) {
        return E_INVALIDARG;
    }
    Paint& p = it->second;
    const Rect area = rect != nullptr ? *rect : p.rect;
    const int width = p.rect.Width();
    // Intersects the area with the paint rectangle and converts it to buffer pixels. With paint
    // {10,20,110,70} and area {0,0,50,30}, columns 0–39 of rows 0–9 are changed. With no overlap
    // the loops do not run.
    const int left = std::max(area.left, p.rect.left) - p.rect.left;
    const int right = std::min(area.right, p.rect.right) - p.rect.left;
    const int top = std::max(area.top, p.rect.top) - p.rect.top;
    const int bottom = std::min(area.bottom, p.rect.bottom) - p.rect.top;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = p.bits + static_cast<ptrdiff_t>(y) * width;
        for (int x = left; x < right; ++x) {
            // Replaces only the top (alpha) byte and keeps the three colour bytes.
            row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t{alpha} << 24);
        }
    }
    // Pixels were written through the raw pointer, so the bitmap is told its memory changed.
    DibPixelsWritten(*p.bitmap);
    return S_OK;
}

HResult EndBufferedPaint(HPAINTBUFFER paint, BOOL updateTarget) {
    Paint p;
    {
        PaintTable& table = PaintTable::Get();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.paints.find(ValueOf(paint));
        if (it == table.paints.end()) {
            return E_INVALIDARG;
        }
        // The paint is taken out of the table before anything else. A second End on the same
        // handle then returns E_INVALIDARG, and the blit runs outside the mutex.
        p = std::move(it->second);
        table.paints.erase(it);
    }
    Dc* target = DcFromHandle(p.target);
    Dc* buffer = DcFromHandle(p.buffer);
    if (updateTarget && target != nullptr && buffer != nullptr) {
        // The buffer's window origin maps target coordinates onto buffer pixels, so reading at the
        // rectangle's corner reads the buffer from its first pixel.
        BitBlt(*target, p.rect, *buffer, Point{p.rect.left, p.rect.top}, SRCCOPY);
    }
    // The buffer DC is deleted whether or not the target was updated.
    DeleteDC(p.buffer);
    return S_OK;
}

}  // namespace plat::ui
