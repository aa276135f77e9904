// The control-host window class: a window that creates a control from its
// own window text and hosts it over its whole client area.
//
// On WM_CREATE the host reads its window text, a programmatic id
// ("Vendor.Control.1") or a class id ("{...}"), creates the control with the
// default site and activates it in place over the client area. A text that
// names no class the classes root knows (or is empty) gives a host without
// a control; a known class that cannot be created or activated fails the
// window's creation. The host then
// puts its own procedure in front of the window's procedure, so whatever a
// class built on the host class does with WM_SIZE, the control follows the
// client size; a windowless control is painted, hit-tested (WM_NCHITTEST
// answers HTTRANSPARENT where the control is not) and fed mouse and key
// messages by the host (a layered host window erases nothing, so it shows
// only what the control draws). Destroying the window releases the control.
//
// A class built on the host class registers its own procedure and hands
// every message it does not handle to ControlHostProc. The thread that
// creates a host window must have started COM (apartment.h).
#pragma once

#include "platform/com/control_site.h"
#include "platform/ui/window.h"

namespace plat::com {

inline constexpr char kControlHostClassName[] = "VxtControlHost";

// Registers the class for this process; a second call is no error (true).
bool RegisterControlHostClass();

// The keyboard and pointer messages a windowless control takes from the
// window that hosts it; containers of their own forward these too.
bool IsWindowlessInput(ui::MessageId message);

// The host class's procedure, for classes built on it.
ui::LResult ControlHostProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                            ui::LParam lParam);

// Hosts the control of `clsid` in `window` (any window of the calling
// thread) through `site` (the default ControlSite, or a container's own),
// over the client area, with the host's handling described above.
// E_UNEXPECTED when the window hosts a control already.
HResult HostControl(ui::Hwnd window, const Clsid& clsid, ControlSite* site);

// The hosted control as interface `iid`; E_FAIL when the window hosts none.
HResult GetHostedControl(ui::Hwnd window, const Iid& iid, void** object);
template <typename I>
ComPtr<I> GetHostedControl(ui::Hwnd window) {
    ComPtr<I> out;
    GetHostedControl(window, I::kIid, out.PutVoid());
    return out;
}
// The window's site (borrowed), nullptr when it hosts no control.
ControlSite* GetHostSite(ui::Hwnd window);

}  // namespace plat::com
