// The host's state callbacks and the player's two volume functions as the
// on-screen windows call them: one volume the host keeps, every call noted
// in order ("set <what> <value>", "mute <on>", "volume <v>").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "callback_table.h"

namespace fake_host {

inline int32_t volume = 50;
inline std::vector<std::string> calls;

inline int32_t GetState(int32_t what) {
    return what == 3 ? volume : 0;
}
inline void SetState(int32_t what, float value) {
    calls.push_back("set " + std::to_string(what) + " " + std::to_string(static_cast<int>(value)));
    if (what == 3) {
        volume = static_cast<int32_t>(value);
    }
}
inline int32_t SetMute(int32_t on) {
    calls.push_back("mute " + std::to_string(on));
    return 0;
}
inline int32_t SetVolume(int32_t level) {
    calls.push_back("volume " + std::to_string(level));
    return 0;
}

// Fills a table with all four; the host's query only when asked.
inline void Install(PlayerCallBackTable& table, bool withQuery = true) {
    table.getState = withQuery ? GetState : nullptr;
    table.setState = SetState;
    table.playerSetMute = SetMute;
    table.playerSetVolume = SetVolume;
    calls.clear();
}

}  // namespace fake_host
