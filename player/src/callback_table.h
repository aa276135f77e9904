// The host's callbacks and the player's own two volume functions, shared by
// the view and every on-screen window that needs them. One table per
// library; a callback registered while a view runs takes effect at once.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/deck_exports.h"

typedef int32_t (*PlayerSetMuteFn)(int32_t on);
typedef int32_t (*PlayerSetVolumeFn)(int32_t volume);

// Slots are atomics: the host may register from its own thread while the
// view's thread reads them.
struct PlayerCallBackTable {
    std::atomic<CallBackGetState> getState{nullptr};          // slot 0, the host's
    std::atomic<CallBackSetState> setState{nullptr};          // slot 1, the host's
    std::atomic<CallBackGetEPG> getEpg{nullptr};              // slot 2, the host's
    std::atomic<PlayerSetMuteFn> playerSetMute{nullptr};      // slot 3, filled by Show
    std::atomic<PlayerSetVolumeFn> playerSetVolume{nullptr};  // slot 4, filled by Show
};
