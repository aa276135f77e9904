// Key state, key and mouse injection, hot keys and the cursor.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

#include "automation/ipc.h"
#include "directory.h"
#include "input_internal.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

// A second press within 500 ms and within 4 pixels of the first, on each axis, counts as a double
// click.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// Each byte of keyState holds 0x80 while the key is down and bit 1 as its toggle. It is indexed by
// the key's low byte.
bool DownLocked(VirtualKey key) {
    return (Wm().keyState[key & 0xFF] & 0x80) != 0;
}

// Presses of these keys are never matched against hot keys.
bool IsModifier(VirtualKey key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
            return true;
        default:
            return false;
    }
}

// The toggle flips only when an up key goes down, so a repeated press of a key already down does
// not flip it. For example, Caps Lock pressed and released twice toggles 1 then 0. All bits other
// than 0x80 and 1 are cleared.
void SetKeyLocked(VirtualKey key, bool down) {
    uint8_t& state = Wm().keyState[key & 0xFF];
    if (down && (state & 0x80) == 0) {
        state ^= 1;  // toggled by each press
    }
    state = static_cast<uint8_t>((state & 1) | (down ? 0x80 : 0));
}

// Keeps the generic modifier keys in step with their left and right keys.
void UpdateKeyStateLocked(VirtualKey key, bool down) {
    struct Pair {
        VirtualKey generic, left, right;
    };
    static const Pair pairs[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                 {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                 {VK_MENU, VK_LMENU, VK_RMENU}};
    for (const Pair& p : pairs) {
        // A generic press or release moves the left key and releases the right. For example,
        // VK_SHIFT down sets VK_LSHIFT down, VK_RSHIFT up and VK_SHIFT down. In every paired case
        // the generic key ends up down while either side is down. Keys outside the three pairs,
        // including both Win keys, are set on their own.
        if (key == p.generic) {
            SetKeyLocked(p.left, down);
            SetKeyLocked(p.right, false);
        } else if (key == p.left || key == p.right) {
            SetKeyLocked(key, down);
        } else {
            continue;
        }
        SetKeyLocked(p.generic, DownLocked(p.left) || DownLocked(p.right));
        return;
    }
    SetKeyLocked(key, down);
}

// Alt, Control and Shift come from the generic keys; MOD_WIN is set if either Win key is down.
uint32_t ModifiersLocked() {
    uint32_t m = 0;
    if (DownLocked(VK_MENU)) {
        m |= MOD_ALT;
    }
    if (DownLocked(VK_CONTROL)) {
        m |= MOD_CONTROL;
    }
    if (DownLocked(VK_SHIFT)) {
        m |= MOD_SHIFT;
    }
    if (DownLocked(VK_LWIN) || DownLocked(VK_RWIN)) {
        m |= MOD_WIN;
    }
    return m;
}

// Where key input of this process goes: the focus of the foreground
// window's thread, else that window; without a local foreground window the
// last active one.
Hwnd KeyTargetLocked(Hwnd foreground) {
    // A focus or active handle that no longer names a window is skipped.
    Window* root = FindLocked(foreground);
    if (root == nullptr) {
        root = FindLocked(Wm().lastActive);
    }
    if (root == nullptr) {
        return kNoWindow;
    }
    QueuePtr q = QueueOfThreadLocked(root->threadId);
    if (q && q->focus && FindLocked(q->focus) != nullptr) {
        return q->focus;
    }
    if (q && q->active && FindLocked(q->active) != nullptr) {
        return q->active;
    }
    return root->handle;
}

// Key messages carry the generic modifier key, as the keyboard delivers them.
VirtualKey MessageKeyOf(VirtualKey key) {
    switch (key) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return key;
    }
}

// Steady-clock milliseconds truncated to 32 bits. The click interval is taken by unsigned
// subtraction, so a wrap between two clicks still gives the small true difference.
uint32_t RealMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Takes a hot key out of this process's and the user's tables.
std::optional<HotKey> RemoveHotKey(Hwnd hwnd, int id) {
    // Both tables are updated under the window-manager lock.
    std::lock_guard<std::mutex> lock(Wm().mutex);
    auto& keys = Wm().hotKeys;
    auto it = std::find_if(keys.begin(), keys.end(),
                           [&](const HotKey& k) { return k.hwnd == hwnd && k.id == id; });
    if (it == keys.end()) {
        return std::nullopt;
    }
    const HotKey removed = *it;
    keys.erase(it);
    if (Directory* dir = Directory::Get()) {
        dir->RemoveHotKey(hwnd, id);
    }
    return removed;
}

}  // namespace

namespace detail {

// Uses the calling thread's key states. For letters, Control without Alt gives a control code
// (Ctrl+C gives 3). Shift and Caps Lock cancel each other, so Shift with Caps Lock gives
// lowercase. Digits ignore Shift, and unlisted keys give 0.
uint32_t CharacterOfKey(VirtualKey key) {
    // As the key message being translated left the keys.
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const KeyStates& keys = ThreadKeyStatesLocked();
    const auto down = [&](VirtualKey k) { return (keys[k & 0xFF] & 0x80) != 0; };
    const bool shift = down(VK_SHIFT);
    const bool caps = (keys[VK_CAPITAL] & 1) != 0;
    const bool control = down(VK_CONTROL) && !down(VK_MENU);
    if (key >= 'A' && key <= 'Z') {
        if (control) {
            return key - 'A' + 1;
        }
        return (shift != caps) ? key : key + ('a' - 'A');
    }
    if (key >= '0' && key <= '9') {
        return key;
    }
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
        return '0' + (key - VK_NUMPAD0);
    }
    switch (key) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_ESCAPE:
            return 27;
        case VK_BACK:
            return 8;
        case VK_TAB:
            return '\t';
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
            return '-';
        case VK_OEM_PLUS:
            return shift ? '+' : '=';
        case VK_ADD:
            return '+';
        case VK_OEM_COMMA:
            return ',';
        case VK_OEM_PERIOD:
        case VK_DECIMAL:
            return '.';
        case VK_MULTIPLY:
            return '*';
        case VK_DIVIDE:
            return '/';
        default:
            return 0;
    }
}

// Only mismatches change the table. A missing modifier is pressed on its left key. A modifier that
// should be up has both sides released, which also brings the generic key up for Shift, Control
// and Alt.
void SyncModifierKeys(bool shift, bool control, bool alt, bool win) {
    struct Modifier {
        bool down;
        VirtualKey generic, left, right;
    };
    const Modifier modifiers[] = {{shift, VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                  {control, VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                  {alt, VK_MENU, VK_LMENU, VK_RMENU},
                                  {win, VK_LWIN, VK_LWIN, VK_RWIN}};
    std::lock_guard<std::mutex> lock(Wm().mutex);
    for (const Modifier& m : modifiers) {
        const bool isDown = DownLocked(m.left) || DownLocked(m.right);
        if (m.down && !isDown) {
            UpdateKeyStateLocked(m.left, true);
        } else if (!m.down && isDown) {
            UpdateKeyStateLocked(m.left, false);
            UpdateKeyStateLocked(m.right, false);
        }
    }
}

bool InjectKey(VirtualKey key, bool down, uint32_t scanCode) {
    Directory* dir = Directory::Get();
    const Hwnd foreground = dir != nullptr ? dir->Foreground() : kNoWindow;
    Hwnd target;
    MessageId message = 0;
    LParam lParam = 0;
    std::optional<HotKey> hot;
    std::shared_ptr<const KeyStates> keys;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        // Read before the update, for the previous-state bit of lParam.
        const bool wasDown = DownLocked(key);
        UpdateKeyStateLocked(key, down);
        // The message carries a copy of the table as it is after this key, so its reader sees the
        // state of that moment.
        keys = std::make_shared<const KeyStates>(Wm().keyState);
        // This process's table is searched first, then the shared directory. Directory entries
        // with this process's pid and start time are skipped, since the local table already covers
        // them.
        if (down && !IsModifier(key)) {
            const uint32_t mods = ModifiersLocked();
            for (const HotKey& k : Wm().hotKeys) {
                if (k.modifiers == mods && k.key == key) {
                    hot = k;
                    break;
                }
            }
            if (!hot && dir != nullptr) {
                if (auto entry = dir->FindHotKey(mods, key);
                    entry &&
                    !(entry->pid == dir->pid() && entry->processStart == dir->processStart())) {
                    HotKey k;
                    k.hwnd = entry->hwnd;
                    k.threadId = entry->threadId;
                    k.id = entry->id;
                    k.modifiers = mods;
                    k.key = key;
                    hot = k;
                }
            }
        }
        if (!hot) {
            const bool alt = DownLocked(VK_MENU);
            const bool control = DownLocked(VK_CONTROL);
            // Alt held without Control, an Alt key itself, or F10 gives the WM_SYS* messages.
            const bool sys = (alt && !control) || key == VK_MENU || key == VK_LMENU ||
                             key == VK_RMENU || key == VK_F10;
            message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            const bool extended = key == VK_RMENU || key == VK_RCONTROL ||
                                  (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT ||
                                  key == VK_DELETE;
            // Bits 0 to 15 hold the repeat count 1, bits 16 to 23 the scan code (or the key's low
            // byte when it is 0), bit 24 the extended flag, 29 Alt, 30 the previous state and 31 a
            // release. For example, releasing 'A' with no scan code gives 1 | 0x41 << 16 | 1 << 30
            // | 1 << 31.
            uint64_t bits = 1;  // repeat count
            bits |= static_cast<uint64_t>(scanCode != 0 ? scanCode & 0xFF : key & 0xFF) << 16;
            if (extended) {
                bits |= 1u << 24;
            }
            if (alt) {
                bits |= 1u << 29;
            }
            // Set for every release, and for a press of a key that was already down.
            if (down ? wasDown : true) {
                bits |= 1u << 30;
            }
            if (!down) {
                bits |= 1u << 31;
            }
            lParam = static_cast<LParam>(bits);
            // The directory's foreground is used only if it is a window of this process; otherwise
            // the local one is used.
            Hwnd fg = FindLocked(foreground) != nullptr ? foreground : Wm().foreground;
            target = KeyTargetLocked(fg);
        }
    }
    if (hot) {
        const LParam value =
            MakeLParam(static_cast<uint16_t>(hot->modifiers), static_cast<uint16_t>(hot->key));
        // A hot key registered without a window is posted to its registering thread's queue.
        if (!hot->hwnd) {
            return PostThreadMessage(hot->threadId, WM_HOTKEY, static_cast<WParam>(hot->id), value);
        }
        return PostMessage(hot->hwnd, WM_HOTKEY, static_cast<WParam>(hot->id), value);
    }
    // The key state changed all the same: a release whose window has gone
    // (its own press closed it) is delivered as far as it can be.
    if (!target) {
        return !down;
    }
    // A release counts as delivered even if the post fails.
    return PostInputMessage(target, message, MessageKeyOf(key), lParam, std::move(keys)) || !down;
}

namespace {

// Right and bottom are exclusive, so clip {0, 0, 100, 50} moves (150, -5) to (99, 0). std::max
// keeps an empty clip from giving std::clamp an inverted range.
Point ClampToClipLocked(Point p) {
    if (const std::optional<Rect>& clip = Wm().cursorClip) {
        p.x = std::clamp(p.x, clip->left, std::max(clip->left, clip->right - 1));
        p.y = std::clamp(p.y, clip->top, std::max(clip->top, clip->bottom - 1));
    }
    return p;
}

// A send that gives up on a thread that reads no messages.
LResult SendBounded(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    // Waits at most one second and returns 0 if the send fails or times out.
    SendTimeoutOptions options;
    options.flags = SMTO_ABORTIFHUNG;
    options.timeoutMs = 1000;
    LResult answer = 0;
    SendMessageTimeout(hwnd, message, wParam, lParam, options, &answer);
    return answer;
}

// Each coordinate keeps only its low 16 bits, so -1 is packed as 0xFFFF.
LParam PackPoint(Point p) {
    return MakeLParam(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}

// A button press on a child window tells its ancestors (WM_PARENTNOTIFY)
// up to the first that has WS_EX_NOPARENTNOTIFY itself, or the top level.
void NotifyParentsOfPress(Hwnd child, MessageId message, Point screen) {
    // The flag is tested on cur itself, so a child that has WS_EX_NOPARENTNOTIFY notifies no one.
    // Each parent gets the point in its own client coordinates.
    for (Hwnd cur = child; cur;) {
        const auto style = static_cast<uint32_t>(GetWindowLongPtr(cur, GWL_STYLE));
        const auto exStyle = static_cast<uint32_t>(GetWindowLongPtr(cur, GWL_EXSTYLE));
        if ((style & WS_CHILD) == 0 || (exStyle & WS_EX_NOPARENTNOTIFY) != 0) {
            return;
        }
        const Hwnd parent = GetAncestor(cur, GA_PARENT);
        if (!parent) {
            return;
        }
        Point at = screen;
        ScreenToClient(parent, &at);
        SendBounded(parent, WM_PARENTNOTIFY, MakeWParam(static_cast<uint16_t>(message), 0),
                    PackPoint(at));
        cur = parent;
    }
}

WParam MouseKeyFlagsLocked() {
    WParam flags = 0;
    flags |= DownLocked(VK_LBUTTON) ? MK_LBUTTON : 0;
    flags |= DownLocked(VK_RBUTTON) ? MK_RBUTTON : 0;
    flags |= DownLocked(VK_MBUTTON) ? MK_MBUTTON : 0;
    flags |= DownLocked(VK_SHIFT) ? MK_SHIFT : 0;
    flags |= DownLocked(VK_CONTROL) ? MK_CONTROL : 0;
    return flags;
}

// The wheel goes to the keyboard target, not the window under the pointer. The delta is in the
// high word of wParam, and lParam holds screen coordinates.
bool InjectWheel(Point screen, int delta) {
    Directory* dir = Directory::Get();
    const Hwnd foreground = dir != nullptr ? dir->Foreground() : kNoWindow;
    Hwnd target;
    WParam flags = 0;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Hwnd fg = FindLocked(foreground) != nullptr ? foreground : Wm().foreground;
        target = KeyTargetLocked(fg);
        flags = MouseKeyFlagsLocked();
    }
    if (!target) {
        return false;
    }
    return PostMessage(target, WM_MOUSEWHEEL,
                       MakeWParam(static_cast<uint16_t>(flags), static_cast<uint16_t>(delta)),
                       PackPoint(screen));
}

}  // namespace

// The position is clamped and recorded first. A Click becomes a Down and an Up, and a DoubleClick
// two Clicks, so the second Down is turned into a double-click message by the click tracking
// below. Every part runs even if an earlier one fails, and the result is true only if all succeed.
bool InjectMouse(const MouseInput& original) {
    MouseInput input = original;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        input.screen = ClampToClipLocked(input.screen);
        Wm().cursor = input.screen;
    }
    if (input.action == MouseAction::Click) {
        MouseInput m = input;
        m.action = MouseAction::Down;
        bool ok = InjectMouse(m);
        m.action = MouseAction::Up;
        return InjectMouse(m) && ok;
    }
    if (input.action == MouseAction::DoubleClick) {
        MouseInput m = input;
        m.action = MouseAction::Click;
        bool ok = InjectMouse(m);
        return InjectMouse(m) && ok;
    }
    if (input.action == MouseAction::Wheel) {
        return InjectWheel(input.screen, input.wheelDelta);
    }
    const Hwnd capture = GetCapture();
    bool tracking = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        tracking = static_cast<bool>(Wm().leaveTracked);
    }
    LResult hit = HTCLIENT;
    Hwnd under;
    // With capture, the window under the pointer is looked up only when leave tracking needs it.
    if (!capture || tracking) {
        under = MouseTargetAt(input.screen, &hit);
    }
    if (tracking) {
        Hwnd left;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            // Leaving ends the tracking: the pointer has moved to another window or off its client
            // area, and the window is told once.
            if (Wm().leaveTracked && (Wm().leaveTracked != under || hit != HTCLIENT)) {
                left = std::exchange(Wm().leaveTracked, kNoWindow);
            }
        }
        if (left) {
            PostMessage(left, WM_MOUSELEAVE, 0, 0);
        }
    }
    const Hwnd target = capture ? capture : under;
    if (!target) {
        return false;
    }
    const bool nonClient = !capture && hit != HTCLIENT;
    Point client = input.screen;
    ScreenToClient(target, &client);
    const VirtualKey buttonKey = input.button == MouseButton::Left    ? VK_LBUTTON
                                 : input.button == MouseButton::Right ? VK_RBUTTON
                                                                      : VK_MBUTTON;
    MessageId message = WM_MOUSEMOVE;
    bool activate = false;
    WParam flags = 0;
    std::shared_ptr<const KeyStates> keys;  // a press or release carries it
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        WindowManager& wm = Wm();
        // Only a press or release changes the button state, and only then is a snapshot taken.
        if (input.action == MouseAction::Down || input.action == MouseAction::Up) {
            SetKeyLocked(buttonKey, input.action == MouseAction::Down);
            keys = std::make_shared<const KeyStates>(wm.keyState);
        }
        flags = MouseKeyFlagsLocked();
        const MessageId downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        const MessageId ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        const MessageId doubles[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        const int b = static_cast<int>(input.button);
        if (input.action == MouseAction::Down) {
            message = downs[b];
            Window* w = FindLocked(target);
            const uint32_t now = RealMilliseconds();
            const bool dblClass = w != nullptr && w->cls && (w->cls->style & CS_DBLCLKS) != 0;
            // For example, with a first press at (100, 100) at time 0 and a second at (103, 98) at
            // 300 ms on the same window, the second becomes WM_LBUTTONDBLCLK. The record is then
            // cleared, so a third press starts over.
            if (dblClass && wm.lastClickWindow == target && wm.lastClickMessage == downs[b] &&
                now - wm.lastClickTime <= kDoubleClickMs &&
                std::abs(wm.lastClickPoint.x - input.screen.x) <= kDoubleClickDistance &&
                std::abs(wm.lastClickPoint.y - input.screen.y) <= kDoubleClickDistance) {
                message = doubles[b];
                wm.lastClickWindow = kNoWindow;
            } else {
                wm.lastClickWindow = target;
                wm.lastClickMessage = downs[b];
                wm.lastClickTime = now;
                wm.lastClickPoint = input.screen;
            }
            if (w != nullptr) {
                Window* root = RootLocked(w);
                QueuePtr q = root ? QueueOfThreadLocked(root->threadId) : nullptr;
                // Activation is posted after the lock is released. It happens only when the root
                // is not its queue's active window and lacks WS_EX_NOACTIVATE.
                activate = root != nullptr && q && q->active != root->handle &&
                           (root->exStyle & WS_EX_NOACTIVATE) == 0;
            }
        } else if (input.action == MouseAction::Up) {
            message = ups[b];
        }
    }
    if (!capture) {
        // lParam holds the hit-test code in its low word and the mouse message in its high word.
        SendBounded(target, WM_SETCURSOR, HwndToWParam(target),
                    MakeLParam(static_cast<uint16_t>(hit), static_cast<uint16_t>(message)));
    }
    if (activate) {
        const Hwnd root = GetAncestor(target, GA_ROOT);
        PostWork(root, [root] { ActivateWindow(root, true, true); });
    }
    if (nonClient) {
        // Offsetting by WM_NCMOUSEMOVE - WM_MOUSEMOVE maps, for example, WM_LBUTTONDOWN to
        // WM_NCLBUTTONDOWN. wParam holds the hit code, and the point stays in screen coordinates.
        return PostInputMessage(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE,
                                static_cast<WParam>(hit), PackPoint(input.screen), keys);
    }
    if (input.action == MouseAction::Down && message != WM_MOUSEMOVE) {
        // Ancestors are told synchronously before the press itself is posted.
        NotifyParentsOfPress(target, message, input.screen);
    }
    return PostInputMessage(target, message, flags, PackPoint(client), keys);
}

}  // namespace detail

// ---------------------------------------------------------------------------

int16_t GetKeyState(VirtualKey key) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const uint8_t state = ThreadKeyStatesLocked()[key & 0xFF];
    // Bit 15 means the key is down and bit 0 means it is toggled; for example, Caps Lock up but
    // toggled on gives 0x0001. The states are the calling thread's.
    return static_cast<int16_t>(((state & 0x80) != 0 ? 0x8000 : 0) | (state & 1));
}

int16_t GetAsyncKeyState(VirtualKey key) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    // Reads the process-wide table and reports only whether the key is down.
    return static_cast<int16_t>((Wm().keyState[key & 0xFF] & 0x80) != 0 ? 0x8000 : 0);
}

void KeybdEvent(VirtualKey key, uint32_t flags) {
    // Only KEYEVENTF_KEYUP is read from flags.
    InjectKey(key, (flags & KEYEVENTF_KEYUP) == 0);
}

bool RegisterHotKey(Hwnd hwnd, int id, uint32_t modifiers, VirtualKey key) {
    // Modifier bits outside these four are dropped before matching and storing.
    const uint32_t mods = modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        // A null hwnd is allowed; the hot key then goes to the registering thread.
        if (hwnd && w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        for (const HotKey& k : Wm().hotKeys) {
            // Rejects a combination already taken, or an hwnd and id pair already in use.
            if ((k.modifiers == mods && k.key == key) || (k.hwnd == hwnd && k.id == id)) {
                SetLastError(kErrorHotkeyAlreadyRegistered);
                return false;
            }
        }
        HotKey entry{hwnd, id, mods, key, CurrentThreadIdFast()};
        if (Directory* dir = Directory::Get()) {
            HotKeyEntry shared;
            shared.hwnd = hwnd;
            shared.threadId = entry.threadId;
            shared.id = id;
            shared.modifiers = mods;
            shared.key = key;
            // Registration fails if another process holds the combination in the shared directory.
            if (!dir->AddHotKey(shared)) {
                SetLastError(kErrorHotkeyAlreadyRegistered);
                return false;
            }
        }
        Wm().hotKeys.push_back(entry);
    }
    // A display shared with other programs may have given the keys away.
    if (!CurrentDisplay()->HotKeyRegistered(mods, key)) {
        // Takes the entry back out of both tables, since the display would not give up the keys.
        RemoveHotKey(hwnd, id);
        SetLastError(kErrorHotkeyAlreadyRegistered);
        return false;
    }
    return true;
}

bool UnregisterHotKey(Hwnd hwnd, int id) {
    const std::optional<HotKey> removed = RemoveHotKey(hwnd, id);
    if (!removed) {
        SetLastError(kErrorHotkeyNotRegistered);
        return false;
    }
    CurrentDisplay()->HotKeyUnregistered(removed->modifiers, removed->key);
    return true;
}

bool GetCursorPos(Point* point) {
    // The cached position is refreshed when the display can report the real pointer; otherwise the
    // last known position is returned.
    if (const std::optional<Point> real = CurrentDisplay()->CursorPosition()) {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Wm().cursor = *real;
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    *point = Wm().cursor;
    return true;
}

bool SetCursorPos(int x, int y) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Point p = ClampToClipLocked(Point{x, y});
        x = p.x;
        y = p.y;
    }
    // A real pointer reports its own move, as moving the mouse does.
    if (CurrentDisplay()->MoveCursor(Point{x, y})) {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Wm().cursor = Point{x, y};
        return true;
    }
    // Without a real pointer to move, a synthetic move makes the windows see it.
    MouseInput move;
    move.action = MouseAction::Move;
    move.screen = Point{x, y};
    InjectMouse(move);
    return true;
}

// The cursor shows while the count is at least 0, and the display is told only when that changes.
// For example, from 0 a hide gives -1 and hides the cursor; another hide gives -2 and sends
// nothing.
int ShowCursor(bool show) {
    int count = 0;
    bool crossed = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const bool before = Wm().cursorCount >= 0;
        Wm().cursorCount += show ? 1 : -1;
        count = Wm().cursorCount;
        crossed = before != (count >= 0);
    }
    if (crossed) {
        CurrentDisplay()->CursorVisibilityChanged(count >= 0);
    }
    return count;
}

CursorHandle LoadCursor(uintptr_t id) {
    // The id serves as the handle itself.
    return id;
}

namespace {

std::atomic<CursorHandle>& CurrentCursor() {
    // Shared by the whole process, starting as IDC_ARROW.
    static std::atomic<CursorHandle> current{IDC_ARROW};
    return current;
}

}  // namespace

CursorHandle SetCursor(CursorHandle cursor) {
    return CurrentCursor().exchange(cursor);
}

CursorHandle GetCursor() {
    return CurrentCursor().load();
}

bool ClipCursor(const Rect* rect) {
    Point moved;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (rect == nullptr) {
            Wm().cursorClip.reset();
            return true;
        }
        const Size screen = GetScreenSize();
        // A rectangle that misses the screen entirely is kept as given, rather than becoming
        // empty.
        const Rect clip = Intersect(*rect, Rect{0, 0, screen.cx, screen.cy});
        Wm().cursorClip = clip.IsEmpty() ? *rect : clip;
        moved = ClampToClipLocked(Wm().cursor);
        if (moved == Wm().cursor) {
            return true;
        }
    }
    // Called after the lock is released, since SetCursorPos takes the same lock.
    return SetCursorPos(moved.x, moved.y);
}

bool GetClipCursor(Rect* rect) {
    if (rect == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    if (Wm().cursorClip) {
        *rect = *Wm().cursorClip;
    } else {
        // With no clip set, the whole screen is reported.
        const Size screen = GetScreenSize();
        *rect = Rect{0, 0, screen.cx, screen.cy};
    }
    return true;
}

// Only TME_LEAVE is acted on. One window is tracked at a time, so a new request replaces the
// previous one. A cancel clears tracking only if it names the tracked window.
bool TrackMouseEvent(const TrackMouseEventOptions& options) {
    if ((options.flags & TME_LEAVE) == 0) {
        return true;
    }
    if ((options.flags & TME_CANCEL) != 0) {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Wm().leaveTracked == options.hwnd) {
            Wm().leaveTracked = kNoWindow;
        }
        return true;
    }
    if (!IsWindow(options.hwnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    Point cursor;
    GetCursorPos(&cursor);
    LResult hit = HTNOWHERE;
    const Hwnd under = MouseTargetAt(cursor, &hit);
    if (under != options.hwnd || hit != HTCLIENT) {
        // The pointer is already outside, so the message is posted at once and nothing is tracked.
        return PostMessage(options.hwnd, WM_MOUSELEAVE, 0, 0);  // outside already
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Wm().leaveTracked = options.hwnd;
    return true;
}

uint32_t GetDoubleClickTime() {
    return kDoubleClickMs;
}

}  // namespace plat::ui
