// The process's table of GDI handles (internal to the drawing layer).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/gdi.h"

namespace plat::ui::detail {

// The memory DC's 1 x 1 bitmap among the stock objects.
inline constexpr int kStockBitmapIndex = 21;

enum class GdiKind : uint8_t { None = 0, Dc, Pen, Brush, Font, Bitmap, Region, Icon };

struct GdiEntry {
    GdiKind kind = GdiKind::None;
    uint8_t generation = 0;
    bool stock = false;
    int selectCount = 0;  // selections in DCs and their saved states
    Pen pen;
    Brush brush;
    LogFont font;
    BitmapPtr bitmap;  // bitmaps; an icon's colour image
    BitmapPtr mask;    // an icon's 1-bit mask, when it came with one
    Point hotspot;     // an icon's (cursor) hot spot
    std::optional<Region> region;
    Dc* dc = nullptr;
    std::unique_ptr<Dc> ownedDc;
};

class GdiTable {
public:
    static GdiTable& Get();

    // Adds an entry; returns its handle value.
    uintptr_t Add(GdiEntry entry);
    // The entry of a handle of the kind (any kind for None), or nullptr.
    // Caller holds mutex().
    GdiEntry* FindLocked(uintptr_t handle, GdiKind kind);
    // Frees the slot; returns the entry's former contents (destroy them
    // after unlocking). Caller holds mutex().
    GdiEntry TakeLocked(uintptr_t handle);
    std::mutex& mutex() { return mutex_; }

    uintptr_t Stock(int index);

private:
    GdiTable();
    std::mutex mutex_;
    std::vector<GdiEntry> slots_;
    std::vector<uint32_t> free_;
    std::vector<uintptr_t> stock_;
};

// The kind a handle value says it has (not checked against the table).
GdiKind KindOfHandle(uintptr_t handle);

}  // namespace plat::ui::detail
