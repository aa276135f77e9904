// Member numbers of the video-on-demand vendor's player control, called by
// number through its dispatch interface (it has no type library).
#pragma once

#include "platform/com/dispatch.h"

namespace vireon {
using plat::com::DispId;
inline constexpr DispId kAddress = 1;       // put, text; empty clears it
inline constexpr DispId kPrePlay2 = 2;      // put false before every play
inline constexpr DispId kPlay = 6;          // method
inline constexpr DispId kStop = 7;          // method
inline constexpr DispId kPosition = 10;     // method, I4
inline constexpr DispId kDuration = 13;     // method, I4
inline constexpr DispId kPrePlay20 = 20;    // put false before every play
inline constexpr DispId kTogglePause = 22;  // method, I4: the new play state
inline constexpr DispId kVolume = 23;       // put, I2
inline constexpr DispId kPrePlay25 = 25;    // put false before every play
inline constexpr DispId kMute = 28;         // put, BOOL as received
inline constexpr DispId kPrePlay32 = 32;    // put false before every play
inline constexpr DispId kPrePlay44 = 44;    // put true before every play
inline constexpr DispId kSeek = 50;         // method, one I4
}  // namespace vireon
