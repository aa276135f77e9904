// The online-TV service's player control as the Castdeck build hosts it:
// its names, the members the player calls and the events it follows. The
// control publishes no ids for its event interface; the one here is the
// player's, and whatever fires the control's events fires them on it.
#pragma once

#include "platform/com/dispatch.h"

namespace qurt {

inline constexpr const char* kProgId = "NUVOLIX.QurtPlayerCtrl.1";
// Written under the classes root by the control's companion library.
inline constexpr const char* kAppIdKey = "AppID\\Quba_Qurt.dll";
// The two files that register the control, under the host program's folder.
inline constexpr const char* kCompanionFile = "system\\players\\castdeck\\Quba_Qurt.dll";
inline constexpr const char* kControlFile = "system\\players\\castdeck\\QurtPlayer.ocx";

// _DNuvolixEvents
inline constexpr plat::com::Iid kEventsIid =
    plat::com::MakeGuid("{3D5A9C61-8E2F-4B17-A0C4-95F1E7B20D38}");

using plat::com::DispId;
// Properties the player clears once, in the order 1, 5, 3, after creation.
inline constexpr DispId kStartFlag1 = 1;
inline constexpr DispId kStartFlag3 = 3;
inline constexpr DispId kStartFlag5 = 5;
inline constexpr DispId kProgress = 7;  // get, I2: load progress in per cent
inline constexpr DispId kPlay = 12;     // method, the address as text in a variant
inline constexpr DispId kStop = 13;     // method
inline constexpr DispId kVolume = 14;   // method, one I4: 0 to 100
inline constexpr DispId kMute = 15;     // method, one I4: 1 on, 0 off

// Events: 2 carries the control's state; 1 (a text), 3 (a number), 4 (a
// text) and 5 (two texts) mean nothing to the player.
inline constexpr DispId kEventState = 2;
inline constexpr int32_t kStatePlaying = 5;
inline constexpr int32_t kStateEnded = 7;

}  // namespace qurt
