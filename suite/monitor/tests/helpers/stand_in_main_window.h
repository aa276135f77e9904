// A hidden window of a test's own class in place of the monitor's main
// window: what the monitor posts to it stays in the test thread's queue, to
// be read with PeekMessage.
#pragma once

#include "platform/ui/window.h"

inline plat::ui::Hwnd MakeStandInMainWindow(const char* className) {
    plat::ui::WindowClassOptions cls;
    cls.name = className;
    plat::ui::RegisterClass(cls);
    plat::ui::CreateWindowOptions options;
    options.className = cls.name;
    options.style = plat::ui::WS_POPUP;
    return plat::ui::CreateWindowEx(options);
}
