// Exit codes of the stand-in player, one per thing it found wrong.
#pragma once

namespace flash_player {

inline constexpr int kExitStopped = 0;      // STOP, or its input ended
inline constexpr int kExitUsage = 2;        // snm=, mm=, ms= or ipc_name= missing
inline constexpr int kExitNoObjects = 3;    // an object named on the command line is not there
inline constexpr int kExitWrongSize = 4;    // ms= is not the mapping's size
inline constexpr int kExitWrongMagic = 5;   // the header does not start with "VQFLASH1"
inline constexpr int kExitWrongParent = 6;  // the header's process id is not the parent's
inline constexpr int kExitDiedHolding = 7;  // ended on purpose with the frame mutex held

}  // namespace flash_player
