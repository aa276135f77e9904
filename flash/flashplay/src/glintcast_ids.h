// The numbers and names Glintcast shares with its callers and with the Flash
// control it hosts.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/ui/types.h"

namespace glintcast {

// Window messages (wParam 0, lParam 0).
inline constexpr plat::ui::MessageId WM_FLASH_CLOSE = 1127;    // to the hidden control window
inline constexpr plat::ui::MessageId WM_FLASH_CLICKED = 2031;  // to a pop-up's notify window

inline constexpr char kHiddenWindowClass[] = "60EBAB3E-35C4-49ff-A1AA-0CA16FD0EF5F";
inline constexpr char kHiddenWindowTitle[] = "Flash";
inline constexpr char kFlashWindowClass[] = "GlintcastFlashWindow";
inline constexpr char kTaskbarClass[] = "Shell_TrayWnd";

inline constexpr int kPopupWidth = 300;
inline constexpr int kPopupHeight = 225;
// The close corner of a pop-up: strictly inside these distances from its
// top-right corner.
inline constexpr int kCloseCornerWidth = 90;
inline constexpr int kCloseCornerHeight = 60;

// The Flash control and its members.
inline constexpr plat::com::Clsid kFlashClsid =
    plat::com::MakeGuid("D27CDB6E-AE6D-11CF-96B8-444553540000");
inline constexpr plat::com::Iid kFlashEventsIid =
    plat::com::MakeGuid("D27CDB6D-AE6D-11CF-96B8-444553540000");
inline constexpr int kFlashControlId = 1126;
inline constexpr char kFlashControlText[] = "1244fdksakjjjkljkjllkj";

namespace dispid {
inline constexpr plat::com::DispId kPlay = 112;
inline constexpr plat::com::DispId kStop = 113;
inline constexpr plat::com::DispId kFlashVersion = 132;
inline constexpr plat::com::DispId kWMode = 133;
inline constexpr plat::com::DispId kScale = 137;
inline constexpr plat::com::DispId kEmbedMovie = 139;
inline constexpr plat::com::DispId kBGColor = 140;
inline constexpr plat::com::DispId kLoadMovie = 142;
// Events.
inline constexpr plat::com::DispId kFSCommand = 150;
inline constexpr plat::com::DispId kOnProgress = 1958;
inline constexpr plat::com::DispId kOnReadyStateChange = -609;
inline constexpr plat::com::DispId kFlashCall = 197;
}  // namespace dispid

// The HTML document whose one service the site forwards.
inline constexpr plat::com::Clsid kHtmlDocumentClsid =
    plat::com::MakeGuid("25336920-03F9-11CF-8FD0-00AA00686F13");
inline constexpr plat::com::Iid kHtmlDocument2Iid =
    plat::com::MakeGuid("332C4425-26CB-11D0-B483-00C04FD90119");
inline constexpr plat::com::Guid kForwardedService =
    plat::com::MakeGuid("3050F35F-98B5-11CF-BB82-00AA00BDCE0B");

}  // namespace glintcast
