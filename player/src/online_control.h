// The online-TV service's player control, which both builds test for: its
// companion library's AppID key and its programmatic id.
#pragma once

inline constexpr const char* kOnlineControlAppIdKey = "AppID\\Quba_Qurt.dll";
inline constexpr const char* kOnlineControlProgId = "NUVOLIX.QurtPlayerCtrl.1";

// True when the AppID key opens for reading under the classes root and the
// programmatic id resolves to a class id.
bool IsOnlineControlRegistered();
