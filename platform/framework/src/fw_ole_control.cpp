// Controls whose window is a CWnd, and the start and end steps of their
// libraries.
#include "platform/framework/fw_ole_control.h"

#include <cstdio>

#include "platform/ui/window.h"

namespace plat::fw {

IMPLEMENT_DYNAMIC(COleControl, CWnd)

COleControl::COleControl(const com::ControlOptions& options) : com::ControlBase(options) {}

COleControl::~COleControl() {
    // Destroy the window while the whole object still answers its messages
    // (the bases' destructors would do it when part of it is gone).
    if (m_hWnd && ui::GetWindowThreadProcessId(m_hWnd) == ui::GetCurrentThreadId()) {
        ui::DestroyWindow(m_hWnd);
    }
}

void COleControl::OnWindowCreating(ui::Hwnd window) {
    // From here on the window's procedure is the framework's; the control
    // base's own procedure becomes the one behind it.
    SubclassWindow(window);
}

BOOL COleControlModule::InitInstance() {
    return TRUE;
}

int COleControlModule::ExitInstance() {
    return 0;
}

module_detail::ModuleSteps::ModuleSteps(COleControlModule& module) : module_(module) {
    started_ = module_.InitInstance() != FALSE;
    if (!started_) {
        std::fprintf(stderr, "framework: a control library's start step failed\n");
    }
}

module_detail::ModuleSteps::~ModuleSteps() {
    if (started_) {
        module_.ExitInstance();
    }
}

}  // namespace plat::fw
