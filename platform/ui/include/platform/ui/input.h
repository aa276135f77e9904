// Keyboard and mouse state: virtual-key codes, key-state queries, synthetic
// key presses, hot keys, the cursor position and the show-cursor count.
//
// The key state is the process's own: it follows the key input that
// automation (automation.h) or SendKeyInput injects into this process.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace plat::ui {

// Virtual-key codes, with their values. Letters and digits are their ASCII
// capitals ('A' = 0x41, '0' = 0x30).
using VirtualKey = uint32_t;
inline constexpr VirtualKey VK_LBUTTON = 0x01;
inline constexpr VirtualKey VK_RBUTTON = 0x02;
inline constexpr VirtualKey VK_MBUTTON = 0x04;
inline constexpr VirtualKey VK_BACK = 0x08;
inline constexpr VirtualKey VK_TAB = 0x09;
inline constexpr VirtualKey VK_RETURN = 0x0D;
inline constexpr VirtualKey VK_SHIFT = 0x10;
inline constexpr VirtualKey VK_CONTROL = 0x11;
inline constexpr VirtualKey VK_MENU = 0x12;  // Alt
inline constexpr VirtualKey VK_PAUSE = 0x13;
inline constexpr VirtualKey VK_CAPITAL = 0x14;
inline constexpr VirtualKey VK_ESCAPE = 0x1B;
inline constexpr VirtualKey VK_SPACE = 0x20;
inline constexpr VirtualKey VK_PRIOR = 0x21;
inline constexpr VirtualKey VK_NEXT = 0x22;
inline constexpr VirtualKey VK_END = 0x23;
inline constexpr VirtualKey VK_HOME = 0x24;
inline constexpr VirtualKey VK_LEFT = 0x25;
inline constexpr VirtualKey VK_UP = 0x26;
inline constexpr VirtualKey VK_RIGHT = 0x27;
inline constexpr VirtualKey VK_DOWN = 0x28;
inline constexpr VirtualKey VK_INSERT = 0x2D;
inline constexpr VirtualKey VK_DELETE = 0x2E;
inline constexpr VirtualKey VK_LWIN = 0x5B;
inline constexpr VirtualKey VK_RWIN = 0x5C;
inline constexpr VirtualKey VK_NUMPAD0 = 0x60;
inline constexpr VirtualKey VK_MULTIPLY = 0x6A;
inline constexpr VirtualKey VK_ADD = 0x6B;
inline constexpr VirtualKey VK_SUBTRACT = 0x6D;
inline constexpr VirtualKey VK_DECIMAL = 0x6E;
inline constexpr VirtualKey VK_DIVIDE = 0x6F;
inline constexpr VirtualKey VK_F1 = 0x70;
inline constexpr VirtualKey VK_F2 = 0x71;
inline constexpr VirtualKey VK_F3 = 0x72;
inline constexpr VirtualKey VK_F4 = 0x73;
inline constexpr VirtualKey VK_F5 = 0x74;
inline constexpr VirtualKey VK_F6 = 0x75;
inline constexpr VirtualKey VK_F7 = 0x76;
inline constexpr VirtualKey VK_F8 = 0x77;
inline constexpr VirtualKey VK_F9 = 0x78;
inline constexpr VirtualKey VK_F10 = 0x79;
inline constexpr VirtualKey VK_F11 = 0x7A;
inline constexpr VirtualKey VK_F12 = 0x7B;
inline constexpr VirtualKey VK_LSHIFT = 0xA0;
inline constexpr VirtualKey VK_RSHIFT = 0xA1;
inline constexpr VirtualKey VK_LCONTROL = 0xA2;
inline constexpr VirtualKey VK_RCONTROL = 0xA3;
inline constexpr VirtualKey VK_LMENU = 0xA4;
inline constexpr VirtualKey VK_RMENU = 0xA5;
inline constexpr VirtualKey VK_OEM_PLUS = 0xBB;
inline constexpr VirtualKey VK_OEM_COMMA = 0xBC;
inline constexpr VirtualKey VK_OEM_MINUS = 0xBD;
inline constexpr VirtualKey VK_OEM_PERIOD = 0xBE;
inline constexpr VirtualKey VK_CLEAR = 0x0C;
inline constexpr VirtualKey VK_SNAPSHOT = 0x2C;
inline constexpr VirtualKey VK_APPS = 0x5D;
inline constexpr VirtualKey VK_SEPARATOR = 0x6C;
inline constexpr VirtualKey VK_F13 = 0x7C;
inline constexpr VirtualKey VK_F24 = 0x87;
inline constexpr VirtualKey VK_NUMLOCK = 0x90;
inline constexpr VirtualKey VK_SCROLL = 0x91;
inline constexpr VirtualKey VK_VOLUME_MUTE = 0xAD;
inline constexpr VirtualKey VK_VOLUME_DOWN = 0xAE;
inline constexpr VirtualKey VK_VOLUME_UP = 0xAF;
inline constexpr VirtualKey VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr VirtualKey VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr VirtualKey VK_MEDIA_STOP = 0xB2;
inline constexpr VirtualKey VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr VirtualKey VK_OEM_1 = 0xBA;    // ;: on a US keyboard
inline constexpr VirtualKey VK_OEM_2 = 0xBF;    // /?
inline constexpr VirtualKey VK_OEM_3 = 0xC0;    // `~
inline constexpr VirtualKey VK_OEM_4 = 0xDB;    // [{
inline constexpr VirtualKey VK_OEM_5 = 0xDC;    // \|
inline constexpr VirtualKey VK_OEM_6 = 0xDD;    // ]}
inline constexpr VirtualKey VK_OEM_7 = 0xDE;    // '"
inline constexpr VirtualKey VK_OEM_102 = 0xE2;  // the extra key of ISO keyboards
inline constexpr VirtualKey VK_PACKET = 0xE7;   // a key that types a character without a code

// Key state as the original query answers it: bit 15 (the value is then
// negative) while the key is down, bit 0 toggled by each press. The generic
// VK_SHIFT / VK_CONTROL / VK_MENU are down while either side is.
// GetKeyState answers for the calling thread as of the key or mouse-button
// message it took from its queue last (so a handler sees the keys as they
// were when that input happened, however much came since), and the state
// now once none of its input waits any more. GetAsyncKeyState is always the
// state now.
int16_t GetKeyState(VirtualKey key);
int16_t GetAsyncKeyState(VirtualKey key);

// Synthetic key input into this process, as the original keyboard-event
// call: updates the key state and posts WM_KEYDOWN / WM_KEYUP (WM_SYSKEY*
// while Alt is down, and for Alt itself) to the focus window of the
// foreground window's thread, or WM_HOTKEY to the owner of a matching hot
// key (of this process or another process of the user) instead of the key.
inline constexpr uint32_t KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr uint32_t KEYEVENTF_KEYUP = 0x0002;
void KeybdEvent(VirtualKey key, uint32_t flags);

// ---------------------------------------------------------------------------
// Hot keys. A hot key (modifiers + key) belongs to one window of one thread
// in all the user's processes; pressing it posts WM_HOTKEY (wParam = id,
// lParam = MakeLParam(modifiers, key)) to that window.
inline constexpr uint32_t MOD_ALT = 0x0001;
inline constexpr uint32_t MOD_CONTROL = 0x0002;
inline constexpr uint32_t MOD_SHIFT = 0x0004;
inline constexpr uint32_t MOD_WIN = 0x0008;
inline constexpr uint32_t MOD_NOREPEAT = 0x4000;

// Registers on the calling thread. False with kErrorHotkeyAlreadyRegistered
// when any window of the user holds the same combination (or this window
// the same id); MOD_NOREPEAT is not part of the combination.
bool RegisterHotKey(Hwnd hwnd, int id, uint32_t modifiers, VirtualKey key);
// False with kErrorHotkeyNotRegistered when the window has no such id.
bool UnregisterHotKey(Hwnd hwnd, int id);

// ---------------------------------------------------------------------------
// Cursor.

bool GetCursorPos(Point* point);
// Moves the cursor (kept inside the ClipCursor rectangle when one is set).
bool SetCursorPos(int x, int y);
// Confines the cursor to a screen rectangle: positions set or injected
// afterwards are moved to its nearest point inside. nullptr frees it.
bool ClipCursor(const Rect* rect);
// The confining rectangle, or the whole screen when none is set.
bool GetClipCursor(Rect* rect);
// Adds 1 (show) or -1 (hide) to the process's display count and returns the
// new count; the cursor is drawn while it is 0 or more. Starts at 0.
int ShowCursor(bool show);
// Handles of the standard cursors. Nothing is drawn; the shape set last is
// recorded, so automation can read it (GetCursor).
using CursorHandle = uintptr_t;
inline constexpr uintptr_t IDC_ARROW = 32512;
inline constexpr uintptr_t IDC_IBEAM = 32513;
inline constexpr uintptr_t IDC_WAIT = 32514;
inline constexpr uintptr_t IDC_SIZEWE = 32644;
inline constexpr uintptr_t IDC_SIZENS = 32645;
inline constexpr uintptr_t IDC_HAND = 32649;
CursorHandle LoadCursor(uintptr_t id);
// Returns the previous shape.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();

// Mouse-leave tracking: TME_LEAVE asks for one WM_MOUSELEAVE to the window
// when the pointer next leaves its client area (also onto a child or the
// frame), or at once when it is outside already; TME_CANCEL with TME_LEAVE
// withdraws the request. One window of the process has a request at a time.
// The layer also sends, for each pointer move, WM_SETCURSOR (wParam the
// window under the pointer, lParam MakeLParam(hit code, mouse message)) to
// the window under it before the move, unless the mouse is captured.
inline constexpr uint32_t TME_LEAVE = 0x00000002;
inline constexpr uint32_t TME_CANCEL = 0x80000000;
struct TrackMouseEventOptions {
    uint32_t flags = TME_LEAVE;
    Hwnd hwnd;
};
bool TrackMouseEvent(const TrackMouseEventOptions& options);

// Milliseconds between two presses that make a double click.
uint32_t GetDoubleClickTime();

}  // namespace plat::ui
