// The three exports only the monitor's build has.
#include "dialog_init.h"
#include "dialog_module.h"
#include "osd/panelkit.h"
#include "osd_constants.h"
#include "osd_window.h"

namespace ui = plat::ui;
using osd::CDialogModule;

PANELKIT_API int PanelkitInit2(const char* stringsPath, const char* resourceFolder,
                               const char* windowName, ui::WindowProc mainWindowProc) {
    // Passes the caller's paths, window name and procedure to InitDialogs together with the
    // monitor build's default window name, and returns InitDialogs' result.
    osd::InitOptions options;
    options.stringsPath = stringsPath;
    options.resourceFolder = resourceFolder;
    options.windowName = windowName;
    options.defaultWindowName = osd::kDefaultWatchWindowName;
    options.mainWindowProc = mainWindowProc;
    return osd::InitDialogs(options);
}

PANELKIT_API ui::Hwnd GetMainHwnd(void) {
    return CDialogModule::Get().MainWindow();
}

PANELKIT_API int PanelkitHideMainW(PanelkitHandle handle) {
    CDialogModule& module = CDialogModule::Get();
    if (const ui::Hwnd main = module.MainWindow()) {
        ui::ShowWindow(main, ui::SW_HIDE);
    }
    // Returns 0 whether or not the handle names a box and whether or not that box has a window.
    if (auto box = module.FindBox(handle)) {
        box->Hide();
    }
    return 0;
}
