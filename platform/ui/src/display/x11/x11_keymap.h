// Keys of an X keyboard as the window system's key codes: the virtual-key
// code of a key and the text it types, through the server's keyboard layout
// (xkbcommon), and the keys that give a virtual-key code (for hot-key grabs).
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <vector>

#include "platform/ui/input.h"

namespace plat::ui::x11 {

// The virtual-key code a keysym stands for (a Latin letter or digit, a
// function, editing, keypad, modifier or media key, US punctuation); 0 when
// it names none.
VirtualKey VirtualKeyOfKeysym(xkb_keysym_t keysym);
// The virtual-key code of a key by its place on a US keyboard (Linux input
// code, the X key code less 8), for layouts whose letters are not Latin.
VirtualKey VirtualKeyOfPosition(uint32_t inputCode);

// The server's core keyboard. Not thread-safe: its owner locks.
class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Reads the layout from the server (again after a mapping change);
    // false without the XKB extension.
    bool Load(xcb_connection_t* connection);
    // Virtual-key code of a key with the modifier state of an X event
    // (VK_PACKET for a key that types a character but has no code).
    VirtualKey KeyOf(xcb_keycode_t keycode, uint16_t state);
    // The character the key types with that state (UTF-32), 0 for none.
    uint32_t TextOf(xcb_keycode_t keycode, uint16_t state);
    // Every key that gives `key` at its first level.
    std::vector<xcb_keycode_t> KeycodesOf(VirtualKey key);

private:
    void SetState(uint16_t state);

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

}  // namespace plat::ui::x11
