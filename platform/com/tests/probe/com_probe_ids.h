// Ids and member numbers of the probe component ComProbe.dll (test
// equipment), shared by the probe and the tests that drive it.
#pragma once

#include "platform/com/guid.h"

namespace probe {

using plat::com::MakeGuid;

// A plain dispatch object with events.
inline constexpr plat::com::Clsid kObjectClsid = MakeGuid("{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D21}");
inline constexpr char kObjectProgId[] = "ComProbe.Object.1";
inline constexpr char kObjectIndependentProgId[] = "ComProbe.Object";
inline constexpr plat::com::Iid kEventsIid = MakeGuid("{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D22}");

// A windowed control on the control base, and a windowless control.
inline constexpr plat::com::Clsid kWindowedClsid =
    MakeGuid("{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D31}");
inline constexpr char kWindowedProgId[] = "ComProbe.Windowed.1";
inline constexpr plat::com::Clsid kWindowlessClsid =
    MakeGuid("{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D41}");
inline constexpr char kWindowlessProgId[] = "ComProbe.Windowless.1";

// Members of the object.
enum ObjectMember : int32_t {
    kAdd = 1,             // method (I4, I4) -> I4
    kValue = 2,           // property I4, put notifies
    kTwice = 3,           // method (I4) -> I4
    kEcho = 4,            // method (BSTR) -> BSTR
    kFail = 5,            // method () -> DISP_E_EXCEPTION
    kFireFromWorker = 6,  // method (I4 count): a worker fires Tick 1..count
    kChanges = 7,         // property get I4: change notifications so far
    kFireNow = 8,         // method (I4): fires Tick on the calling thread
};
// Events.
inline constexpr int32_t kTick = 1;  // (I4 sequence)

// Members of the windowless control.
enum WindowlessMember : int32_t {
    kMouseMoves = 1,  // property get I4
    kLastX = 2,
    kLastY = 3,
};

// Colours the probe controls draw with (GDI order 0x00BBGGRR).
inline constexpr uint32_t kWindowedColor = 0x0050B428;    // green
inline constexpr uint32_t kWindowlessColor = 0x001E82F0;  // orange

}  // namespace probe
