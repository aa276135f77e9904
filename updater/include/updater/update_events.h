// Event codes that the updater's threads send to the manager through the
// event queue "autoupdate_queue", and the kind word that marks a download.
#pragma once

#include <cstdint>

inline constexpr int32_t MSG_EVE_UI_PROGRESS_CANCEL = 2;
inline constexpr int32_t MSG_EVE_SELF_XML_COMPARE_COMPLETED = 5;
inline constexpr int32_t MSG_EVE_SELF_ACTION_COMPLETED = 7;
inline constexpr int32_t MSG_EVE_SELF_ACTION_PERCENT = 8;

// Values of an event: success, failure.
inline constexpr int32_t EVENT_VALUE_OK = 0;
inline constexpr int32_t EVENT_VALUE_ERROR = -1;

// Fourth word of an event: 2 when a download action sent it, else 0.
inline constexpr int32_t EVENT_KIND_OTHER = 0;
inline constexpr int32_t EVENT_KIND_DOWNLOAD = 2;
