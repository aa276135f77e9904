// Activation, the user's foreground window, keyboard focus and capture.
#include "automation/remote.h"
#include "directory.h"
#include "front.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace detail {

namespace {

// The front for a window of this process, then its thread's activation: on
// the calling thread when it owns the window, else posted to the owner (run
// late, after another window was asked, the activation does nothing).
// `late`: the work of a request that another process made earlier.
bool BringToFront(Hwnd hwnd, bool late) {
    Hwnd root;
    bool own = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return false;
        }
        Window* r = RootLocked(w);
        root = r->handle;
        own = r->threadId == CurrentThreadIdFast();
    }
    if (own) {
        ActivateWindow(root, true, true, late);
        return true;
    }
    if (!MoveFront(root, late ? std::optional<Hwnd>(root) : std::nullopt)) {
        return late;  // a newer request holds the front, or the window went
    }
    return PostWork(root, [root] { ActivateWindow(root, true, true, true); });
}

}  // namespace

void ActivateWindow(Hwnd hwnd, bool makeForeground, bool giveFocus, bool unlessOvertaken) {
    Hwnd root;
    Hwnd old;
    QueuePtr q;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return;
        }
        Window* r = RootLocked(w);
        if (r == nullptr || !r->enabled) {
            return;
        }
        root = r->handle;
        q = QueueOfThreadLocked(r->threadId);
        if (!q) {
            return;
        }
        old = q->active;
    }
    // The front first, as one step with the other processes' changes of it;
    // it raises the window in its order.
    bool front = false;
    if (makeForeground) {
        if (!MoveFront(root, unlessOvertaken ? std::optional<Hwnd>(root) : std::nullopt)) {
            return;
        }
        front = true;
    } else if (old && old != root) {
        // The foreground window is the active window of the foreground
        // thread: when that thread activates another of its windows (a
        // click on an owned pop-up, then the focus given back to its
        // owner), the foreground follows instead of being left on the
        // window that lost the activation, unless another was asked.
        front = MoveFront(root, old);
    }
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* r = FindLocked(root);
        if (r == nullptr) {
            return;
        }
        old = q->active;
        q->active = root;
        Wm().lastActive = root;
        if (!front) {
            BringToTopLocked(*r);
        }
    }
    if (!front) {
        NotifyWindowChanged(root, WindowChange::Restacked);
    }
    if (old != root) {
        if (old && IsWindow(old)) {
            SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LParam>(root.value));
        }
        SendMessage(root, WM_ACTIVATE, WA_ACTIVE, static_cast<LParam>(old.value));
    }
    if (!giveFocus) {
        return;
    }
    bool inside = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* f = FindLocked(q->focus);
        for (int depth = 0; f != nullptr && depth < 64; ++depth) {
            if (f->handle == root) {
                inside = true;
                break;
            }
            f = f->IsChild() ? FindLocked(f->parent) : nullptr;
        }
    }
    if (!inside) {
        SetFocus(root);
    }
}

void ReleaseActivation(Hwnd hwnd, bool activateNext) {
    Hwnd next;
    bool wasActive = false;
    bool lostCapture = false;
    Hwnd lostFocus;
    Hwnd focusParent;
    bool topLevel = false;
    QueuePtr q;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return;
        }
        topLevel = !w->IsChild();
        q = QueueOfThreadLocked(w->threadId);
        if (Wm().capture == hwnd) {
            Wm().capture = kNoWindow;
            lostCapture = true;
        }
        if (!q) {
            return;
        }
        // The focus leaves a window that goes away with it.
        for (Window* f = FindLocked(q->focus); f != nullptr;
             f = f->IsChild() ? FindLocked(f->parent) : nullptr) {
            if (f->handle == hwnd) {
                lostFocus = q->focus;
                q->focus = kNoWindow;
                // A child that hides or goes hands the focus to its parent.
                if (w->IsChild()) {
                    const Window* parent = FindLocked(w->parent);
                    if (parent != nullptr && !parent->destroying && parent->enabled) {
                        focusParent = parent->handle;
                    }
                }
                break;
            }
        }
        if (q->active == hwnd) {
            wasActive = true;
        }
        if (q->active == hwnd && activateNext) {
            Window* owner = w->owner ? FindLocked(w->owner) : nullptr;
            if (owner != nullptr && owner->visible && !owner->minimized && !owner->destroying &&
                owner->threadId == w->threadId) {
                next = owner->handle;
            } else {
                for (Window* t : TopLevelOrderLocked()) {
                    if (t != w && t->threadId == w->threadId && t->visible && !t->minimized &&
                        !t->destroying) {
                        next = t->handle;
                        break;
                    }
                }
            }
        }
        if (wasActive) {
            q->active = kNoWindow;
        }
    }
    if (topLevel && activateNext) {
        LeaveFront(hwnd);
    }
    if (lostCapture) {
        CurrentDisplay()->CaptureChanged(kNoWindow);
    }
    if (lostFocus) {
        SendMessage(lostFocus, WM_KILLFOCUS, HwndToWParam(focusParent), 0);
    }
    if (focusParent && IsWindow(focusParent)) {
        SetFocus(focusParent);
    }
    if (wasActive) {
        SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, static_cast<LParam>(next.value));
        if (next) {
            ActivateWindow(next, true, true);
        }
    }
}

bool SetForegroundUnlessOvertaken(Hwnd hwnd) {
    return BringToFront(hwnd, true);
}

}  // namespace detail

Hwnd GetForegroundWindow() {
    if (Directory* dir = Directory::Get()) {
        const Hwnd fg = dir->Foreground();
        return IsWindow(fg) ? fg : kNoWindow;
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return Wm().foreground;
}

bool SetForegroundWindow(Hwnd hwnd) {
    if (!IsLocalWindow(hwnd)) {
        if (!RemoteEntry(hwnd)) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        AskFront(hwnd);
        // The owner raises, focuses and activates it when it reads its
        // messages, unless another window was asked meanwhile.
        return RemoteCommand(hwnd, WindowCommand::Foreground, 0, {}, false).has_value();
    }
    return BringToFront(hwnd, false);
}

bool LockSetForegroundWindow(uint32_t) {
    return true;
}

bool AllowSetForegroundWindow(uint32_t) {
    return true;
}

bool AttachThreadInput(uint32_t, uint32_t, bool) {
    return true;
}

Hwnd GetActiveWindow() {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return q.active;
}

Hwnd SetActiveWindow(Hwnd hwnd) {
    const Hwnd previous = GetActiveWindow();
    if (!hwnd) {
        if (previous) {
            ReleaseActivation(previous);
        }
        return previous;
    }
    ActivateWindow(hwnd, true, true);
    return previous;
}

Hwnd GetFocus() {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return q.focus;
}

Hwnd SetFocus(Hwnd hwnd) {
    QueuePtr q;
    Hwnd root;
    bool rootActive = true;
    if (!hwnd) {
        q = CurrentQueueShared();
    } else {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr || !w->enabled) {
            SetLastError(kErrorInvalidWindowHandle);
            return kNoWindow;
        }
        q = QueueOfThreadLocked(w->threadId);
        if (!q) {
            return kNoWindow;
        }
        Window* r = RootLocked(w);
        root = r->handle;
        rootActive = q->active == root;
    }
    if (!rootActive) {
        ActivateWindow(root, false, false);
    }
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        old = q->focus;
        if (old == hwnd) {
            return old;
        }
        q->focus = hwnd;
    }
    if (old && IsWindow(old)) {
        SendMessage(old, WM_KILLFOCUS, static_cast<WParam>(hwnd.value), 0);
    }
    if (hwnd) {
        SendMessage(hwnd, WM_SETFOCUS, static_cast<WParam>(old.value), 0);
    }
    return old;
}

Hwnd GetCapture() {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return Wm().capture;
}

Hwnd SetCapture(Hwnd hwnd) {
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (FindLocked(hwnd) == nullptr) {
            return kNoWindow;
        }
        old = Wm().capture;
        Wm().capture = hwnd;
    }
    CurrentDisplay()->CaptureChanged(hwnd);
    if (old && old != hwnd) {
        SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LParam>(hwnd.value));
    }
    return old;
}

bool ReleaseCapture() {
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        old = Wm().capture;
        Wm().capture = kNoWindow;
    }
    if (old) {
        CurrentDisplay()->CaptureChanged(kNoWindow);
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

}  // namespace plat::ui
