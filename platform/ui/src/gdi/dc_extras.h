// Parts of a device context's state that the handle layer adds: the mapping
// from logical to device units, the handles selected into it and the DC's
// own handle. Each releases what it holds when the state goes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/gdi/map_mode.h"
#include "platform/ui/types.h"

namespace plat::ui {

struct Mapping {
    int mode = MM_TEXT;
    Point windowOrg;
    Point viewportOrg;
    Size windowExt{1, 1};
    Size viewportExt{1, 1};
    bool Scaled() const { return windowExt != viewportExt; }
};

// Which object of each kind a DC has selected, by handle (0: the stock one).
// Copies count as selections, so a saved DC state keeps its objects alive.
enum class SelectSlot : int { Pen = 0, Brush = 1, Font = 2, Bitmap = 3 };
class SelectedHandles {
public:
    SelectedHandles() = default;
    SelectedHandles(const SelectedHandles& other);
    SelectedHandles& operator=(const SelectedHandles& other);
    ~SelectedHandles();

    uintptr_t Get(SelectSlot slot) const { return h_[static_cast<int>(slot)]; }
    // Selects `handle` in the slot (counting it) and releases the previous.
    void Set(SelectSlot slot, uintptr_t handle);

private:
    std::array<uintptr_t, 4> h_{};
};

// The DC's handle: removed from the handle table when the state goes.
struct DcHandleSlot {
    uintptr_t value = 0;
    DcHandleSlot() = default;
    DcHandleSlot(const DcHandleSlot&) = delete;
    DcHandleSlot& operator=(const DcHandleSlot&) = delete;
    ~DcHandleSlot();
};

}  // namespace plat::ui
