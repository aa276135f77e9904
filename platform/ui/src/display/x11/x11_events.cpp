// The X11 backend's event thread: exposure, geometry and state changes from
// the window manager, WM_DELETE_WINDOW, focus, screen changes, and the end
// of the connection.
#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include "x11_xkb.h"

#include <cstdio>
#include <cstdlib>

#include "front.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"
#include "x11_backend.h"

namespace plat::ui::x11 {

namespace {

constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;

}  // namespace

void Backend::Wake() {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = wakeWindow_;
    e.type = connection_->atoms().wake;
    // No event mask: the event goes to the window's creator, this connection.
    xcb_send_event(connection_->get(), 0, wakeWindow_, 0, reinterpret_cast<const char*>(&e));
    xcb_flush(connection_->get());
}

void Backend::EventLoop() {
    const std::shared_ptr<std::atomic<bool>> alive = alive_;
    xcb_connection_t* c = connection_->get();
    while (*alive) {
        // Waits also for events that another thread's reply read in.
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (event == nullptr) {
            if (*alive) {
                OnLost();
            }
            return;
        }
        // A handler's last step may drop the last reference to the backend.
        Handle(event);
        std::free(event);
    }
}

void Backend::Handle(xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7F;
    switch (type) {
        case 0:
            return;  // an error of a request without answer: a window that went meanwhile
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (e->count == 0) {
                if (XWindowPtr w = FindId(e->window)) {
                    Present(w);  // from the stored image, no paint
                }
            }
            return;
        }
        case XCB_CONFIGURE_NOTIFY:
            OnConfigure(*reinterpret_cast<xcb_configure_notify_event_t*>(event));
            return;
        case XCB_MAP_NOTIFY:
            OnMap(reinterpret_cast<xcb_map_notify_event_t*>(event)->window, true);
            return;
        case XCB_UNMAP_NOTIFY:
            OnMap(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window, false);
            return;
        case XCB_PROPERTY_NOTIFY:
            OnProperty(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            return;
        case XCB_CLIENT_MESSAGE:
            OnClientMessage(*reinterpret_cast<xcb_client_message_event_t*>(event));
            return;
        case XCB_SELECTION_NOTIFY:
            OnSelectionNotify(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
            return;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto* e = reinterpret_cast<xcb_focus_in_event_t*>(event);
            OnFocus(e->event, type == XCB_FOCUS_IN, e->detail, e->mode);
            return;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            OnKey(*reinterpret_cast<xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
            return;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            OnButton(*reinterpret_cast<xcb_button_press_event_t*>(event), type == XCB_BUTTON_PRESS);
            return;
        case XCB_MOTION_NOTIFY:
            OnMotion(*reinterpret_cast<xcb_motion_notify_event_t*>(event));
            return;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(event);
            if (e->detail != XCB_NOTIFY_DETAIL_INFERIOR) {
                OnCrossing(e->event, type == XCB_ENTER_NOTIFY);
            }
            return;
        }
        case XCB_MAPPING_NOTIFY:
            ReloadKeyboard();
            return;
        default:
            break;
    }
    if (connection_->hasXkb() && type == connection_->xkbFirstEvent()) {
        // XKB events share one number; the second byte tells them apart.
        const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            ReloadKeyboard();
        }
    } else if (connection_->hasRandr() &&
               type == connection_->randrFirstEvent() + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        OnScreenChange();
    } else if (connection_->hasXfixes() &&
               type == connection_->xfixesFirstEvent() + XCB_XFIXES_SELECTION_NOTIFY) {
        // A compositor came or went: layered windows change their visual
        // and shape.
        std::vector<Hwnd> shown;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            compositor_ = connection_->CompositorRuns();
            for (auto& [hwnd, w] : windows_) {
                shown.push_back(hwnd);
            }
        }
        for (Hwnd hwnd : shown) {
            Sync(hwnd, true);
        }
        Restack();
    }
}

void Backend::OnConfigure(const xcb_configure_notify_event_t& e) {
    XWindowPtr w = FindId(e.window);
    if (!w || !w->managed()) {
        return;  // nobody but us moves an unmanaged window
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (w->configurePending) {
            // Sent before the server had our last move: already out of date.
            if (static_cast<int16_t>(e.sequence - w->configureSequence) < 0) {
                return;
            }
            w->configurePending = false;
        }
    }
    xcb_connection_t* c = connection_->get();
    int x = e.x;
    int y = e.y;
    if ((e.response_type & 0x80) == 0) {
        // A real event is relative to the window manager's frame.
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, e.window, connection_->root(), 0, 0), nullptr);
        if (reply == nullptr) {
            return;
        }
        x = reply->dst_x;
        y = reply->dst_y;
        std::free(reply);
    }
    Rect rect;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Point o = Origin();
        rect = Rect{x - o.x, y - o.y, x - o.x + e.width, y - o.y + e.height};
        w->rect = rect;
    }
    const std::optional<TopLevelState> state = ReadTopLevel(w->hwnd);
    if (!state || state->rect == rect) {
        return;
    }
    // The user moved or sized it: the window system follows on its thread.
    const Hwnd hwnd = w->hwnd;
    detail::PostWork(hwnd, [hwnd, rect] {
        WindowPos pos;
        pos.x = rect.left;
        pos.y = rect.top;
        pos.cx = rect.Width();
        pos.cy = rect.Height();
        pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        SetWindowPos(hwnd, pos);
    });
}

void Backend::OnMap(xcb_window_t id, bool mapped) {
    XWindowPtr w = FindId(id);
    if (!w) {
        return;
    }
    bool focus = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        w->viewable = mapped;
        if (mapped && pendingFocus_ == w->hwnd) {
            pendingFocus_ = kNoWindow;
            focus = true;
        }
        xcb_flush(connection_->get());
    }
    // Brought to the front before the server showed it: the keyboard comes
    // now, unless another window was asked meanwhile.
    if (focus) {
        detail::MoveFront(w->hwnd, w->hwnd);
    }
}

void Backend::OnProperty(const xcb_property_notify_event_t& e) {
    const Atoms& a = connection_->atoms();
    xcb_connection_t* c = connection_->get();
    if (e.window == connection_->root()) {
        if (e.atom == a.netSupportingWmCheck) {
            const bool runs = connection_->WindowManagerRuns();
            std::lock_guard<std::mutex> lock(mutex_);
            windowManager_ = runs;
        }
        return;
    }
    if (e.atom != a.wmState) {
        return;
    }
    XWindowPtr w = FindId(e.window);
    if (!w) {
        return;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, e.window, a.wmState, a.wmState, 0, 2), nullptr);
    if (reply == nullptr) {
        return;
    }
    uint32_t value = 0;
    if (xcb_get_property_value_length(reply) >= 4) {
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    const std::optional<TopLevelState> state = ReadTopLevel(w->hwnd);
    if (!state) {
        return;
    }
    // The user minimised or restored it through the window manager.
    if (value == kIconicState && !state->minimized && state->visible) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            w->iconic = true;
        }
        ShowWindowAsync(w->hwnd, SW_MINIMIZE);
    } else if (value == kNormalState && state->minimized) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            w->iconic = false;
        }
        ShowWindowAsync(w->hwnd, SW_RESTORE);
    }
}

void Backend::OnClientMessage(const xcb_client_message_event_t& e) {
    const Atoms& a = connection_->atoms();
    if (e.type == a.xdndEnter || e.type == a.xdndPosition || e.type == a.xdndLeave ||
        e.type == a.xdndDrop) {
        OnXdnd(e);
        return;
    }
    if (e.type != a.wmProtocols || e.data.data32[0] != a.wmDeleteWindow) {
        return;
    }
    if (XWindowPtr w = FindId(e.window)) {
        // As the close box: the procedure hears WM_CLOSE on its thread.
        SendNotifyMessage(w->hwnd, WM_CLOSE, 0, 0);
    }
}

void Backend::OnFocus(xcb_window_t id, bool in, uint8_t detail, uint8_t mode) {
    // Keyboard grabs (a window manager's switcher) and pointer-driven focus
    // do not move the foreground.
    if (mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB ||
        detail == XCB_NOTIFY_DETAIL_INFERIOR || detail == XCB_NOTIFY_DETAIL_POINTER ||
        detail == XCB_NOTIFY_DETAIL_POINTER_ROOT || detail == XCB_NOTIFY_DETAIL_NONE) {
        return;
    }
    XWindowPtr w = FindId(id);
    if (!w) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (in) {
            focus_ = id;
        } else if (focus_ == id) {
            focus_ = 0;
        }
    }
    // The event may be read late, after other changes of the front, of this
    // process or another: it is no command. Where the keyboard is now, asked
    // of the server while no change of the front is being made, tells
    // whether it moved from outside (a window manager, a click, another
    // program) since the latest change; only then does the foreground
    // follow.
    {
        detail::FrontLock hold;
        detail::FollowKeyboardLocked(KeyboardFocus());
    }
    // This process's activation follows the foreground, on the window's
    // thread, whenever that runs (a window that the front's change activated
    // already is left as it is).
    const Hwnd hwnd = w->hwnd;
    if (in) {
        detail::PostWork(hwnd, [hwnd] {
            if (GetActiveWindow() != hwnd) {
                detail::ActivateWindow(hwnd, true, true, true);
            }
        });
    } else {
        detail::PostWork(hwnd, [hwnd] {
            if (GetForegroundWindow() != hwnd) {
                detail::ReleaseActivation(hwnd, false);
            }
        });
    }
}

void Backend::OnScreenChange() {
    const Rect area = connection_->PrimaryArea();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (area == area_) {
            return;
        }
        area_ = area;
    }
    SetScreenSize(Size{area.Width(), area.Height()});
}

void Backend::OnLost() {
    lost_ = true;
    std::set<uint32_t> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads = threads_;
    }
    std::fprintf(stderr,
                 "vxt-ui: the X display went away (connection error %d); the windows go on "
                 "headless and the message loops that showed them end\n",
                 xcb_connection_has_error(connection_->get()));
    std::fflush(stderr);
    for (uint32_t thread : threads) {
        PostThreadMessage(thread, WM_QUIT, 1, 0);
    }
}

}  // namespace plat::ui::x11
