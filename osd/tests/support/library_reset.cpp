// The test builds' one more export: puts the library back as a process loads
// it, so each test case starts afresh although the library stays loaded.
// Windows of threads that have ended are gone already; those the calling
// thread still owns are closed here.
#include "dialog_module.h"
#include "dialog_strings.h"
#include "osd_window.h"
#include "platform/ui/window.h"

namespace {

namespace ui = plat::ui;

bool OwnedHere(ui::Hwnd hwnd) {
    return ui::IsWindow(hwnd) && ui::GetWindowThreadProcessId(hwnd) == ui::GetCurrentThreadId();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void OsdResetForTesting() {
    osd::CDialogModule& module = osd::CDialogModule::Get();
    const ui::Hwnd main = module.MainWindow();
    const std::string mainClass = module.MainWindowClass();
    for (const auto& box : module.ResetForTesting()) {
        if (OwnedHere(box->GetHwnd())) {
            box->Close();
        }
    }
    if (OwnedHere(main)) {
        ui::DestroyWindow(main);
    }
    if (!mainClass.empty()) {
        ui::UnregisterClass(mainClass);
    }
    osd::CDialogStrings::GetInstance().ResetForTesting();
}
