// In-process drag and drop: the drop-target registry, drag detection and
// the drag loop.
#include "platform/ui/drag_drop.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window.h"

namespace plat::ui {

namespace {

// One registry for the process. targets maps each registered window to its target, which is never
// deleted here, and status is what CurrentDragStatus reports; both are guarded by mutex.
struct Registry {
    std::mutex mutex;
    std::map<Hwnd, DropTarget*> targets;
    DragStatus status;
};

Registry& Drops() {
    static auto* registry = new Registry;
    return *registry;
}

// The mutex is released before returning, so callers invoke the target without holding the
// registry lock.
DropTarget* TargetOf(Hwnd window) {
    std::lock_guard<std::mutex> lock(Drops().mutex);
    auto it = Drops().targets.find(window);
    return it == Drops().targets.end() ? nullptr : it->second;
}

// The window under a point that has a target, walking up from the deepest.
Hwnd TargetWindowAt(Point screen) {
    // Climbs parents only while the window is a child. A top-level window without a target ends
    // the search, so the search never climbs beyond a top-level window.
    for (Hwnd w = WindowFromPoint(screen); w; w = GetParent(w)) {
        if (TargetOf(w) != nullptr) {
            return w;
        }
        if ((GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) == 0) {
            break;
        }
    }
    return kNoWindow;
}

void SetStatus(bool active, Hwnd target, uint32_t effect) {
    std::lock_guard<std::mutex> lock(Drops().mutex);
    Drops().status = DragStatus{active, target, effect};
}

// Builds the button and modifier flags that targets receive; a negative GetKeyState means the key
// is down.
uint32_t KeyState() {
    uint32_t state = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        state |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        state |= MK_RBUTTON;
    if (GetKeyState(VK_SHIFT) < 0)
        state |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= MK_CONTROL;
    return state;
}

bool IsPointerMessage(MessageId m) {
    // Relies on the pointer messages forming one range from WM_MOUSEMOVE to WM_MBUTTONDBLCLK.
    return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK;
}

enum class Detect { Started, Released, Cancelled, Quit };

// Waits until the pointer leaves the drag box around `start`.
Detect DetectDrag(Hwnd source, Point start, Point* moved, int* quitCode) {
    const int dx = GetSystemMetrics(SM_CXDRAG);
    const int dy = GetSystemMetrics(SM_CYDRAG);
    // The box reaches SM_CXDRAG and SM_CYDRAG to each side of start; a move that leaves it begins
    // the drag.
    const Rect box{start.x - dx, start.y - dy, start.x + dx + 1, start.y + dy + 1};
    SetCapture(source);
    Msg msg;
    for (;;) {
        // The quit code is kept so DoDragDrop can repost the quit after releasing capture.
        if (!GetMessage(&msg)) {
            *quitCode = static_cast<int>(msg.wParam);
            return Detect::Quit;
        }
        if (msg.message == WM_MOUSEMOVE && !box.Contains(msg.pt)) {
            *moved = msg.pt;
            return Detect::Started;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
            if (GetCapture() == source) {
                ReleaseCapture();
            }
            // The release still belongs to the window: put it back.
            PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            return Detect::Released;
        }
        // Escape returns with capture still set; DoDragDrop releases it.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            return Detect::Cancelled;
        }
        if (IsPointerMessage(msg.message) || msg.message == WM_CAPTURECHANGED) {
            continue;  // moves inside the box and other buttons are the drag's
        }
        // Other messages are dispatched so the program keeps running while the drag is undecided.
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

}  // namespace

// Each call returns a new block holding a copy of the format's bytes; an absent format gives
// nullptr.
HGlobal DragData::Copy(uint32_t format) const {
    auto it = formats.find(format);
    if (it == formats.end()) {
        return nullptr;
    }
    return GlobalFromBytes(it->second.data(), it->second.size());
}

bool RegisterDragDrop(Hwnd window, DropTarget* target) {
    if (!IsWindow(window) || target == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(Drops().mutex);
    // A window holds one target; registering it again fails and keeps the first.
    return Drops().targets.emplace(window, target).second;
}

bool RevokeDragDrop(Hwnd window) {
    std::lock_guard<std::mutex> lock(Drops().mutex);
    return Drops().targets.erase(window) != 0;
}

DragStatus CurrentDragStatus() {
    std::lock_guard<std::mutex> lock(Drops().mutex);
    return Drops().status;
}

// Runs in two phases on the calling thread. DetectDrag waits for the pointer to leave the drag
// box, then a modal loop tracks targets until release, Escape or quit. started stays false if the
// drag never began, and a quit seen in either phase is reposted after capture is released so the
// caller's loop still ends.
DragResult DoDragDrop(Hwnd source, const DragData& data, uint32_t allowed, const Point* from) {
    DragResult result;
    if (!IsWindow(source)) {
        return result;
    }
    Point start;
    if (from != nullptr) {
        start = *from;
    } else {
        GetCursorPos(&start);
    }
    int quitCode = 0;
    Point moved = start;
    const Detect detect = DetectDrag(source, start, &moved, &quitCode);
    if (detect != Detect::Started) {
        if (GetCapture() == source) {
            ReleaseCapture();
        }
        if (detect == Detect::Quit) {
            PostQuitMessage(quitCode);
        }
        return result;
    }
    result.started = true;
    SetStatus(true, kNoWindow, DROPEFFECT_NONE);

    Hwnd current;
    // effect holds the current target's last answer, always masked by allowed, and is none when
    // there is no target.
    uint32_t effect = DROPEFFECT_NONE;
    // Asks the target under a point; enter and leave as the pointer crosses.
    auto track = [&](Point at) {
        const Hwnd under = TargetWindowAt(at);
        // Crossing to another window sends DragLeave to the old target before DragEnter to the new
        // one. It also resets effect, so a window without a target yields none.
        if (under != current) {
            if (current) {
                if (DropTarget* t = TargetOf(current)) {
                    t->DragLeave(current);
                }
            }
            current = under;
            effect = DROPEFFECT_NONE;
            if (current) {
                if (DropTarget* t = TargetOf(current)) {
                    effect = t->DragEnter(current, data, KeyState(), at, allowed) & allowed;
                }
            }
        } else if (current) {
            if (DropTarget* t = TargetOf(current)) {
                effect = t->DragOver(current, data, KeyState(), at, allowed) & allowed;
            }
        }
        SetStatus(true, current, effect);
    };
    auto leave = [&] {
        if (current) {
            if (DropTarget* t = TargetOf(current)) {
                t->DragLeave(current);
            }
        }
        current = kNoWindow;
    };

    Point last = moved;
    track(last);
    bool quit = false;
    Msg msg;
    for (;;) {
        // Capture is retaken on each pass, since dispatched messages may have moved it.
        if (GetCapture() != source) {
            SetCapture(source);
        }
        if (!GetMessage(&msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            leave();
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            last = msg.pt;
            track(last);
            continue;
        }
        // The release point is tracked first, so the drop goes to the window under the final
        // position with a fresh effect. Drop is called only if that effect is not none; otherwise
        // the target gets DragLeave.
        if (msg.message == WM_LBUTTONUP) {
            last = msg.pt;
            track(last);
            if (current && effect != DROPEFFECT_NONE) {
                const Hwnd target = current;
                if (DropTarget* t = TargetOf(target)) {
                    result.effect = t->Drop(target, data, KeyState(), last, effect) & allowed;
                    result.dropped = true;
                }
                // Cleared without DragLeave, because Drop ends the target's part in the drag.
                current = kNoWindow;
            } else {
                leave();
            }
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            leave();
            break;
        }
        // Key and pointer input is swallowed during the drag; only other messages are dispatched.
        if (IsPointerMessage(msg.message) || msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ||
            msg.message == WM_CHAR || msg.message == WM_CAPTURECHANGED) {
            continue;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if (GetCapture() == source) {
        ReleaseCapture();
    }
    // The final status is inactive but keeps the drop's effect, which is none when nothing was
    // dropped.
    SetStatus(false, kNoWindow, result.effect);
    if (quit) {
        PostQuitMessage(quitCode);
    }
    return result;
}

}  // namespace plat::ui
