// GDI handles over the layer's objects: DCs (borrowed or owned), pens,
// brushes, fonts, bitmaps and regions; selection with the previous handle
// returned and selected objects kept alive.
#include "platform/ui/gdi/handles.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gdi/handle_table.h"
#include "gdi_internal.h"
#include "platform/codepage.h"
#include "platform/text_cut.h"
#include "platform/ui/window_region.h"

namespace plat::ui {

using detail::GdiEntry;
using detail::GdiKind;
using detail::GdiTable;

namespace {

uintptr_t V(const void* h) {
    return reinterpret_cast<uintptr_t>(h);
}
template <typename H>
H As(uintptr_t v) {
    return reinterpret_cast<H>(v);
}

// Counts one more selection of the object. Stale or unknown handles are ignored.
void AddSelectRef(uintptr_t h) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    if (GdiEntry* e = t.FindLocked(h, GdiKind::None)) {
        ++e->selectCount;
    }
}

// The count never goes below zero, even if releases outnumber selections.
void ReleaseSelectRef(uintptr_t h) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    if (GdiEntry* e = t.FindLocked(h, GdiKind::None)) {
        e->selectCount = std::max(0, e->selectCount - 1);
    }
}

// Sets the entry's kind before adding it, because Add encodes the kind into the handle.
uintptr_t AddObject(GdiKind kind, GdiEntry e) {
    e.kind = kind;
    return GdiTable::Get().Add(std::move(e));
}

}  // namespace

// ---------------------------------------------------------------------------
// State members that hold handles.

SelectedHandles::SelectedHandles(const SelectedHandles& other) : h_(other.h_) {
    // A copy, such as a saved DC state, takes its own reference on each selected handle.
    // DeleteObject then keeps refusing those objects until every copy is gone.
    for (uintptr_t h : h_) {
        if (h != 0) {
            AddSelectRef(h);
        }
    }
}

// Copy-and-swap: the temporary takes references on `other`'s handles. After the swap, its
// destructor releases the ones this object held before.
SelectedHandles& SelectedHandles::operator=(const SelectedHandles& other) {
    if (this != &other) {
        SelectedHandles copy(other);
        std::swap(h_, copy.h_);
    }
    return *this;
}

SelectedHandles::~SelectedHandles() {
    for (uintptr_t h : h_) {
        if (h != 0) {
            ReleaseSelectRef(h);
        }
    }
}

// The new handle is counted before the old one is released, so selecting the handle already in the
// slot leaves its count unchanged.
void SelectedHandles::Set(SelectSlot slot, uintptr_t handle) {
    if (handle != 0) {
        AddSelectRef(handle);
    }
    const uintptr_t old = std::exchange(h_[static_cast<int>(slot)], handle);
    if (old != 0) {
        ReleaseSelectRef(old);
    }
}

// The entry is moved into `gone`, which is destroyed after the lock is released, as TakeLocked
// requires.
DcHandleSlot::~DcHandleSlot() {
    if (value == 0) {
        return;
    }
    GdiTable& t = GdiTable::Get();
    GdiEntry gone;
    {
        std::lock_guard<std::mutex> lock(t.mutex());
        GdiEntry* e = t.FindLocked(value, GdiKind::Dc);
        // An owned DC's entry stays until DeleteDC of its handle (the Dc
        // object itself is still there, only emptied).
        if (e != nullptr && !e->ownedDc) {
            gone = t.TakeLocked(value);
        }
    }
}

namespace detail {

// Only borrowed entries are pointed at the new object; an owned entry's Dc is the table's own
// object.
void RebindDcHandle(Dc& dc) {
    Dc::State* s = dc.state();
    if (s == nullptr || s->handle.value == 0) {
        return;
    }
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    if (GdiEntry* e = t.FindLocked(s->handle.value, GdiKind::Dc); e != nullptr && !e->ownedDc) {
        e->dc = &dc;
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------
// DC handles.

HDC HandleOf(Dc& dc) {
    // The first call makes a borrowed entry that points at `dc`, and later calls return the same
    // handle. The state's DcHandleSlot frees that entry when the state goes.
    Dc::State* s = dc.state();
    if (s == nullptr) {
        return nullptr;
    }
    if (s->handle.value == 0) {
        GdiEntry e;
        e.dc = &dc;
        s->handle.value = AddObject(GdiKind::Dc, std::move(e));
    }
    return As<HDC>(s->handle.value);
}

// Moves the DC into a heap object that the table owns. A DC that already had a handle keeps the
// same handle value: its borrowed entry becomes an owned one. Otherwise a new entry is added.
HDC AdoptDc(Dc dc) {
    if (dc.state() == nullptr) {
        return nullptr;
    }
    auto owned = std::make_unique<Dc>(std::move(dc));
    Dc::State* s = owned->state();
    GdiTable& t = GdiTable::Get();
    if (s->handle.value != 0) {
        std::lock_guard<std::mutex> lock(t.mutex());
        if (GdiEntry* e = t.FindLocked(s->handle.value, GdiKind::Dc)) {
            e->dc = owned.get();
            e->ownedDc = std::move(owned);
            return As<HDC>(s->handle.value);
        }
    }
    GdiEntry e;
    e.dc = owned.get();
    e.ownedDc = std::move(owned);
    s->handle.value = AddObject(GdiKind::Dc, std::move(e));
    return As<HDC>(s->handle.value);
}

// Returns null for a stale handle or one that is not a DC.
Dc* DcFromHandle(HDC hdc) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(hdc), GdiKind::Dc);
    return e != nullptr ? e->dc : nullptr;
}

// Only owned DCs can be deleted; a borrowed handle returns false and stays valid. The removed
// entry holds the Dc, whose DcHandleSlot destructor locks this same mutex. That is why `gone`
// outlives the lock, and by then the generation has moved on, so that destructor finds nothing to
// free.
bool DeleteDC(HDC hdc) {
    GdiTable& t = GdiTable::Get();
    GdiEntry gone;  // destroyed after the lock is let go
    {
        std::lock_guard<std::mutex> lock(t.mutex());
        GdiEntry* e = t.FindLocked(V(hdc), GdiKind::Dc);
        if (e == nullptr || !e->ownedDc) {
            return false;
        }
        gone = t.TakeLocked(V(hdc));
    }
    return true;
}

// The window is not consulted: this succeeds only for a DC the table owns.
int ReleaseDC(Hwnd, HDC hdc) {
    return DeleteDC(hdc) ? 1 : 0;
}

// A null `like` makes a DC with no base, but a non-null handle that does not resolve gives null.
HDC CreateCompatibleDcHandle(HDC like) {
    Dc* base = like != nullptr ? DcFromHandle(like) : nullptr;
    if (like != nullptr && base == nullptr) {
        return nullptr;
    }
    return AdoptDc(CreateCompatibleDC(base));
}

// ---------------------------------------------------------------------------
// Objects.

LOGFONTW ToLogFontW(const LogFont& font) {
    // The face is cut to at most LF_FACESIZE - 1 UTF-16 units without splitting a surrogate pair.
    LOGFONTW out;
    out.lfHeight = font.height;
    out.lfWeight = font.weight;
    out.lfItalic = font.italic ? 1 : 0;
    out.lfUnderline = font.underline ? 1 : 0;
    out.lfStrikeOut = font.strikeOut ? 1 : 0;
    out.lfCharSet = font.charSet;
    const WString face = Utf8ToUtf16(font.face);
    const size_t n = Utf16CutLength(face, LF_FACESIZE - 1);
    std::copy_n(face.data(), n, out.lfFaceName);
    return out;
}

// A weight of 0 is read as FW_NORMAL. The face ends at the first NUL or after LF_FACESIZE units,
// whichever comes first.
LogFont FromLogFontW(const LOGFONTW& font) {
    LogFont out;
    out.height = font.lfHeight;
    out.weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    out.italic = font.lfItalic != 0;
    out.underline = font.lfUnderline != 0;
    out.strikeOut = font.lfStrikeOut != 0;
    out.charSet = font.lfCharSet;
    size_t n = 0;
    while (n < LF_FACESIZE && font.lfFaceName[n] != 0) {
        ++n;
    }
    out.face = Utf16ToUtf8(WStringView(font.lfFaceName, n));
    return out;
}

// The top byte of the colour is dropped, and widths below 1, including 0, become 1.
HPEN CreatePen(int style, int width, ColorRef color) {
    GdiEntry e;
    e.pen = Pen{color & 0xFFFFFF, std::max(1, width), style};
    return As<HPEN>(AddObject(GdiKind::Pen, std::move(e)));
}

HBRUSH CreateSolidBrush(ColorRef color) {
    GdiEntry e;
    e.brush = Brush{color & 0xFFFFFF, false};
    return As<HBRUSH>(AddObject(GdiKind::Brush, std::move(e)));
}

HFONT CreateFontHandle(const LogFont& font) {
    GdiEntry e;
    e.font = font;
    return As<HFONT>(AddObject(GdiKind::Font, std::move(e)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    return font != nullptr ? CreateFontHandle(FromLogFontW(*font)) : nullptr;
}

// A null bitmap gets no handle.
HBITMAP AdoptBitmap(BitmapPtr bitmap) {
    if (!bitmap) {
        return nullptr;
    }
    GdiEntry e;
    e.bitmap = std::move(bitmap);
    return As<HBITMAP>(AddObject(GdiKind::Bitmap, std::move(e)));
}

// Only one plane at 1 or 32 bits per pixel is accepted. Monochrome rows are padded to 16-bit
// words: width 20 gives (20 + 15) / 16 * 2 = 4 bytes a row. The highest bit is the leftmost pixel;
// a set bit becomes opaque white and a clear bit opaque black. With no bits the whole bitmap is
// black.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPixel, const void* bits) {
    if (planes != 1 || (bitsPixel != 1 && bitsPixel != 32)) {
        return nullptr;
    }
    BitmapPtr b = Bitmap::Create(width, height);
    if (!b) {
        return nullptr;
    }
    if (bitsPixel == 1) {
        b->impl().bitsPixel = 1;
        const auto* row = static_cast<const uint8_t*>(bits);
        const size_t stride = ((static_cast<size_t>(width) + 15) / 16) * 2;
        std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height),
                                 0xFF000000u);
        for (int y = 0; row != nullptr && y < height; ++y, row += stride) {
            for (int x = 0; x < width; ++x) {
                if ((row[x / 8] >> (7 - x % 8)) & 1) {
                    px[static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x)] = 0xFFFFFFFFu;
                }
            }
        }
        b->WritePixels(px.data(), static_cast<size_t>(width) * 4);
    } else if (bits != nullptr) {
        // 32-bit bits are copied with a stride of exactly width * 4 bytes. Without bits, the
        // bitmap keeps whatever Bitmap::Create gave it.
        b->WritePixels(static_cast<const uint32_t*>(bits), static_cast<size_t>(width) * 4);
    }
    return AdoptBitmap(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC like, int width, int height) {
    Dc* dc = DcFromHandle(like);
    if (dc == nullptr) {
        return nullptr;
    }
    BitmapPtr b = Bitmap::Create(width, height);
    if (!b) {
        return nullptr;
    }
    // The result is monochrome, filled black, only when `like` is a memory DC whose current bitmap
    // is 1-bit, such as the stock bitmap. Otherwise it is 32-bit.
    if (dc->kind() == DcKind::Memory && BitsPixelOf(dc->target().get()) == 1) {
        b->impl().bitsPixel = 1;
        b->Fill(0xFF000000u);
    }
    return AdoptBitmap(std::move(b));
}

HRGN AdoptRegion(Region region) {
    GdiEntry e;
    e.region = std::move(region);
    return As<HRGN>(AddObject(GdiKind::Region, std::move(e)));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // The corners are sorted, so (10, 20, 0, 5) gives the rectangle (0, 5, 10, 20).
    return AdoptRegion(Region(Rect{std::min(left, right), std::min(top, bottom),
                                   std::max(left, right), std::max(top, bottom)}));
}

HGDIOBJ GetStockObject(int index) {
    return As<HGDIOBJ>(GdiTable::Get().Stock(index));
}

// DCs are split into memory and other DCs by the kind of the Dc they point at. Icons and stale
// handles give 0.
uint32_t GetObjectType(HGDIOBJ object) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(object), GdiKind::None);
    if (e == nullptr) {
        return 0;
    }
    switch (e->kind) {
        case GdiKind::Dc:
            return e->dc != nullptr && e->dc->kind() == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
        case GdiKind::Pen:
            return OBJ_PEN;
        case GdiKind::Brush:
            return OBJ_BRUSH;
        case GdiKind::Font:
            return OBJ_FONT;
        case GdiKind::Bitmap:
            return OBJ_BITMAP;
        case GdiKind::Region:
            return OBJ_REGION;
        default:
            return 0;
    }
}

namespace {

// The stock handle a slot starts with.
uintptr_t DefaultSelected(SelectSlot slot) {
    // A slot that was never set reports the stock object a DC starts with.
    switch (slot) {
        case SelectSlot::Pen:
            return GdiTable::Get().Stock(BLACK_PEN);
        case SelectSlot::Brush:
            return GdiTable::Get().Stock(WHITE_BRUSH);
        case SelectSlot::Font:
            return GdiTable::Get().Stock(SYSTEM_FONT);
        case SelectSlot::Bitmap:
            return GdiTable::Get().Stock(detail::kStockBitmapIndex);
    }
    return 0;
}

uintptr_t CurrentSelected(const Dc::State& s, SelectSlot slot) {
    const uintptr_t h = s.selected.Get(slot);
    return h != 0 ? h : DefaultSelected(slot);
}

}  // namespace

// The entry's data is copied under the table lock and applied to the DC only after that lock is
// released. The Dc calls and SelectedHandles::Set, which locks the table through AddSelectRef,
// must not run while it is held.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (object == nullptr) {
        return nullptr;
    }
    GdiTable& t = GdiTable::Get();
    GdiEntry copy;
    Dc* dc = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.mutex());
        GdiEntry* d = t.FindLocked(V(hdc), GdiKind::Dc);
        GdiEntry* e = t.FindLocked(V(object), GdiKind::None);
        if (d == nullptr || d->dc == nullptr || d->dc->state() == nullptr || e == nullptr) {
            return nullptr;
        }
        dc = d->dc;
        copy.kind = e->kind;
        copy.stock = e->stock;
        switch (e->kind) {
            case GdiKind::Pen:
                copy.pen = e->pen;
                break;
            case GdiKind::Brush:
                copy.brush = e->brush;
                break;
            case GdiKind::Font:
                copy.font = e->font;
                break;
            case GdiKind::Bitmap: {
                // Bitmaps go only into memory DCs. A non-stock bitmap already selected somewhere
                // is refused unless it is this DC's current bitmap. Counts from saved states also
                // count as selections.
                if (dc->kind() != DcKind::Memory) {
                    return nullptr;
                }
                // A bitmap lives in one DC at a time (the stock one in any).
                const bool here = dc->state()->selected.Get(SelectSlot::Bitmap) == V(object);
                if (!e->stock && e->selectCount > 0 && !here) {
                    return nullptr;
                }
                copy.bitmap = e->bitmap;
                break;
            }
            case GdiKind::Region:
                copy.region = e->region;
                break;
            default:
                return nullptr;
        }
    }
    Dc::State& s = *dc->state();
    // Returns the slot's previous handle, or the stock default when nothing was set, and records
    // the new one, which moves the selection counts.
    auto swap = [&](SelectSlot slot) {
        const uintptr_t previous = CurrentSelected(s, slot);
        s.selected.Set(slot, V(object));
        return As<HGDIOBJ>(previous);
    };
    switch (copy.kind) {
        case GdiKind::Pen:
            dc->SelectPen(copy.pen);
            return swap(SelectSlot::Pen);
        case GdiKind::Brush:
            dc->SelectBrush(copy.brush);
            return swap(SelectSlot::Brush);
        case GdiKind::Font:
            dc->SelectFont(copy.font);
            return swap(SelectSlot::Font);
        case GdiKind::Bitmap:
            // Selecting the stock bitmap passes no bitmap to the DC, though the stock handle is
            // still recorded in the slot.
            dc->SelectBitmap(copy.stock ? nullptr : copy.bitmap);
            return swap(SelectSlot::Bitmap);
        // A region is applied as a copy of the clip and is not recorded in any slot. Its kind
        // (NULLREGION, SIMPLEREGION or COMPLEXREGION) comes back cast to a handle.
        case GdiKind::Region:
            dc->SelectClipRegion(copy.region ? &*copy.region : nullptr);
            return As<HGDIOBJ>(static_cast<uintptr_t>(RegionKind(*copy.region)));
        default:
            return nullptr;
    }
}

// Regions are not tracked, so only pens, brushes, fonts and bitmaps can be asked for; other types
// give null.
HGDIOBJ GetCurrentObject(HDC hdc, uint32_t type) {
    Dc* dc = DcFromHandle(hdc);
    if (dc == nullptr || dc->state() == nullptr) {
        return nullptr;
    }
    switch (type) {
        case OBJ_PEN:
            return As<HGDIOBJ>(CurrentSelected(*dc->state(), SelectSlot::Pen));
        case OBJ_BRUSH:
            return As<HGDIOBJ>(CurrentSelected(*dc->state(), SelectSlot::Brush));
        case OBJ_FONT:
            return As<HGDIOBJ>(CurrentSelected(*dc->state(), SelectSlot::Font));
        case OBJ_BITMAP:
            return As<HGDIOBJ>(CurrentSelected(*dc->state(), SelectSlot::Bitmap));
        default:
            return nullptr;
    }
}

// DCs and icons are refused here. Stock objects report success but stay. Objects still selected in
// a DC or in a saved state are refused. A freed entry is destroyed after the lock is released.
bool DeleteObject(HGDIOBJ object) {
    GdiTable& t = GdiTable::Get();
    GdiEntry gone;  // destroyed after the lock is let go
    {
        std::lock_guard<std::mutex> lock(t.mutex());
        GdiEntry* e = t.FindLocked(V(object), GdiKind::None);
        if (e == nullptr || e->kind == GdiKind::Dc || e->kind == GdiKind::Icon) {
            return false;
        }
        if (e->stock) {
            return true;
        }
        if (e->selectCount > 0) {
            return false;
        }
        gone = t.TakeLocked(V(object));
    }
    return true;
}

int BitsPixelOf(const Bitmap* bitmap) {
    return bitmap == nullptr ? 0 : bitmap->impl().bitsPixel;
}

// With no buffer this returns the size needed; with too small a buffer it returns 0 and copies
// nothing. Regions, DCs and icons give 0.
int GetObjectW(HGDIOBJ object, int size, void* out) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(object), GdiKind::None);
    if (e == nullptr) {
        return 0;
    }
    auto put = [&](const auto& record) -> int {
        const int need = static_cast<int>(sizeof record);
        if (out == nullptr) {
            return need;
        }
        if (size < need) {
            return 0;
        }
        std::memcpy(out, &record, sizeof record);
        return need;
    };
    switch (e->kind) {
        case GdiKind::Bitmap: {
            BITMAP bm;
            bm.bmWidth = e->bitmap->Width();
            bm.bmHeight = e->bitmap->Height();
            bm.bmBitsPixel = static_cast<uint16_t>(BitsPixelOf(e->bitmap.get()));
            // Row bytes are rounded up to a 16-bit word: width 20 at 1 bit gives 4, and at 32 bits
            // gives (640 + 15) / 16 * 2 = 80.
            bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
            return put(bm);
        }
        case GdiKind::Font:
            return put(ToLogFontW(e->font));
        case GdiKind::Pen: {
            LOGPEN p;
            p.lopnStyle = static_cast<uint32_t>(e->pen.style);
            p.lopnWidth = Point{e->pen.width, 0};
            p.lopnColor = e->pen.color;
            return put(p);
        }
        case GdiKind::Brush: {
            LOGBRUSH b;
            b.lbStyle = e->brush.null ? BS_NULL : BS_SOLID;
            b.lbColor = e->brush.color;
            return put(b);
        }
        default:
            return 0;
    }
}

// Returns a copy of the pen, or nothing for a stale handle or one of another kind; BrushOf and
// FontOf do the same for their kinds.
std::optional<Pen> PenOf(HPEN pen) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(pen), GdiKind::Pen);
    return e != nullptr ? std::optional<Pen>(e->pen) : std::nullopt;
}

std::optional<Brush> BrushOf(HBRUSH brush) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(brush), GdiKind::Brush);
    return e != nullptr ? std::optional<Brush>(e->brush) : std::nullopt;
}

std::optional<LogFont> FontOf(HFONT font) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(font), GdiKind::Font);
    return e != nullptr ? std::optional<LogFont>(e->font) : std::nullopt;
}

// Unlike the other accessors, this returns the bitmap itself, shared with the table entry, not a
// copy.
BitmapPtr BitmapOf(HBITMAP bitmap) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(bitmap), GdiKind::Bitmap);
    return e != nullptr ? e->bitmap : nullptr;
}

std::optional<Region> RegionOf(HRGN region) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(region), GdiKind::Region);
    return e != nullptr ? e->region : std::nullopt;
}

// ---------------------------------------------------------------------------
// Regions.

int RegionKind(const Region& region) {
    // An empty region is NULLREGION, one rectangle is SIMPLEREGION, and more than one is
    // COMPLEXREGION.
    if (region.IsEmpty()) {
        return NULLREGION;
    }
    return region.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    // Both sources are read as copies, each under its own lock, and the result is written under a
    // new lock, so `dst` may be `a` or `b`. RGN_COPY ignores `b` and copies `a`.
    std::optional<Region> ra = RegionOf(a);
    std::optional<Region> rb = mode == RGN_COPY ? std::optional<Region>(Region()) : RegionOf(b);
    // Modes outside RGN_AND to RGN_COPY, and unknown source handles, give RGN_ERROR without
    // changing `dst`.
    if (!ra || !rb || mode < RGN_AND || mode > RGN_COPY) {
        return RGN_ERROR;
    }
    if (mode != RGN_COPY) {
        ra->Combine(*rb, mode);
    }
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(dst), GdiKind::Region);
    if (e == nullptr) {
        return RGN_ERROR;
    }
    e->region = std::move(*ra);
    return RegionKind(*e->region);
}

// Moves the region in place and returns its kind after the move.
int OffsetRgn(HRGN region, int dx, int dy) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(V(region), GdiKind::Region);
    if (e == nullptr) {
        return RGN_ERROR;
    }
    e->region->Offset(dx, dy);
    return RegionKind(*e->region);
}

// An empty region gives an all-zero box together with NULLREGION.
int GetRgnBox(HRGN region, Rect* box) {
    std::optional<Region> r = RegionOf(region);
    if (!r || box == nullptr) {
        return RGN_ERROR;
    }
    *box = r->IsEmpty() ? Rect{} : r->Box();
    return RegionKind(*r);
}

bool PtInRegion(HRGN region, int x, int y) {
    std::optional<Region> r = RegionOf(region);
    return r && r->Contains(Point{x, y});
}

// A null region removes the DC's clip and reports SIMPLEREGION. A given region is copied, so later
// changes through its handle do not reach this DC's clip.
int SelectClipRgn(HDC hdc, HRGN region) {
    Dc* dc = DcFromHandle(hdc);
    if (dc == nullptr || !*dc) {
        return RGN_ERROR;
    }
    if (region == nullptr) {
        dc->SelectClipRegion(nullptr);
        return SIMPLEREGION;
    }
    std::optional<Region> r = RegionOf(region);
    if (!r) {
        return RGN_ERROR;
    }
    dc->SelectClipRegion(&*r);
    return RegionKind(*r);
}

}  // namespace plat::ui
