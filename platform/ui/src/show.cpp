// Showing, minimising and restoring, positions and z-order.
#include <algorithm>
#include <cstring>

#include "automation/ipc.h"
#include "automation/remote.h"
#include "directory.h"
#include "gdi/gdi_internal.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

// Windows whose owner chain contains `owner` (lock held).
std::vector<Window*> OwnedDescendantsLocked(Hwnd owner) {
    // Child windows are skipped. Each top-level window's owner chain is walked at most 64 steps
    // looking for `owner`, which bounds the walk even if owners form a loop.
    std::vector<Window*> out;
    for (auto& [value, w] : Wm().windows) {
        if (w->IsChild()) {
            continue;
        }
        Window* o = w->owner ? FindLocked(w->owner) : nullptr;
        for (int depth = 0; o != nullptr && depth < 64; ++depth) {
            if (o->handle == owner) {
                out.push_back(w.get());
                break;
            }
            o = o->owner ? FindLocked(o->owner) : nullptr;
        }
    }
    // Sorted by ascending zStamp, so callers handle the windows in stacking-stamp order.
    std::sort(out.begin(), out.end(),
              [](const Window* a, const Window* b) { return a->zStamp < b->zStamp; });
    return out;
}

void HideOwnedForMinimize(Hwnd owner) {
    // Targets are collected under the lock and handled after it is released, because SendMessage
    // runs window procedures that may call back into the window manager.
    std::vector<Hwnd> targets;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (Window* w : OwnedDescendantsLocked(owner)) {
            if (w->visible) {
                targets.push_back(w->handle);
            }
        }
    }
    for (Hwnd h : targets) {
        SendMessage(h, WM_SHOWWINDOW, 0, SW_PARENTCLOSING);
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            if (Window* w = FindLocked(h)) {
                w->visible = false;
                // Marks the windows hidden on the owner's behalf, so ShowOwnedAfterRestore brings
                // back just these and not windows the application hid itself.
                w->hiddenByOwner = true;
                // Bumping the sequence cancels any show of this window that is waiting on its
                // WM_SHOWWINDOW.
                ++w->showSequence;
                PublishLocked(*w);
            }
        }
        ReleaseActivation(h);
        NotifyWindowChanged(h, WindowChange::Hidden);
    }
}

void ShowOwnedAfterRestore(Hwnd owner) {
    std::vector<Hwnd> targets;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (Window* w : OwnedDescendantsLocked(owner)) {
            if (w->hiddenByOwner) {
                targets.push_back(w->handle);
            }
        }
    }
    for (Hwnd h : targets) {
        uint64_t sequence = 0;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            Window* w = FindLocked(h);
            // Checked again because the window may have been destroyed or hidden explicitly after
            // the targets were collected. An explicit Hide clears hiddenByOwner.
            if (w == nullptr || !w->hiddenByOwner) {
                continue;
            }
            w->hiddenByOwner = false;
            // The sequence is remembered before WM_SHOWWINDOW. If the procedure hides the window
            // during that message, the Hide bumps the sequence and the check below fails.
            sequence = ++w->showSequence;
        }
        SendMessage(h, WM_SHOWWINDOW, 1, SW_PARENTOPENING);
        bool shown = false;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            Window* w = FindLocked(h);
            // A procedure that hid the window meanwhile keeps it hidden.
            if (w != nullptr && w->showSequence == sequence && !w->visible) {
                w->visible = true;
                InvalidateAllLocked(*w, true);
                BringToTopLocked(*w);
                PublishLocked(*w);
                shown = true;
            }
        }
        if (shown) {
            NotifyWindowShown(h);
        }
    }
}

// Gives a window a new rectangle (lock held); true when its size changed.
bool SetRectLocked(Window& w, const Rect& rect) {
    // Only a size change replaces the surface. For example, going from {0,0,100,50} to
    // {30,30,130,80} only moves the window and keeps the surface, while going to 120 by 50 makes a
    // new 120x50 bitmap. Layered windows updated by the caller keep their surface, and an empty
    // rectangle leaves no surface.
    const bool sized = rect.Width() != w.rect.Width() || rect.Height() != w.rect.Height();
    w.rect = rect;
    if (sized && !w.layeredByUpdate) {
        BitmapPtr next = rect.IsEmpty() ? nullptr : Bitmap::Create(rect.Width(), rect.Height());
        if (next && w.surface) {
            // The old image stays in place until the window paints again.
            CopyOverlappingPixels(*w.surface, *next);
        }
        w.surface = next;
        InvalidateAllLocked(w, true);
    }
    PublishLocked(w);
    return sized;
}

bool ActivatingCommand(ShowCmd command) {
    // Only these commands activate the window. Every other command shows or changes it without
    // activation.
    switch (command) {
        case ShowCmd::ShowNormal:
        case ShowCmd::Show:
        case ShowCmd::Restore:
        case ShowCmd::ShowMaximized:
        case ShowCmd::ShowDefault:
            return true;
        default:
            return false;
    }
}

// ShowWindow on the owner thread.
bool ShowOnOwner(Hwnd hwnd, ShowCmd command) {
    // Runs on the window's thread and returns whether the window was visible before. State is
    // copied into locals under the lock, and the lock is released around each message send.
    bool wasVisible = false;
    bool minimized = false;
    bool child = false;
    bool noActivate = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        wasVisible = w->visible;
        minimized = w->minimized;
        child = w->IsChild();
        noActivate = (w->exStyle & WS_EX_NOACTIVATE) != 0;
        // Hide bumps the sequence even when the window is already hidden, so a show waiting on
        // WM_SHOWWINDOW is dropped. It also clears hiddenByOwner, so restoring the owner will not
        // bring the window back.
        if (command == ShowCmd::Hide) {
            ++w->showSequence;  // cancels a show being announced
            w->hiddenByOwner = false;
            if (!wasVisible) {
                return false;
            }
        }
    }
    switch (command) {
        case ShowCmd::Hide: {
            SendMessage(hwnd, WM_SHOWWINDOW, 0, 0);
            {
                std::lock_guard<std::mutex> lock(Wm().mutex);
                if (Window* w = FindLocked(hwnd)) {
                    w->visible = false;
                    ++w->showSequence;
                    PublishLocked(*w);
                }
            }
            ReleaseActivation(hwnd);
            NotifyWindowChanged(hwnd, WindowChange::Hidden);
            return true;
        }
        case ShowCmd::Minimize:
        case ShowCmd::ShowMinimized:
        case ShowCmd::ShowMinNoActive: {
            // Child windows cannot be minimised, and a window that is already minimised stays as
            // it is. Both cases only report the earlier visibility.
            if (child || minimized) {
                return wasVisible;
            }
            // Owned windows are hidden before the owner is marked minimised.
            HideOwnedForMinimize(hwnd);
            if (!wasVisible) {
                SendMessage(hwnd, WM_SHOWWINDOW, 1, 0);
            }
            {
                std::lock_guard<std::mutex> lock(Wm().mutex);
                if (Window* w = FindLocked(hwnd)) {
                    w->minimized = true;
                    // A minimised window counts as visible, so IsWindowVisible and the directory
                    // keep reporting it.
                    w->visible = true;
                    PublishLocked(*w);
                }
            }
            SendSize(hwnd, SIZE_MINIMIZED);
            ReleaseActivation(hwnd);
            NotifyWindowChanged(hwnd, WindowChange::Minimized);
            return wasVisible;
        }
        default:
            break;
    }
    // Any command other than Show and ShowNA restores a minimised window. For example, a minimised
    // window given ShowNormal is restored, while Show leaves it minimised.
    const bool restore = minimized && command != ShowCmd::Show && command != ShowCmd::ShowNA;
    if (restore) {
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            if (Window* w = FindLocked(hwnd)) {
                w->minimized = false;
                InvalidateAllLocked(*w, true);
                PublishLocked(*w);
            }
        }
        SendSize(hwnd, SIZE_RESTORED);
    }
    bool shownNow = false;
    if (!wasVisible) {
        uint64_t sequence = 0;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            if (Window* w = FindLocked(hwnd)) {
                sequence = ++w->showSequence;
            }
        }
        SendMessage(hwnd, WM_SHOWWINDOW, 1, 0);
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        // The window is shown only if no Hide bumped the sequence while WM_SHOWWINDOW was being
        // handled.
        if (w != nullptr && w->showSequence == sequence) {
            w->visible = true;
            InvalidateAllLocked(*w, true);
            PublishLocked(*w);
            shownNow = true;
        }
    }
    if (command == ShowCmd::ShowMaximized && !child) {
        bool sized = false;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            // The current rectangle is saved in restoreRect, then the window takes the full screen
            // {0,0,cx,cy}. SIZE_MAXIMIZED and Moved are reported only when the size actually
            // changed, but the maximized flag is set either way.
            if (Window* w = FindLocked(hwnd); w != nullptr && !w->maximized) {
                w->maximized = true;
                w->restoreRect = w->rect;
                const Size screen = GetScreenSize();
                sized = SetRectLocked(*w, Rect{0, 0, screen.cx, screen.cy});
            }
        }
        if (sized) {
            SendSize(hwnd, SIZE_MAXIMIZED);
            NotifyWindowChanged(hwnd, WindowChange::Moved);
        }
    } else if (restore || command == ShowCmd::ShowNormal || command == ShowCmd::Restore) {
        bool sized = false;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            // Only a maximised window goes back to restoreRect. A window that is not maximised
            // keeps its rectangle.
            if (Window* w = FindLocked(hwnd); w != nullptr && w->maximized) {
                w->maximized = false;
                sized = SetRectLocked(*w, w->restoreRect);
            }
        }
        if (sized) {
            SendSize(hwnd, SIZE_RESTORED);
            NotifyWindowChanged(hwnd, WindowChange::Moved);
        }
    }
    if (restore) {
        // Owned windows hidden by the minimise come back after the owner is restored and resized.
        ShowOwnedAfterRestore(hwnd);
    }
    // Only top-level windows take part. Activating commands activate unless WS_EX_NOACTIVATE is
    // set. Otherwise a window shown just now is only raised.
    if (!child && (shownNow || restore || wasVisible)) {
        if (ActivatingCommand(command) && !noActivate) {
            ActivateWindow(hwnd, true, true);
        } else if (shownNow) {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            if (Window* w = FindLocked(hwnd)) {
                BringToTopLocked(*w);
            }
        }
    }
    if (shownNow || restore) {
        NotifyWindowShown(hwnd);
    }
    return wasVisible;
}

bool SetPosOnOwner(Hwnd hwnd, const WindowPos& pos) {
    bool moved = false;
    bool sized = false;
    bool child = false;
    Rect rect;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        child = w->IsChild();
        rect = w->rect;
        if ((pos.flags & SWP_NOMOVE) == 0) {
            // Without SWP_NOMOVE the size is kept and the origin moves.
            rect = Rect{pos.x, pos.y, pos.x + rect.Width(), pos.y + rect.Height()};
        }
        if ((pos.flags & SWP_NOSIZE) == 0) {
            // Without SWP_NOSIZE the size is clamped to [0, kMaxBitmapSide]. For example,
            // {10,10,110,60} with x 20, y 30, cx 200, cy -5 becomes {20,30,220,30}, with both
            // moved and sized set.
            rect.right = rect.left + std::clamp(pos.cx, 0, kMaxBitmapSide);
            rect.bottom = rect.top + std::clamp(pos.cy, 0, kMaxBitmapSide);
        }
        moved = rect.left != w->rect.left || rect.top != w->rect.top;
        const Rect before = w->rect;
        sized = SetRectLocked(*w, rect);
        if ((pos.flags & SWP_FRAMECHANGED) != 0) {
            // New frame styles: the client area is laid out and drawn again.
            InvalidateFrameLocked(*w);
        }
        // Moving or resizing a maximised window drops its maximised state. Its restoreRect is left
        // unchanged.
        if ((moved || sized) && w->maximized) {
            w->maximized = false;
        }
        (void)before;
        if ((pos.flags & SWP_NOZORDER) == 0) {
            if (pos.insertAfter == HWND_TOPMOST) {
                w->exStyle |= WS_EX_TOPMOST;
                BringToTopLocked(*w);
            } else if (pos.insertAfter == HWND_NOTOPMOST) {
                w->exStyle &= ~WS_EX_TOPMOST;
                BringToTopLocked(*w);
            } else if (pos.insertAfter == HWND_TOP) {
                BringToTopLocked(*w);
            } else if (pos.insertAfter == HWND_BOTTOM) {
                // For a child, HWND_BOTTOM moves it to the end of its parent's children list. A
                // top-level window gets a fresh stamp from NextZStampLocked(true).
                if (child) {
                    if (Window* parent = FindLocked(w->parent)) {
                        std::erase(parent->children, hwnd);
                        parent->children.push_back(hwnd);
                    }
                } else {
                    w->zStamp = NextZStampLocked(true);
                }
            } else if (Window* after = FindLocked(pos.insertAfter)) {
                // Only siblings under the same parent are reordered. The window goes right after
                // `after`, or at the end if `after` is not in the list.
                if (child && after->IsChild() && after->parent == w->parent) {
                    if (Window* parent = FindLocked(w->parent)) {
                        std::erase(parent->children, hwnd);
                        auto it = std::find(parent->children.begin(), parent->children.end(),
                                            pos.insertAfter);
                        parent->children.insert(it == parent->children.end() ? it : it + 1, hwnd);
                    }
                } else if (!child && !after->IsChild()) {
                    // A top-level window takes the stamp one below `after`'s. A mix of child and
                    // top-level leaves the order unchanged.
                    w->zStamp = after->zStamp - 1;
                }
            }
            PublishLocked(*w);
        }
    }
    if (moved) {
        // Coordinates are cast to 16 bits, so -5 arrives as 65531.
        SendMessage(hwnd, WM_MOVE, 0,
                    MakeLParam(static_cast<uint16_t>(rect.left), static_cast<uint16_t>(rect.top)));
    }
    // SWP_FRAMECHANGED sends a size message even when the size is the same, so the new frame is
    // laid out.
    if (sized || (pos.flags & SWP_FRAMECHANGED) != 0) {
        SendSize(hwnd, SIZE_RESTORED);
    }
    if ((pos.flags & SWP_HIDEWINDOW) != 0) {
        // Returns right after hiding. Activation and the change notifications below are not
        // reached.
        ShowOnOwner(hwnd, ShowCmd::Hide);
        return true;
    }
    if ((pos.flags & SWP_SHOWWINDOW) != 0) {
        ShowOnOwner(hwnd, ShowCmd::ShowNA);
    }
    // Visible top-level windows are activated unless SWP_NOACTIVATE is given. MoveWindow always
    // passes that flag.
    if (!child && (pos.flags & SWP_NOACTIVATE) == 0 && IsWindowVisible(hwnd)) {
        ActivateWindow(hwnd, true, true);
    }
    if (moved || sized) {
        NotifyWindowChanged(hwnd, WindowChange::Moved);
        NotifyWindowUpdated(hwnd);
    }
    if ((pos.flags & SWP_NOZORDER) == 0) {
        NotifyWindowChanged(hwnd, WindowChange::Restacked);
    }
    return true;
}

}  // namespace

bool ShowWindow(Hwnd hwnd, ShowCmd command) {
    // Windows of other processes get a waiting remote command. Local windows run ShowOnOwner on
    // their own thread, so its state changes and messages happen there.
    if (!IsLocalWindow(hwnd)) {
        auto reply =
            RemoteCommand(hwnd, WindowCommand::Show, static_cast<uint64_t>(command), {}, true);
        return reply && reply->result != 0;
    }
    return RunOnWindowThread(hwnd, [hwnd, command]() -> LResult {
               return ShowOnOwner(hwnd, command) ? 1 : 0;
           }) != 0;
}

bool ShowWindowAsync(Hwnd hwnd, ShowCmd command) {
    // Returns only whether the command was sent or posted, not what the show did.
    if (!IsLocalWindow(hwnd)) {
        return RemoteCommand(hwnd, WindowCommand::Show, static_cast<uint64_t>(command), {}, false)
            .has_value();
    }
    return PostWork(hwnd, [hwnd, command] { ShowOnOwner(hwnd, command); });
}

bool IsWindowVisible(Hwnd hwnd) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            // A child counts as visible only if it and every ancestor up to its top-level window
            // are visible.
            for (Window* cur = w; cur != nullptr;
                 cur = cur->IsChild() ? FindLocked(cur->parent) : nullptr) {
                if (!cur->visible) {
                    return false;
                }
                if (!cur->IsChild()) {
                    break;
                }
            }
            return true;
        }
    }
    // Windows that are not local are answered from the directory entry's flags.
    auto e = RemoteEntry(hwnd);
    return e && (e->flags & kDirVisible) != 0;
}

bool IsIconic(Hwnd hwnd) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            return w->minimized;
        }
    }
    auto e = RemoteEntry(hwnd);
    return e && (e->flags & kDirMinimized) != 0;
}

bool IsZoomed(Hwnd hwnd) {
    // Only local windows are checked. Unknown handles report not maximised.
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    return w != nullptr && w->maximized;
}

bool EnableWindow(Hwnd hwnd, bool enable) {
    bool wasDisabled = false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return false;
        }
        wasDisabled = !w->enabled;
        changed = w->enabled != enable;
        w->enabled = enable;
        // Published even when unchanged. WM_ENABLE and the release of activation happen only on a
        // change, after the lock is released.
        PublishLocked(*w);
    }
    if (changed) {
        if (!enable) {
            ReleaseActivation(hwnd);
        }
        SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    }
    // Returns the previous disabled state, not whether the call succeeded.
    return wasDisabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            return w->enabled;
        }
    }
    auto e = RemoteEntry(hwnd);
    return e && (e->flags & kDirDisabled) == 0;
}

bool SetWindowPos(Hwnd hwnd, const WindowPos& pos) {
    if (!IsLocalWindow(hwnd)) {
        auto reply = RemoteCommand(hwnd, WindowCommand::SetPos, 0, EncodeWindowPos(pos), true);
        return reply && reply->result != 0;
    }
    return RunOnWindowThread(
               hwnd, [hwnd, pos]() -> LResult { return SetPosOnOwner(hwnd, pos) ? 1 : 0; }) != 0;
}

bool MoveWindow(Hwnd hwnd, const Rect& rect, bool repaint) {
    WindowPos pos;
    pos.x = rect.left;
    pos.y = rect.top;
    pos.cx = rect.Width();
    pos.cy = rect.Height();
    // Moves and sizes without changing the z-order or activating. SWP_NOREDRAW is added when no
    // repaint is wanted.
    pos.flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, pos);
}

bool BringWindowToTop(Hwnd hwnd) {
    if (!IsLocalWindow(hwnd)) {
        // Windows of other processes get their own command. Local windows go through SetWindowPos
        // without SWP_NOACTIVATE, so a visible top-level window is also activated.
        return RemoteCommand(hwnd, WindowCommand::BringToTop, 0, {}, true).has_value();
    }
    WindowPos pos;
    pos.insertAfter = HWND_TOP;
    pos.flags = SWP_NOMOVE | SWP_NOSIZE;
    return SetWindowPos(hwnd, pos);
}

}  // namespace plat::ui
