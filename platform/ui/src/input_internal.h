// Input injection shared by the keyboard call, the cursor calls and
// automation.
#pragma once

#include "platform/ui/automation.h"
#include "platform/ui/input.h"

namespace plat::ui::detail {

// The character a key gives with the present Shift / Ctrl / Caps state, 0
// when none.
uint32_t CharacterOfKey(VirtualKey key);
// One key going down or up in this process (key state, hot keys, messages).
// `scanCode` goes into the message's lParam (0: the key code's low byte).
bool InjectKey(VirtualKey key, bool down, uint32_t scanCode = 0);
// Brings the modifier keys' state in line with a display that saw them
// change while another program had the keyboard (no messages).
void SyncModifierKeys(bool shift, bool control, bool alt, bool win);
// One mouse action at a screen point in this process.
bool InjectMouse(const MouseInput& input);

}  // namespace plat::ui::detail
