// What the framework control probe (FwControlProbe.dll, test equipment)
// and the tests that drive it share.
#pragma once

#include "platform/com/guid.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/types.h"

namespace control_probe {

inline constexpr plat::com::Clsid kClsid =
    plat::com::MakeGuid("{3C5E7A90-1B2D-4E6F-8A9B-0C1D2E3F4A51}");
inline constexpr char kProgId[] = "FwControlProbe.Control.1";

// The colour the control draws (through the control base's OnDraw).
inline constexpr plat::ui::ColorRef kColor = plat::ui::Rgb(0, 160, 0);

// The child window the control makes when its window is created.
inline constexpr int kChildId = 7;

// Messages the control's window answers through its message map.
inline constexpr plat::ui::MessageId kPing = plat::ui::WM_APP + 1;  // wParam + 1000
inline constexpr plat::ui::MessageId kChildFound =
    plat::ui::WM_APP + 2;  // 1 if GetDlgItem finds its child
inline constexpr plat::ui::MessageId kWalked =
    plat::ui::WM_APP + 3;  // kToChild posts seen in the walk
// Posted to the child: the control takes it in the pre-translate walk.
inline constexpr plat::ui::MessageId kToChild = plat::ui::WM_APP + 4;

// Where the module's start and end steps count themselves (DWORD values
// "starts" and "ends" under HKEY_CURRENT_USER).
inline constexpr char kStepsKey[] = "Software\\FwControlProbe";

}  // namespace control_probe
