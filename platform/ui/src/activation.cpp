// Activation, the user's foreground window, keyboard focus and capture.
#include "automation/remote.h"
#include "directory.h"
#include "platform/clock.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace detail {

namespace {

// This thread's latest request to bring another process's window to the
// front, until the next request for another window waits for its answer.
struct PendingFront {
    Hwnd hwnd;
    std::string socket;
    uint32_t serial = 0;
    uint64_t deadline = 0;  // its time-out, on the platform clock
};
thread_local std::optional<PendingFront> t_pendingFront;

// A thread's requests for the front take effect in the order it made them:
// before another window is brought to the front, the other process is given
// the time of its request to have done the earlier one, so that it cannot
// do it after this one. Requests for the same window never wait (a program
// that keeps another's window in front while it may hang).
void AfterEarlierRequest(Hwnd hwnd) {
    if (!t_pendingFront || t_pendingFront->hwnd == hwnd) {
        return;
    }
    const PendingFront pending = std::move(*t_pendingFront);
    t_pendingFront.reset();
    const uint64_t now = GetTickCount64();
    if (now < pending.deadline) {
        const uint32_t error = GetLastError();
        AwaitRemote(pending.socket, pending.serial, static_cast<uint32_t>(pending.deadline - now));
        SetLastError(error);
    }
}

// Makes `root` the foreground unless another window is (Wm().mutex held).
bool ClaimForegroundLocked(Directory* dir, Hwnd root) {
    if (dir != nullptr) {
        return dir->ClaimForeground(root);
    }
    return !Wm().foreground || Wm().foreground == root;
}

bool BringToFront(Hwnd hwnd, bool unlessOvertaken) {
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
        Directory* dir = Directory::Get();
        if (unlessOvertaken && !ClaimForegroundLocked(dir, root)) {
            return true;  // a newer request holds the front
        }
        // The order and the foreground change at once; the owner thread
        // hears of its activation when it reads messages.
        BringToTopLocked(*r);
        Wm().foreground = root;
        if (dir != nullptr && !unlessOvertaken) {
            dir->SetForeground(root);
        }
    }
    NotifyWindowChanged(root, WindowChange::Restacked);
    CurrentDisplay()->ForegroundChanged(root);
    if (own) {
        ActivateWindow(root, true, true, unlessOvertaken);
        return true;
    }
    // Run late, after another window was asked to the front, the activation
    // would take the front back.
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
        Directory* dir = Directory::Get();
        if (makeForeground && unlessOvertaken && !ClaimForegroundLocked(dir, root)) {
            return;
        }
        old = q->active;
        q->active = root;
        Wm().lastActive = root;
        BringToTopLocked(*r);
        if (makeForeground) {
            Wm().foreground = root;
            if (dir != nullptr && !unlessOvertaken) {
                dir->SetForeground(root);
            }
        } else if (old && old != root) {
            // The foreground window is the active window of the foreground
            // thread: when that thread activates another of its windows (a
            // click on an owned pop-up, then the focus given back to its
            // owner), the foreground follows instead of being left on the
            // window that lost the activation; in one step, so that a
            // request of another process made meanwhile stays.
            makeForeground =
                dir != nullptr ? dir->ReplaceForeground(old, root) : Wm().foreground == old;
            if (makeForeground) {
                Wm().foreground = root;
            }
        }
    }
    NotifyWindowChanged(root, WindowChange::Restacked);
    if (makeForeground) {
        CurrentDisplay()->ForegroundChanged(root);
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
    QueuePtr q;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return;
        }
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
        if (Wm().foreground == hwnd) {
            Wm().foreground = kNoWindow;
            if (Directory* dir = Directory::Get()) {
                dir->ReplaceForeground(hwnd, kNoWindow);
            }
        }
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

bool OtherWindowAsked(Hwnd hwnd) {
    const Hwnd foreground = GetForegroundWindow();
    return foreground && foreground != hwnd;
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
    AfterEarlierRequest(hwnd);
    if (!IsLocalWindow(hwnd)) {
        auto e = RemoteEntry(hwnd);
        if (!e) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        if (Directory* dir = Directory::Get()) {
            dir->SetForeground(hwnd);
        }
        // The owner does it when it reads its messages; a request that
        // reaches it after a newer one does nothing.
        const auto sent = RemoteCommand(hwnd, WindowCommand::Foreground, 0, {}, false);
        if (!sent) {
            return false;
        }
        t_pendingFront =
            PendingFront{hwnd, e->socket, sent->serial, GetTickCount64() + kRemoteCommandTimeoutMs};
        return true;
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
