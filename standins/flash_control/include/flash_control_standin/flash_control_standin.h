// The stand-in Flash control (test equipment): FlashControlStandin.dll, an
// in-process server registered by its own DllRegisterServer under the Flash
// control's class id, with the members and events the Flash-play library
// uses, and an HTML document class that serves one service.
//
// The control is windowless (unless told otherwise) and draws a known
// pattern, the same in the content and the transparent aspect, with hit
// points that match it:
//   - outside PatternOuter(): nothing (transparent; hit test "outside");
//   - a soft edge of kEdgeRings rings, each kEdgeRingWidth wide, in
//     kPanelColor with alpha kEdgeAlphas[i] (outermost first);
//   - inside PatternInner(): kPanelColor, opaque;
//   - PatternHalf(): kHalfColor at alpha 128 over the panel's place
//     (drawn on its own, not over the panel);
//   - PatternDark(): kDarkColor (4, 4, 4), opaque.
// In column mode it draws only an opaque kColumnColor column.
//
// Tests reach the stand-in's state through the C functions below (find
// them with GetProcAddress on the loaded library). Calls and events are
// logged, one line each, for every instance.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/ui/types.h"

namespace flash_standin {

inline constexpr plat::com::Clsid kFlashClsid =
    plat::com::MakeGuid("D27CDB6E-AE6D-11CF-96B8-444553540000");
inline constexpr plat::com::Iid kFlashEventsIid =
    plat::com::MakeGuid("D27CDB6D-AE6D-11CF-96B8-444553540000");
inline constexpr plat::com::Clsid kHtmlDocumentClsid =
    plat::com::MakeGuid("25336920-03F9-11CF-8FD0-00AA00686F13");
inline constexpr plat::com::Iid kHtmlDocument2Iid =
    plat::com::MakeGuid("332C4425-26CB-11D0-B483-00C04FD90119");
inline constexpr plat::com::Guid kForwardedService =
    plat::com::MakeGuid("3050F35F-98B5-11CF-BB82-00AA00BDCE0B");

inline constexpr plat::ui::ColorRef kPanelColor = 0xC88C1E;  // RGB(30, 140, 200)
inline constexpr plat::ui::ColorRef kHalfColor = 0x28C8F0;   // RGB(240, 200, 40)
inline constexpr plat::ui::ColorRef kDarkColor = 0x040404;
inline constexpr plat::ui::ColorRef kColumnColor = 0x3C3CC8;  // RGB(200, 60, 60)
inline constexpr int kEdgeRings = 4;
inline constexpr int kEdgeRingWidth = 3;
inline constexpr uint8_t kEdgeAlphas[kEdgeRings] = {48, 96, 144, 192};

inline plat::ui::Rect PatternOuter(const plat::ui::Rect& b) {
    const int mx = b.Width() / 20;
    const int my = b.Height() / 20;
    return {b.left + mx, b.top + my, b.right - mx, b.bottom - my};
}
inline plat::ui::Rect PatternInner(const plat::ui::Rect& b) {
    const plat::ui::Rect o = PatternOuter(b);
    const int edge = kEdgeRings * kEdgeRingWidth;
    return {o.left + edge, o.top + edge, o.right - edge, o.bottom - edge};
}
inline plat::ui::Rect PatternHalf(const plat::ui::Rect& b) {
    const plat::ui::Rect i = PatternInner(b);
    return {i.left + i.Width() / 8, i.top + i.Height() / 4, i.left + i.Width() * 3 / 8,
            i.bottom - i.Height() / 4};
}
inline plat::ui::Rect PatternDark(const plat::ui::Rect& b) {
    const plat::ui::Rect i = PatternInner(b);
    return {i.left + i.Width() * 5 / 8, i.top + i.Height() / 4, i.left + i.Width() * 7 / 8,
            i.bottom - i.Height() / 4};
}

}  // namespace flash_standin

extern "C" {
// Major version answered by FlashVersion, in bits 16 to 23 (default 10).
using FlashStandinSetVersionFunction = void (*)(int32_t version);
// Non-zero: creating the control fails (E_FAIL from the class factory).
using FlashStandinSetFailCreateFunction = void (*)(int32_t fail);
// Zero: the control has no windowless interface and activates windowed.
using FlashStandinSetWindowlessFunction = void (*)(int32_t windowless);
// Non-zero: creating the HTML document fails.
using FlashStandinSetFailDocumentFunction = void (*)(int32_t fail);
// Column mode: width > 0 draws only the column [x, x + width) over the
// whole height; width 0 goes back to the pattern; width < 0 draws nothing.
using FlashStandinSetColumnFunction = void (*)(int32_t x, int32_t width);
// Fires FSCommand (command, argument) from the newest live control; false
// when there is none.
using FlashStandinFireFSCommandFunction = int32_t (*)(const char* command, const char* argument);
// The log: one line per call, "\n"-ended; a pointer valid until the next
// call of a stand-in function.
using FlashStandinLogFunction = const char* (*)();
using FlashStandinClearLogFunction = void (*)();
// Live controls.
using FlashStandinLiveCountFunction = int32_t (*)();
}
