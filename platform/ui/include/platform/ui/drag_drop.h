// Drag and drop inside one process: windows register drop targets; a drag
// carries data under clipboard formats. DoDragDrop first waits until the
// held pointer leaves the drag box (SM_CXDRAG x SM_CYDRAG around where it
// started); a release or Escape before that ends it with DROPEFFECT_NONE,
// and the release is put back in the queue so the window still gets it.
// Then its modal loop asks the target under the pointer (enter, over,
// leave), drops on release and cancels on Escape. Across processes nothing
// is dragged.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/types.h"

namespace plat::ui {

inline constexpr uint32_t DROPEFFECT_NONE = 0;
inline constexpr uint32_t DROPEFFECT_COPY = 1;
inline constexpr uint32_t DROPEFFECT_MOVE = 2;
inline constexpr uint32_t DROPEFFECT_LINK = 4;

// The dragged data: bytes by clipboard format.
struct DragData {
    std::map<uint32_t, std::vector<unsigned char>> formats;
    bool Has(uint32_t format) const { return formats.count(format) != 0; }
    // A new global block with a copy of one format's bytes (the caller frees
    // it); 0 when the format is absent.
    HGlobal Copy(uint32_t format) const;
};

// What a window does with drags over it. The answers are effects, limited
// by the source's allowed effects. Points are screen coordinates; key state
// as MK_* flags.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual uint32_t DragEnter(Hwnd window, const DragData& data, uint32_t keyState, Point point,
                               uint32_t allowed) = 0;
    virtual uint32_t DragOver(Hwnd window, const DragData& data, uint32_t keyState, Point point,
                              uint32_t allowed) = 0;
    virtual void DragLeave(Hwnd window) = 0;
    virtual uint32_t Drop(Hwnd window, const DragData& data, uint32_t keyState, Point point,
                          uint32_t allowed) = 0;
};

// One target per window (not owned); false for a bad window or one that
// has a target already.
bool RegisterDragDrop(Hwnd window, DropTarget* target);
bool RevokeDragDrop(Hwnd window);

struct DragResult {
    bool started = false;  // the pointer left the drag box
    bool dropped = false;
    uint32_t effect = DROPEFFECT_NONE;
};
// Runs on the thread that reads the pointer's messages, with the left
// button held (from a WM_LBUTTONDOWN handler). `source` gets the capture.
// `start` is where the button went down (screen); nullptr: the cursor now.
DragResult DoDragDrop(Hwnd source, const DragData& data, uint32_t allowed,
                      const Point* start = nullptr);

// What automation sees of the drag under way (or the last one).
struct DragStatus {
    bool active = false;
    Hwnd target;  // window of the target under the pointer
    uint32_t effect = DROPEFFECT_NONE;
};
DragStatus CurrentDragStatus();

}  // namespace plat::ui
