// Numbers the dialog library shares between its boxes, its filter and its
// exports.
#pragma once

#include <cstdint>

#include "platform/ui/message_ids.h"

namespace osd {

// Private messages: the stop request goes to the main window, the other two
// to the loop thread.
inline constexpr plat::ui::MessageId WM_OSD_STOPLOOP = 0x465;
inline constexpr plat::ui::MessageId WM_OSD_TOFRONT = 0x466;
inline constexpr plat::ui::MessageId WM_OSD_MINIMIZE = 0x467;

// Timer that keeps a visible box in front.
inline constexpr uintptr_t kToFrontTimerId = 258;
inline constexpr uint32_t kToFrontTimerMs = 3000;

// The design space every box is laid out in, and the main window's anchor.
inline constexpr double kDesignWidth = 1280.0;
inline constexpr double kDesignHeight = 720.0;
inline constexpr double kAnchorWidth = 595.0;
inline constexpr double kAnchorHeight = 295.0;

inline constexpr int kControlOk = 4098;
inline constexpr int kControlCancel = 4099;
inline constexpr int kControlCheckOff = 4100;
inline constexpr int kControlCheckOn = 4101;
inline constexpr int kControlProgress = 4102;
inline constexpr int kControlMinimize = 4103;

inline constexpr int kResultOk = 0;
inline constexpr int kResultCancel = 1;

inline constexpr const char* kDefaultWindowName = "AutoUpdate";
inline constexpr const char* kDefaultWatchWindowName = "Mornitor";
inline constexpr const char* kBoxTitle = "AutoUpdate";

}  // namespace osd
