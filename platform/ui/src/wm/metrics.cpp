// System metrics, parameters and the one monitor with its work area.
#include "platform/ui/metrics.h"

#include <atomic>

#include "../wm.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"

namespace plat::ui {

using namespace detail;

namespace {

// The edge and thickness that WorkArea cuts from the screen. SetTaskbar writes it under
// TaskbarMutex, not the window-system lock.
struct Taskbar {
    TaskbarEdge edge = TaskbarEdge::None;
    int thickness = 0;
};

std::mutex& TaskbarMutex() {
    // Allocated and never deleted, so the mutex is never destroyed with other statics at exit.
    static auto* m = new std::mutex;
    return *m;
}

Taskbar& TheTaskbar() {
    static Taskbar taskbar;
    return taskbar;
}

// The only monitor handle any query here answers with. An empty MonitorHandle means no monitor.
constexpr MonitorHandle kPrimaryMonitor{1};

Rect ScreenRect() {
    const Size s = GetScreenSize();
    return Rect{0, 0, s.cx, s.cy};
}

// Cuts the taskbar's thickness off the screen on its edge. For example, a 1920 by 1080 screen with
// a 40-pixel bottom taskbar gives a work area bottom of 1040. A negative thickness counts as 0,
// and a thickness past the screen leaves an empty area instead of an inverted one.
Rect WorkArea() {
    Rect work = ScreenRect();
    std::lock_guard<std::mutex> lock(TaskbarMutex());
    // Copied under the lock, so a SetTaskbar racing with the switch cannot mix an old edge with a
    // new thickness.
    const Taskbar t = TheTaskbar();
    const int n = std::max(0, t.thickness);
    switch (t.edge) {
        case TaskbarEdge::Bottom:
            work.bottom = std::max(work.top, work.bottom - n);
            break;
        case TaskbarEdge::Top:
            work.top = std::min(work.bottom, work.top + n);
            break;
        case TaskbarEdge::Left:
            work.left = std::min(work.right, work.left + n);
            break;
        case TaskbarEdge::Right:
            work.right = std::max(work.left, work.right - n);
            break;
        case TaskbarEdge::None:
            break;
    }
    return work;
}

}  // namespace

// Fixed sizes that do not depend on the screen or the window state. Any index not listed answers
// 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return GetScreenSize().cx;
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
            return GetScreenSize().cy;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 17;
        case SM_CYCAPTION:
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 28;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 8;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CXDRAG:
        case SM_CYDRAG:
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_MOUSEWHEELPRESENT:
        case SM_CMONITORS:
            return 1;
        default:
            return 0;
    }
}

// The last argument is ignored. The wheel setting lives in the window manager and is read and
// written under its lock.
bool SystemParametersInfo(uint32_t action, uint32_t uiParam, void* param, uint32_t) {
    switch (action) {
        case SPI_GETWORKAREA:
            if (param == nullptr) {
                return false;
            }
            *static_cast<Rect*>(param) = WorkArea();
            return true;
        case SPI_GETWHEELSCROLLLINES: {
            if (param == nullptr) {
                return false;
            }
            std::lock_guard<std::mutex> lock(Wm().mutex);
            *static_cast<uint32_t*>(param) = Wm().wheelLines;
            return true;
        }
        case SPI_SETWHEELSCROLLLINES: {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            // Any value is stored as given, including 0.
            Wm().wheelLines = uiParam;
            return true;
        }
        default:
            return false;
    }
}

MonitorHandle MonitorFromPoint(Point point, uint32_t flags) {
    // Only MONITOR_DEFAULTTONULL can give no monitor. Any other flag maps an off-screen point to
    // the primary monitor.
    if (ScreenRect().Contains(point) || flags != MONITOR_DEFAULTTONULL) {
        return kPrimaryMonitor;
    }
    return MonitorHandle{};
}

MonitorHandle MonitorFromWindow(Hwnd hwnd, uint32_t flags) {
    Rect r;
    if (!GetWindowRect(hwnd, &r)) {
        return flags == MONITOR_DEFAULTTONULL ? MonitorHandle{} : kPrimaryMonitor;
    }
    // A window counts as on the monitor when any part of its rectangle overlaps the screen.
    if (!Intersect(r, ScreenRect()).IsEmpty() || flags != MONITOR_DEFAULTTONULL) {
        return kPrimaryMonitor;
    }
    return MonitorHandle{};
}

bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* info) {
    if (monitor != kPrimaryMonitor || info == nullptr) {
        return false;
    }
    info->monitor = ScreenRect();
    info->work = WorkArea();
    info->flags = MONITORINFOF_PRIMARY;
    return true;
}

// Both values are replaced together. The next WorkArea or GetMonitorInfo call sees them.
void SetTaskbar(TaskbarEdge edge, int thickness) {
    std::lock_guard<std::mutex> lock(TaskbarMutex());
    TheTaskbar() = Taskbar{edge, thickness};
}

}  // namespace plat::ui
