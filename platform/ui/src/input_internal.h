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
bool InjectKey(VirtualKey key, bool down);
// One mouse action at a screen point in this process.
bool InjectMouse(const MouseInput& input);

}  // namespace plat::ui::detail
