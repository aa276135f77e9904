// The update manager's stages, its own queue event and the numbers of the
// language texts it shows.
#pragma once

#include <cstdint>

#include "updater/update_events.h"

// Sent by the manager to itself to find the end of what an earlier stage left
// in the queue; no one else sends it.
inline constexpr int32_t MSG_EVE_STAGE_FENCE = 100;

// Stages (m_status).
inline constexpr int32_t STATUS_NONE = 255;
inline constexpr int32_t STATUS_UPDATE_DOWNLOAD_UPDATE_XML = 1;
inline constexpr int32_t STATUS_UPDATE_COMPARE_XML = 2;
inline constexpr int32_t STATUS_UPDATE_ACTIONS = 3;

// Language texts.
inline constexpr int32_t TEXT_TITLE = 70048;
inline constexpr int32_t TEXT_UPDATING = 70051;
inline constexpr int32_t TEXT_UPDATE_DONE = 70054;
inline constexpr int32_t TEXT_UPDATE_FAILED = 70055;
inline constexpr int32_t TEXT_UPDATE_CANCELLED = 70056;
inline constexpr int32_t TEXT_ASK_CANCEL = 70057;
inline constexpr int32_t TEXT_CANCELLING = 70058;
inline constexpr int32_t TEXT_NO_UPDATE = 70060;
inline constexpr int32_t TEXT_CHECKING = 70061;
inline constexpr int32_t TEXT_CHECK_FAILED = 70062;
inline constexpr int32_t TEXT_SERVER_REFUSED = 70063;
inline constexpr int32_t TEXT_SELF_COMPARE_FAILED = 70064;
inline constexpr int32_t TEXT_COMPARE_FAILED = 70065;
inline constexpr int32_t TEXT_HOST_MISSING = 70066;
