// The player's message and event numbers: the view's own window messages
// (posted to the view window by the exports, the keys, the player thread and
// the on-screen windows) and the close event of the player queue.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

inline constexpr plat::ui::MessageId WM_PLAYER_CLOSE = 1125;
inline constexpr plat::ui::MessageId WM_PLAYER_PLAY = 1126;
inline constexpr plat::ui::MessageId WM_PLAYER_PAUSE = 1127;
inline constexpr plat::ui::MessageId WM_PLAYER_SKIP_BACK = 1128;
inline constexpr plat::ui::MessageId WM_PLAYER_SKIP_FORWARD = 1129;
inline constexpr plat::ui::MessageId WM_PLAYER_UPDATE_DURATION = 1130;
inline constexpr plat::ui::MessageId WM_PLAYER_UPDATE_POSITION = 1131;
inline constexpr plat::ui::MessageId WM_PLAYER_SEEK = 1132;
// Sent (never posted) to the view window by an export called on another
// thread: lParam is a ViewCall (view_call.h) that the view runs on its own
// thread.
inline constexpr plat::ui::MessageId WM_PLAYER_CALL = 1133;

// The queue every view creates anew, and its one event: close the player.
// The event's value is the reason (0, 1 or 2); nobody reads it.
inline constexpr const char* kPlayerQueueName = "CASTDECK_QUEUE";
inline constexpr int32_t MSG_EVE_PLAYER_EXIT = 10000;
// Ignored by the player thread: sent only to wake it when it is told to stop.
inline constexpr int32_t kPlayerWakeEvent = 10001;
