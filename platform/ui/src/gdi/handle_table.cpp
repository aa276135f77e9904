// The handle table: slots with generations, so a freed handle never finds
// the object that later takes its slot.
#include "gdi/handle_table.h"

#include "gdi_internal.h"
#include "platform/ui/gdi/handles.h"

namespace plat::ui::detail {

namespace {

// A handle packs the kind into bits 0 to 3, the generation into bits 4 to 11, and the slot index
// plus one from bit 12 up. The plus one means no handle is ever 0. For example, slot 0, generation
// 3, a pen (2) gives 4096 + 48 + 2 = 4146.
constexpr int kIndexShift = 12;
constexpr int kGenerationShift = 4;

uintptr_t Encode(uint32_t index, uint8_t generation, GdiKind kind) {
    return (uintptr_t{index + 1} << kIndexShift) | (uintptr_t{generation} << kGenerationShift) |
           static_cast<uintptr_t>(kind);
}

}  // namespace

GdiKind KindOfHandle(uintptr_t handle) {
    // Only the low four bits are read, and values above Icon read as None.
    const auto k = static_cast<uint8_t>(handle & 0xF);
    return k <= static_cast<uint8_t>(GdiKind::Icon) ? static_cast<GdiKind>(k) : GdiKind::None;
}

GdiTable& GdiTable::Get() {
    // Never destroyed: handles may be freed by static destructors of users.
    static GdiTable* table = new GdiTable;
    return *table;
}

// The stock objects are added through Add like any other entry but marked stock. `stock_` maps a
// stock index to its handle, and indices that are never filled hold 0.
GdiTable::GdiTable() {
    auto add = [this](int index, GdiEntry e) {
        e.stock = true;
        if (stock_.size() <= static_cast<size_t>(index)) {
            stock_.resize(static_cast<size_t>(index) + 1, 0);
        }
        stock_[static_cast<size_t>(index)] = Add(std::move(e));
    };
    auto brush = [&](int index, ColorRef c, bool null) {
        GdiEntry e;
        e.kind = GdiKind::Brush;
        e.brush = Brush{c, null};
        add(index, std::move(e));
    };
    brush(WHITE_BRUSH, Rgb(255, 255, 255), false);
    brush(LTGRAY_BRUSH, Rgb(192, 192, 192), false);
    brush(GRAY_BRUSH, Rgb(128, 128, 128), false);
    brush(DKGRAY_BRUSH, Rgb(64, 64, 64), false);
    brush(BLACK_BRUSH, Rgb(0, 0, 0), false);
    brush(NULL_BRUSH, 0, true);
    auto pen = [&](int index, ColorRef c, int style) {
        GdiEntry e;
        e.kind = GdiKind::Pen;
        e.pen = Pen{c, 1, style};
        add(index, std::move(e));
    };
    pen(WHITE_PEN, Rgb(255, 255, 255), PS_SOLID);
    pen(BLACK_PEN, Rgb(0, 0, 0), PS_SOLID);
    pen(NULL_PEN, 0, PS_NULL);
    auto font = [&](int index, LogFont f) {
        GdiEntry e;
        e.kind = GdiKind::Font;
        e.font = std::move(f);
        add(index, std::move(e));
    };
    font(SYSTEM_FONT, LogFont{});
    LogFont gui;
    gui.face = "MS Shell Dlg";
    gui.height = -11;
    font(DEFAULT_GUI_FONT, gui);
    GdiEntry bitmap;
    bitmap.kind = GdiKind::Bitmap;
    // The stock bitmap is a 1 by 1 monochrome bitmap filled with opaque black.
    bitmap.bitmap = Bitmap::Create(1, 1);
    bitmap.bitmap->impl().bitsPixel = 1;
    bitmap.bitmap->Fill(0xFF000000u);
    add(kStockBitmapIndex, std::move(bitmap));
}

// An index outside the table gives 0, which callers see as a null handle.
uintptr_t GdiTable::Stock(int index) {
    return index >= 0 && static_cast<size_t>(index) < stock_.size()
               ? stock_[static_cast<size_t>(index)]
               : 0;
}

// Freed slots are reused last-in first-out. The slot keeps the generation that TakeLocked
// advanced, so the new handle differs from the freed one in its generation bits.
uintptr_t GdiTable::Add(GdiEntry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    GdiEntry& slot = slots_[index];
    const uint8_t generation = slot.generation;
    slot = std::move(entry);
    slot.generation = generation;
    return Encode(index, generation, slot.kind);
}

// Rejects an index beyond the table, an empty slot, kind bits that disagree with the slot, a stale
// generation, and a kind other than the one asked for.
GdiEntry* GdiTable::FindLocked(uintptr_t handle, GdiKind kind) {
    const uintptr_t indexPlusOne = handle >> kIndexShift;
    if (indexPlusOne == 0 || indexPlusOne > slots_.size()) {
        return nullptr;
    }
    GdiEntry& e = slots_[indexPlusOne - 1];
    if (e.kind == GdiKind::None || KindOfHandle(handle) != e.kind ||
        ((handle >> kGenerationShift) & 0xFF) != e.generation ||
        (kind != GdiKind::None && e.kind != kind)) {
        return nullptr;
    }
    return &e;
}

// An unknown handle yields an empty entry and frees nothing. Otherwise the slot is emptied, its
// generation is advanced for the next occupant, and its index is put on the free list.
GdiEntry GdiTable::TakeLocked(uintptr_t handle) {
    GdiEntry* e = FindLocked(handle, GdiKind::None);
    if (e == nullptr) {
        return GdiEntry{};
    }
    GdiEntry out = std::move(*e);
    *e = GdiEntry{};
    e->generation = static_cast<uint8_t>(out.generation + 1);
    free_.push_back(static_cast<uint32_t>((handle >> kIndexShift) - 1));
    return out;
}

}  // namespace plat::ui::detail
