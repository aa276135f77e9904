// The control module's public contract with its host: class and interface
// ids, programmatic ids, the status bits written at registration, the
// dispatch and event numbers, and the settings line the player package
// reads to find the module.
//
// Threads: the module's exports (DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer, DllUnregisterServer) may be called from any thread and
// overlap one another: the module's start step runs once, on the first of
// them; class objects and the count of live objects are counted atomically;
// registration writes the registry under its lock and the settings line
// under the settings writer's. A control belongs to the thread (apartment)
// that created it, which runs its members, its window and its messages.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/ole.h"

namespace reelbox {

inline constexpr plat::com::Guid kTypeLibId =
    plat::com::MakeGuid("{39A4D48D-0B87-41CA-A42D-78019F6A3C14}");
inline constexpr uint16_t kTypeLibMajor = 1;
inline constexpr uint16_t kTypeLibMinor = 0;
inline constexpr uint16_t kTypeLibResource = 1;
inline constexpr plat::com::Iid kDispatchIid =
    plat::com::MakeGuid("{F27E175E-4118-4098-A6F7-4B40C7321B77}");
inline constexpr plat::com::Iid kEventsIid =
    plat::com::MakeGuid("{30C35170-EF87-4227-8454-ECA14F23904C}");
inline constexpr plat::com::Clsid kControlClsid =
    plat::com::MakeGuid("{0C921ABA-8602-4588-9157-1AAAD9396180}");
inline constexpr char kControlProgId[] = "REELBOX.ReelboxCtrl.1";
inline constexpr plat::com::Clsid kPropPageClsid =
    plat::com::MakeGuid("{C368CF95-9886-458A-B3F3-AA15F561C9E2}");
inline constexpr char kPropPageProgId[] = "REELBOX.ReelboxPropPage.1";

inline constexpr uint32_t kMiscStatus =
    plat::com::OLEMISC_SETCLIENTSITEFIRST | plat::com::OLEMISC_ACTIVATEWHENVISIBLE |
    plat::com::OLEMISC_INSIDEOUT | plat::com::OLEMISC_CANTLINKINSIDE |
    plat::com::OLEMISC_RECOMPOSEONRESIZE;
static_assert(kMiscStatus == 0x20191);

// Dispatch members (the order of the dispatch map).
inline constexpr int32_t kDispKeyword = 1;
inline constexpr int32_t kDispSetPlayerWnd = 2;
inline constexpr int32_t kDispSetAddMedia = 3;
inline constexpr int32_t kDispSetTessalyWnd = 4;
inline constexpr int32_t kDispCommonInterface = 5;
inline constexpr int32_t kDispAboutBox = -552;
// Events.
inline constexpr int32_t kEventMLEvent = 1;
inline constexpr int32_t kEventOnClick = 2;

// Type names (strings 1 and 2 of the module).
inline constexpr char kControlTypeName[] = "Reelbox Control";
inline constexpr char kPropPageTypeName[] = "Reelbox Property Page";

// Resources of the module.
inline constexpr uint16_t kIdsControlTypeName = 1;
inline constexpr uint16_t kIdsPropPageTypeName = 2;
inline constexpr uint16_t kIdsPropPageCaption = 200;
inline constexpr uint16_t kIdsDefaultCategory = 201;
inline constexpr uint16_t kIdbToolbox = 1;
inline constexpr uint16_t kIdiAbout = 1;
inline constexpr uint16_t kIddAboutBox = 1;
inline constexpr uint16_t kIddPropPage = 200;

// The player package finds the module by this line of "vireon.ini":
// "<class id in braces>-<module path>".
inline constexpr char16_t kModuleInfoSection[] = u"ModuleInfo";
inline constexpr char16_t kModuleInfoKey[] = u"Reelbox";
inline constexpr char16_t kModuleInfoFile[] = u"vireon.ini";

// The debug log and its switch.
inline constexpr char16_t kLogFileFormat[] = u"%s\\orv_reelbox_log.txt";

}  // namespace reelbox
