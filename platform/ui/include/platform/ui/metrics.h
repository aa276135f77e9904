// System metrics and parameters: the sizes of the window frame parts the
// layer draws, set once for every process, and the few settings callers read
// (work area, wheel lines).
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace plat::ui {

// GetSystemMetrics indexes, with their values.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;  // width of a vertical bar
inline constexpr int SM_CYHSCROLL = 3;  // height of a horizontal bar
inline constexpr int SM_CYCAPTION = 4;  // caption height
inline constexpr int SM_CXBORDER = 5;   // WS_BORDER line
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;  // WS_DLGFRAME without WS_BORDER
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;  // smallest thumb
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;  // arrow height of a vertical bar
inline constexpr int SM_CXHSCROLL = 21;  // arrow width of a horizontal bar
inline constexpr int SM_CXSIZE = 30;     // caption button
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;  // WS_THICKFRAME
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;  // double-click distance
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;  // WS_EX_CLIENTEDGE
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
inline constexpr int SM_CMONITORS = 80;

// The metric's value; 0 for an index the layer does not know.
int GetSystemMetrics(int index);

// SystemParametersInfo actions used by the suite.
inline constexpr uint32_t SPI_GETWORKAREA = 0x0030;          // param: Rect*
inline constexpr uint32_t SPI_GETWHEELSCROLLLINES = 0x0068;  // param: uint32_t*
inline constexpr uint32_t SPI_SETWHEELSCROLLLINES = 0x0069;  // uiParam: lines
// Wheel lines meaning "a page per notch".
inline constexpr uint32_t WHEEL_PAGESCROLL = 0xFFFFFFFFu;

// Reads or sets a parameter. False for an unknown action or a null output.
// Settings are the process's (tests set them; nothing is stored).
bool SystemParametersInfo(uint32_t action, uint32_t uiParam, void* param, uint32_t winIni = 0);

// ---------------------------------------------------------------------------
// The one monitor: the whole screen, with a work area that leaves out a
// taskbar along one edge (none until a test or the demo places one).

struct MonitorHandle {
    uintptr_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(MonitorHandle, MonitorHandle) = default;
};

inline constexpr uint32_t MONITOR_DEFAULTTONULL = 0;
inline constexpr uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;
inline constexpr uint32_t MONITORINFOF_PRIMARY = 1;

struct MonitorInfo {
    Rect monitor;  // the screen
    Rect work;     // the screen less the taskbar
    uint32_t flags = MONITORINFOF_PRIMARY;
};

// The monitor of a window or point: the one monitor, or a null handle with
// MONITOR_DEFAULTTONULL when the window or point lies wholly off it.
MonitorHandle MonitorFromWindow(Hwnd hwnd, uint32_t flags);
MonitorHandle MonitorFromPoint(Point point, uint32_t flags);
bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* info);

enum class TaskbarEdge { None, Bottom, Top, Left, Right };
// Places a taskbar of `thickness` pixels along an edge (None removes it).
void SetTaskbar(TaskbarEdge edge, int thickness);

}  // namespace plat::ui
