// The X11 display backend (see platform/ui/display_x11.h): a mirror of this
// process's visible top-level windows as X windows, kept in step with the
// window manager on every change it reports, and an event thread that turns
// the server's events into window-system input; files dragged from other
// programs arrive as dropped files.
//
// Locks: `mutex_` guards the mirror; each mirrored window's `present` lock
// guards its way to the server. Neither is held while the window-system
// lock is taken (its state is read first, in one copy), and the event
// thread never waits for a window's thread.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ui/display_x11.h"
#include "x11_connection.h"
#include "x11_keymap.h"
#include "x11_present.h"
#include "x11_window_state.h"

namespace plat::ui::x11 {

class Backend : public DisplayBackend {
public:
    explicit Backend(std::unique_ptr<Connection> connection);
    ~Backend() override;

    Size ScreenSize() override;
    void SetScreenSize(Size) override {}  // the server's screen is what it is
    void WindowChanged(Hwnd hwnd, WindowChange change) override;
    KeyboardPlace ForegroundChanged(Hwnd hwnd) override;
    KeyboardPlace KeyboardFocus() override;
    void CaptureChanged(Hwnd hwnd) override;
    bool HotKeyRegistered(uint32_t modifiers, VirtualKey key) override;
    void HotKeyUnregistered(uint32_t modifiers, VirtualKey key) override;
    bool MoveCursor(Point point) override;
    std::optional<Point> CursorPosition() override;
    void CursorVisibilityChanged(bool visible) override;
    std::optional<uint32_t> CharacterOfKey(VirtualKey key, uint32_t scanCode) override;
    BitmapPtr CaptureScreen() override;

private:
    // One top-level window on the server.
    struct XWindow {
        Hwnd hwnd;
        xcb_window_t id = 0;
        uint32_t threadId = 0;
        bool argb = false;
        bool overrideRedirect = false;
        bool managed() const { return !overrideRedirect; }
        bool acceptsFocus = true;
        bool mapped = false;    // we asked for it to be on the screen
        bool viewable = false;  // the server says it is
        bool iconic = false;    // minimised through the window manager
        Rect rect;
        std::string title;
        bool titleSet = false;
        bool topmost = false;
        uint8_t opacity = 255;
        Hwnd transientFor;
        int64_t zStamp = 0;
        uint16_t configureSequence = 0;  // of our last move or resize
        bool configurePending = false;
        // Its way to the server and whether the window is still there.
        std::mutex present;
        std::unique_ptr<Presenter> presenter;
        bool dead = false;
    };
    using XWindowPtr = std::shared_ptr<XWindow>;

    // Windows (backend.cpp).
    Point Origin() const;
    void Sync(Hwnd top, bool present);
    XWindowPtr CreateLocked(const TopLevelState& state, bool argb);
    void DestroyLocked(const XWindowPtr& w);
    void SetPropertiesLocked(XWindow& w, const TopLevelState& state);
    void SetSizeHintsLocked(XWindow& w, const TopLevelState& state);
    void SetNetStateLocked(XWindow& w, xcb_atom_t state, bool on);
    void Restack();
    void Present(const XWindowPtr& w);
    XWindowPtr Find(Hwnd hwnd);
    XWindowPtr FindId(xcb_window_t id);
    // The window that has the server's keyboard focus now (a round trip):
    // the focus last seen in an event can be stale on a busy machine.
    xcb_window_t ServerFocus();
    KeyboardPlace PlaceOf(xcb_window_t focus);
    void SendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data);
    // Sends a 32-bit client message about `window` to `destination`.
    void SendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                           const std::array<uint32_t, 5>& data, uint32_t eventMask);

    // Events (events.cpp).
    void EventLoop();
    void Handle(xcb_generic_event_t* event);
    void OnConfigure(const xcb_configure_notify_event_t& e);
    void OnMap(xcb_window_t id, bool mapped);
    void OnProperty(const xcb_property_notify_event_t& e);
    void OnClientMessage(const xcb_client_message_event_t& e);
    void OnFocus(xcb_window_t id, bool in, uint8_t detail, uint8_t mode);
    void OnScreenChange();
    void OnLost();
    void Wake();

    // Files dragged from other programs (drop.cpp), on the event thread.
    void OnXdnd(const xcb_client_message_event_t& e);
    void OnSelectionNotify(const xcb_selection_notify_event_t& e);
    void SendXdnd(xcb_window_t to, xcb_atom_t type, std::array<uint32_t, 5> data);
    void FinishDrop(bool accepted);

    // Input (input.cpp).
    void OnKey(const xcb_key_press_event_t& e, bool down);
    void OnButton(const xcb_button_press_event_t& e, bool down);
    void OnMotion(const xcb_motion_notify_event_t& e);
    void OnCrossing(xcb_window_t id, bool inside);
    void ApplyCursorLocked();
    bool GrabLocked(const HotKeyCombination& combination);
    void UngrabLocked(const HotKeyCombination& combination);
    void SyncHotKeys();
    void ReloadKeyboard();
    void SetFocusLocked(XWindow& w);

    std::unique_ptr<Connection> connection_;
    xcb_window_t wakeWindow_ = 0;
    // False once the backend is being destroyed; the event thread keeps its
    // own reference, since the last owner may be that very thread.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool> lost_{false};

    std::mutex mutex_;
    std::map<Hwnd, XWindowPtr> windows_;
    std::unordered_map<xcb_window_t, XWindowPtr> byId_;
    Rect area_;  // the primary output in root coordinates
    bool windowManager_ = false;
    bool compositor_ = false;
    xcb_window_t focus_ = 0;  // our window that has the X focus
    Hwnd pendingFocus_;       // to be focused once it is viewable
    Hwnd capture_;
    std::set<uint32_t> threads_;  // threads that had windows here

    // Input state (guarded by inputMutex_).
    std::mutex inputMutex_;
    Keyboard keyboard_;
    // What each key press typed, oldest first, until its message is
    // translated (presses may queue up before their messages are read).
    struct TypedKey {
        xcb_keycode_t keycode = 0;
        VirtualKey key = 0;
        uint32_t text = 0;
    };
    std::deque<TypedKey> typed_;
    std::map<HotKeyCombination, std::vector<xcb_keycode_t>> grabs_;
    bool cursorHidden_ = false;   // the show-cursor count is below zero
    bool cursorApplied_ = false;  // XFixes hides it now
    int pointerInside_ = 0;       // our windows the pointer is in

    // The drag in progress over one of our windows (event thread only).
    struct IncomingDrag {
        xcb_window_t source = 0;  // the dragging program's window
        xcb_window_t window = 0;  // ours, under the pointer
        bool uriList = false;     // the source offers text/uri-list
        Point point;              // last position, screen coordinates
        bool accepted = false;    // a window there takes files
        bool dropping = false;    // the list was asked for
    };
    IncomingDrag drag_;

    std::thread thread_;
};

// The XDND protocol version the backend speaks.
inline constexpr uint32_t kXdndVersion = 5;

}  // namespace plat::ui::x11
