// Virtual-key codes and typed text of X keys.
#include "x11_keymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace plat::ui::x11 {

namespace {

// Several keysyms may map to one virtual key, such as Tab and ISO_Left_Tab.
struct KeysymKey {
    xkb_keysym_t keysym;
    VirtualKey key;
};

// Searched in order after the range checks in VirtualKeyOfKeysym, and the first match wins. Keypad
// navigation keysyms give the same codes as the main keys, so with Num Lock off, KP_Home gives
// VK_HOME.
constexpr KeysymKey kKeysymKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},
    {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Scroll_Lock, VK_SCROLL},
    {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Print, VK_SNAPSHOT},
    {XKB_KEY_Menu, VK_APPS},
    {XKB_KEY_Num_Lock, VK_NUMLOCK},
    {XKB_KEY_Caps_Lock, VK_CAPITAL},
    {XKB_KEY_Shift_L, VK_LSHIFT},
    {XKB_KEY_Shift_R, VK_RSHIFT},
    {XKB_KEY_Control_L, VK_LCONTROL},
    {XKB_KEY_Control_R, VK_RCONTROL},
    {XKB_KEY_Alt_L, VK_LMENU},
    {XKB_KEY_Meta_L, VK_LMENU},
    {XKB_KEY_Alt_R, VK_RMENU},
    {XKB_KEY_ISO_Level3_Shift, VK_RMENU},  // AltGr
    {XKB_KEY_Super_L, VK_LWIN},
    {XKB_KEY_Super_R, VK_RWIN},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_KP_Space, VK_SPACE},
    {XKB_KEY_KP_Multiply, VK_MULTIPLY},
    {XKB_KEY_KP_Add, VK_ADD},
    {XKB_KEY_KP_Separator, VK_SEPARATOR},
    {XKB_KEY_KP_Subtract, VK_SUBTRACT},
    {XKB_KEY_KP_Decimal, VK_DECIMAL},
    {XKB_KEY_KP_Divide, VK_DIVIDE},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Prior, VK_PRIOR},
    {XKB_KEY_KP_Next, VK_NEXT},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Begin, VK_CLEAR},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_minus, VK_OEM_MINUS},
    {XKB_KEY_equal, VK_OEM_PLUS},
    {XKB_KEY_plus, VK_OEM_PLUS},
    {XKB_KEY_comma, VK_OEM_COMMA},
    {XKB_KEY_period, VK_OEM_PERIOD},
    {XKB_KEY_semicolon, VK_OEM_1},
    {XKB_KEY_slash, VK_OEM_2},
    {XKB_KEY_grave, VK_OEM_3},
    {XKB_KEY_bracketleft, VK_OEM_4},
    {XKB_KEY_backslash, VK_OEM_5},
    {XKB_KEY_bracketright, VK_OEM_6},
    {XKB_KEY_apostrophe, VK_OEM_7},
    {XKB_KEY_less, VK_OEM_102},
    {XKB_KEY_XF86AudioMute, VK_VOLUME_MUTE},
    {XKB_KEY_XF86AudioLowerVolume, VK_VOLUME_DOWN},
    {XKB_KEY_XF86AudioRaiseVolume, VK_VOLUME_UP},
    {XKB_KEY_XF86AudioPlay, VK_MEDIA_PLAY_PAUSE},
    {XKB_KEY_XF86AudioPause, VK_MEDIA_PLAY_PAUSE},
    {XKB_KEY_XF86AudioStop, VK_MEDIA_STOP},
    {XKB_KEY_XF86AudioPrev, VK_MEDIA_PREV_TRACK},
    {XKB_KEY_XF86AudioNext, VK_MEDIA_NEXT_TRACK},
};

// Linux input codes of the main block, row by row, with their US keys.
struct PositionKey {
    uint32_t code;
    VirtualKey key;
};
// The fallback used when a key's first-level keysym names no virtual key. Input code 16, X keycode
// 24, gives 'Q' whatever letter the layout puts there.
constexpr PositionKey kPositions[] = {
    {2, '1'},           {3, '2'},
    {4, '3'},           {5, '4'},
    {6, '5'},           {7, '6'},
    {8, '7'},           {9, '8'},
    {10, '9'},          {11, '0'},
    {12, VK_OEM_MINUS}, {13, VK_OEM_PLUS},
    {16, 'Q'},          {17, 'W'},
    {18, 'E'},          {19, 'R'},
    {20, 'T'},          {21, 'Y'},
    {22, 'U'},          {23, 'I'},
    {24, 'O'},          {25, 'P'},
    {26, VK_OEM_4},     {27, VK_OEM_6},
    {30, 'A'},          {31, 'S'},
    {32, 'D'},          {33, 'F'},
    {34, 'G'},          {35, 'H'},
    {36, 'J'},          {37, 'K'},
    {38, 'L'},          {39, VK_OEM_1},
    {40, VK_OEM_7},     {41, VK_OEM_3},
    {43, VK_OEM_5},     {44, 'Z'},
    {45, 'X'},          {46, 'C'},
    {47, 'V'},          {48, 'B'},
    {49, 'N'},          {50, 'M'},
    {51, VK_OEM_COMMA}, {52, VK_OEM_PERIOD},
    {53, VK_OEM_2},     {86, VK_OEM_102},
};

// Tests one contiguous keysym range from KP_Space to KP_9. That range also takes in the keypad's
// navigation and operator keysyms.
bool IsKeypad(xkb_keysym_t keysym) {
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_9;
}

}  // namespace

// Lowercase letters fold to uppercase: XKB_KEY_c gives 'A' + 2 = 'C'. Uppercase letters and digits
// are returned as their keysym value. The keypad digits map onto VK_NUMPAD0 onward, and F1 to F24
// onto VK_F1 onward, so F5 gives VK_F1 + 4. Anything else goes through the table.
VirtualKey VirtualKeyOfKeysym(xkb_keysym_t keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) {
        return 'A' + (keysym - XKB_KEY_a);
    }
    if ((keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) ||
        (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)) {
        return keysym;
    }
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) {
        return VK_NUMPAD0 + (keysym - XKB_KEY_KP_0);
    }
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) {
        return VK_F1 + (keysym - XKB_KEY_F1);
    }
    for (const KeysymKey& k : kKeysymKeys) {
        if (k.keysym == keysym) {
            return k.key;
        }
    }
    return 0;
}

// A linear search that returns 0 for any code outside the main block, such as the function-key
// row.
VirtualKey VirtualKeyOfPosition(uint32_t inputCode) {
    for (const PositionKey& p : kPositions) {
        if (p.code == inputCode) {
            return p.key;
        }
    }
    return 0;
}

// The context can be null; Load checks it and reports false.
Keyboard::Keyboard() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

// Released in order of dependency: the state, then the keymap it was built from, then the context.
Keyboard::~Keyboard() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// The new keymap and state are built before any member changes, so any failure leaves the previous
// layout in use. The old state is dropped before the old keymap it refers to.
bool Keyboard::Load(xcb_connection_t* connection) {
    if (context_ == nullptr) {
        return false;
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) {
        return false;
    }
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        return false;
    }
    xkb_state* state = xkb_state_new(keymap);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

// The whole core mask goes in as depressed and the group as the locked layout, replacing every
// component, so each lookup depends only on this event's state.
void Keyboard::SetState(uint16_t state) {
    // Core modifier bits are the keymap's real modifiers in the same order;
    // bits 13 and 14 carry the layout group.
    xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
}

// Tries, in order: the keypad keysym under the current state, the first-level keysym of the
// current layout, the US position, and finally VK_PACKET for a key that only types. Without a
// keymap only the position is used.
VirtualKey Keyboard::KeyOf(xcb_keycode_t keycode, uint16_t state) {
    if (state_ == nullptr) {
        return VirtualKeyOfPosition(keycode - 8u);
    }
    SetState(state);
    // Keypad keys follow Num Lock; every other key is named by its first level.
    const xkb_keysym_t effective = xkb_state_key_get_one_sym(state_, keycode);
    // The effective keysym follows Num Lock: KP_7 gives VK_NUMPAD7 with Num Lock on, and KP_Home
    // gives VK_HOME with it off.
    if (IsKeypad(effective)) {
        if (VirtualKey key = VirtualKeyOfKeysym(effective)) {
            return key;
        }
    }
    // The level-0 keysym ignores Shift, so Shift+a still gives 'A'. An invalid layout index falls
    // back to layout 0.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(
        keymap_, keycode, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    if (count > 0) {
        if (VirtualKey key = VirtualKeyOfKeysym(syms[0])) {
            return key;
        }
    }
    if (VirtualKey key = VirtualKeyOfPosition(keycode - 8u)) {
        return key;
    }
    // A key that only types a character comes as that character's packet.
    return xkb_state_key_get_utf32(state_, keycode) != 0 ? VK_PACKET : 0;
}

// The text depends on the event's state: Shift+a gives U+0041. Without a keymap it is 0.
uint32_t Keyboard::TextOf(xcb_keycode_t keycode, uint16_t state) {
    if (state_ == nullptr) {
        return 0;
    }
    SetState(state);
    const uint32_t text = xkb_state_key_get_utf32(state_, keycode);
    return text == 0x7F ? 0 : text;  // Delete types nothing
}

// Scans every keycode from the keymap's minimum to its maximum, capped at 255 to fit
// xcb_keycode_t. Each key is classified like KeyOf, by its level-0 keysym with a position
// fallback, but only in layout 0 and without the keypad rule.
std::vector<xcb_keycode_t> Keyboard::KeycodesOf(VirtualKey key) {
    std::vector<xcb_keycode_t> out;
    if (keymap_ == nullptr) {
        return out;
    }
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t code = first; code <= last && code <= 255; ++code) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, 0, &syms);
        VirtualKey found = count > 0 ? VirtualKeyOfKeysym(syms[0]) : 0;
        // A key with no keysyms at all is skipped rather than classified by position.
        if (found == 0 && count > 0) {
            found = VirtualKeyOfPosition(code - 8u);
        }
        // A hot key on a generic modifier means either side.
        const bool generic =
            (key == VK_SHIFT && (found == VK_LSHIFT || found == VK_RSHIFT)) ||
            (key == VK_CONTROL && (found == VK_LCONTROL || found == VK_RCONTROL)) ||
            (key == VK_MENU && (found == VK_LMENU || found == VK_RMENU));
        if (found == key || generic) {
            out.push_back(static_cast<xcb_keycode_t>(code));
        }
    }
    return out;
}

}  // namespace plat::ui::x11
