// The X11 backend's input: keys through the keyboard layout, mouse buttons,
// moves and the wheel, hot keys as key grabs on the root window, the
// pointer (warp, position) and the show-cursor count.
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>

#include "input_internal.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "x11_backend.h"

namespace plat::ui::x11 {

namespace {

constexpr int kWheelDelta = 120;
// Presses whose messages are never translated are forgotten after this many.
constexpr size_t kTypedKeysKept = 64;

// Key state of the modifier keys as the event saw them.
void SyncModifiers(uint16_t state) {
    detail::SyncModifierKeys((state & XCB_MOD_MASK_SHIFT) != 0, (state & XCB_MOD_MASK_CONTROL) != 0,
                             (state & XCB_MOD_MASK_1) != 0, (state & XCB_MOD_MASK_4) != 0);
}

uint16_t ModifierMask(uint32_t modifiers) {
    uint16_t mask = 0;
    mask |= (modifiers & MOD_SHIFT) != 0 ? XCB_MOD_MASK_SHIFT : 0;
    mask |= (modifiers & MOD_CONTROL) != 0 ? XCB_MOD_MASK_CONTROL : 0;
    mask |= (modifiers & MOD_ALT) != 0 ? XCB_MOD_MASK_1 : 0;
    mask |= (modifiers & MOD_WIN) != 0 ? XCB_MOD_MASK_4 : 0;
    return mask;
}

// Caps Lock and Num Lock must not keep a hot key from firing.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

}  // namespace

// Looks up the key under inputMutex_ because keyboard_ and typed_ are shared with CharacterOfKey,
// the hot-key grabs and ReloadKeyboard; injection runs only after that lock is released.
void Backend::OnKey(const xcb_key_press_event_t& e, bool down) {
    VirtualKey key = 0;
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        key = keyboard_.KeyOf(e.detail, e.state);
        // Only presses are recorded, since releases type nothing; a key whose virtual-key code is
        // 0 is neither recorded nor injected.
        if (down && key != 0) {
            // What the key types is fixed now, with the modifiers of now.
            typed_.push_back(TypedKey{e.detail, key, keyboard_.TextOf(e.detail, e.state)});
            // The queue holds at most kTypedKeysKept presses: the 65th untranslated press drops
            // the oldest, so presses whose messages are never translated cannot grow typed_
            // without bound.
            if (typed_.size() > kTypedKeysKept) {
                typed_.pop_front();
            }
        }
    }
    if (key == 0) {
        return;
    }
    SyncModifiers(e.state);
    // The scan code is the X keycode less 8, and CharacterOfKey adds the 8 back to find the
    // recorded press; keycode 38 is passed on as 30.
    detail::InjectKey(key, down, e.detail - 8u);
}

// Finds the oldest pending press whose keycode and virtual key both match and returns the text
// recorded for it. That press and every press queued before it are removed: with A, B and C
// pending, a lookup for B returns B's text and leaves only C.
std::optional<uint32_t> Backend::CharacterOfKey(VirtualKey key, uint32_t scanCode) {
    const uint32_t keycode = scanCode + 8;
    std::lock_guard<std::mutex> lock(inputMutex_);
    // Messages are translated in the order the keys were pressed; presses
    // before this one were not translated and are dropped.
    auto it = std::find_if(typed_.begin(), typed_.end(),
                           [&](const TypedKey& t) { return t.keycode == keycode && t.key == key; });
    if (it == typed_.end()) {
        return std::nullopt;  // not a key of this display
    }
    const uint32_t text = it->text;
    typed_.erase(typed_.begin(), it + 1);
    return text;
}

// Coordinates are made relative to area_'s top-left, read under mutex_. Buttons 4 and 5 become
// posted wheel messages, 1 to 3 are injected as clicks, and any other button is dropped.
void Backend::OnButton(const xcb_button_press_event_t& e, bool down) {
    SyncModifiers(e.state);
    Point point;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        point = Point{e.root_x - area_.left, e.root_y - area_.top};
    }
    if (e.detail == 4 || e.detail == 5) {
        // Each wheel notch arrives as a press and a release, so using the press alone posts one
        // message per notch.
        if (!down) {
            return;
        }
        // The wheel goes to the capture, else to the window under the pointer.
        Hwnd target = GetCapture();
        if (!target) {
            target = WindowFromPoint(point);
        }
        if (!target) {
            return;
        }
        // The low word of wParam holds the MK_* flags of the mouse buttons, Shift and Control that
        // are down, read from GetKeyState, where a negative value means down.
        WParam keys = 0;
        keys |= GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0;
        keys |= GetKeyState(VK_RBUTTON) < 0 ? MK_RBUTTON : 0;
        keys |= GetKeyState(VK_MBUTTON) < 0 ? MK_MBUTTON : 0;
        keys |= GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
        keys |= GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0;
        // One notch gives plus or minus kWheelDelta (120), so 120 for button 4 and -120 for button
        // 5; the cast to uint16_t keeps the two's-complement bits in the high word.
        const int16_t delta = e.detail == 4 ? kWheelDelta : -kWheelDelta;
        PostMessage(target, WM_MOUSEWHEEL,
                    MakeWParam(static_cast<uint16_t>(keys), static_cast<uint16_t>(delta)),
                    MakeLParam(static_cast<uint16_t>(point.x), static_cast<uint16_t>(point.y)));
        return;
    }
    MouseInput input;
    input.action = down ? MouseAction::Down : MouseAction::Up;
    input.screen = point;
    switch (e.detail) {
        case 1:
            input.button = MouseButton::Left;
            break;
        case 2:
            input.button = MouseButton::Middle;
            break;
        case 3:
            input.button = MouseButton::Right;
            break;
        default:
            return;  // horizontal wheel, side buttons
    }
    detail::InjectMouse(input);
}

// Modifiers are synced before the move is injected, so the move carries the current Shift,
// Control, Alt and Windows-key state.
void Backend::OnMotion(const xcb_motion_notify_event_t& e) {
    SyncModifiers(e.state);
    MouseInput input;
    input.action = MouseAction::Move;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        input.screen = Point{e.root_x - area_.left, e.root_y - area_.top};
    }
    detail::InjectMouse(input);
}

// Counts pointer entries into windows that FindId knows; other ids are ignored. The count is
// clamped at 0: enter, leave, leave gives 0, not -1.
void Backend::OnCrossing(xcb_window_t id, bool inside) {
    if (!FindId(id)) {
        return;
    }
    std::lock_guard<std::mutex> lock(inputMutex_);
    pointerInside_ = std::max(0, pointerInside_ + (inside ? 1 : -1));
    ApplyCursorLocked();
}

// Once lost_ is set, nothing is recorded or sent.
void Backend::CursorVisibilityChanged(bool visible) {
    if (lost_) {
        return;
    }
    std::lock_guard<std::mutex> lock(inputMutex_);
    cursorHidden_ = !visible;
    ApplyCursorLocked();
}

// Both callers hold inputMutex_. A request is sent only when the wanted state differs from
// cursorApplied_, so repeated calls send nothing. Without XFixes nothing is ever sent, and
// cursorApplied_ stays false. Hidden with pointerInside_ at 0 means the pointer is shown.
void Backend::ApplyCursorLocked() {
    // The count hides the pointer over this program's windows only.
    const bool hide = cursorHidden_ && pointerInside_ > 0;
    if (hide == cursorApplied_ || !connection_->hasXfixes()) {
        return;
    }
    xcb_connection_t* c = connection_->get();
    if (hide) {
        xcb_xfixes_hide_cursor(c, connection_->root());
    } else {
        xcb_xfixes_show_cursor(c, connection_->root());
    }
    cursorApplied_ = hide;
    xcb_flush(c);
}

// Converts backend coordinates to root coordinates by adding Origin(), read under mutex_. Returns
// false only when lost_ is set.
bool Backend::MoveCursor(Point point) {
    if (lost_) {
        return false;
    }
    xcb_connection_t* c = connection_->get();
    Point o;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        o = Origin();
    }
    xcb_warp_pointer(c, XCB_NONE, connection_->root(), 0, 0, 0, 0,
                     static_cast<int16_t>(point.x + o.x), static_cast<int16_t>(point.y + o.y));
    xcb_flush(c);
    return true;
}

std::optional<Point> Backend::CursorPosition() {
    if (lost_) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_->get();
    // Blocks for the server's reply. xcb allocates the reply, and it is freed below on every path
    // that gets one.
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    std::optional<Point> point;
    // A pointer on another screen (same_screen 0) gives nullopt, the same as a failed query or a
    // lost connection.
    if (reply->same_screen != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        point = Point{reply->root_x - area_.left, reply->root_y - area_.top};
    }
    std::free(reply);
    return point;
}

// With the connection lost, it reports success without grabbing anything.
bool Backend::HotKeyRegistered(uint32_t modifiers, VirtualKey key) {
    if (lost_) {
        return true;
    }
    std::lock_guard<std::mutex> lock(inputMutex_);
    return GrabLocked(HotKeyCombination{modifiers, key});
}

void Backend::HotKeyUnregistered(uint32_t modifiers, VirtualKey key) {
    if (lost_) {
        return;
    }
    std::lock_guard<std::mutex> lock(inputMutex_);
    UngrabLocked(HotKeyCombination{modifiers, key});
    xcb_flush(connection_->get());
}

// For each keycode that gives the key, grabs the mask once per lock variant, so two keycodes make
// eight grabs. Checking happens only after every request is queued, so a single wait covers them
// all.
bool Backend::GrabLocked(const HotKeyCombination& combination) {
    xcb_connection_t* c = connection_->get();
    const std::vector<xcb_keycode_t> keycodes = keyboard_.KeycodesOf(combination.key);
    const uint16_t mask = ModifierMask(combination.modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t keycode : keycodes) {
        for (uint16_t lock : kLockVariants) {
            cookies.push_back(xcb_grab_key_checked(c, 1, connection_->root(), mask | lock, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    // One refused variant makes the whole combination count as not taken.
    bool taken = true;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            taken = false;  // another client holds the combination
            std::free(error);
        }
    }
    // The keycodes are stored even on failure, so UngrabLocked can release the variants that did
    // succeed; afterwards the combination is gone from grabs_. A key that no keycode gives sends
    // no request and returns true.
    grabs_[combination] = keycodes;
    if (!taken) {
        UngrabLocked(combination);
        xcb_flush(c);
    }
    return taken;
}

// Uses the keycodes saved at grab time rather than asking the keyboard again; after a layout
// change those are the keys actually grabbed. An unknown combination does nothing. It does not
// flush: every caller flushes.
void Backend::UngrabLocked(const HotKeyCombination& combination) {
    auto it = grabs_.find(combination);
    if (it == grabs_.end()) {
        return;
    }
    const uint16_t mask = ModifierMask(combination.modifiers);
    for (xcb_keycode_t keycode : it->second) {
        for (uint16_t lock : kLockVariants) {
            xcb_ungrab_key(connection_->get(), keycode, connection_->root(), mask | lock);
        }
    }
    grabs_.erase(it);
}

// Releases grabs whose combinations LocalHotKeys no longer lists. The list is fetched before
// inputMutex_ is taken.
void Backend::SyncHotKeys() {
    const std::vector<HotKeyCombination> held = LocalHotKeys();
    std::lock_guard<std::mutex> lock(inputMutex_);
    std::vector<HotKeyCombination> gone;
    for (const auto& grab : grabs_) {
        // A named reference: clang 14 cannot capture a structured binding.
        const HotKeyCombination& combination = grab.first;
        // Two combinations match when neither orders before the other under operator<.
        const bool kept = std::any_of(held.begin(), held.end(), [&](const HotKeyCombination& h) {
            return !(h < combination) && !(combination < h);
        });
        if (!kept) {
            gone.push_back(combination);
        }
    }
    // Released in a second pass because UngrabLocked erases from grabs_, which is being iterated
    // above.
    for (const HotKeyCombination& combination : gone) {
        UngrabLocked(combination);
    }
    xcb_flush(connection_->get());
}

// If Load fails, the previous keymap stays, and the regrab below uses it.
void Backend::ReloadKeyboard() {
    std::lock_guard<std::mutex> lock(inputMutex_);
    keyboard_.Load(connection_->get());
    // The same combinations may sit on other keys now.
    std::vector<HotKeyCombination> held;
    // The combinations are copied out first because UngrabLocked and GrabLocked change grabs_. A
    // combination whose regrab is refused ends up absent from grabs_.
    for (const auto& [combination, keycodes] : grabs_) {
        held.push_back(combination);
    }
    for (const HotKeyCombination& combination : held) {
        UngrabLocked(combination);
        GrabLocked(combination);
    }
    xcb_flush(connection_->get());
}

}  // namespace plat::ui::x11
