/*
 * Sets up the dialog library once per process. InitDialogs claims the module's one-time flag,
 * applies the strings file and skin folder when they are given, and registers the main window
 * class under the window name. It then creates a topmost popup main window at the spot
 * MainWindowPosition finds and stores it in the module. It returns 0 only when that window exists.
 */
#include "dialog_init.h"

#include "dialog_module.h"
#include "dialog_strings.h"
#include "osd_constants.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"

namespace osd {

namespace ui = plat::ui;

ui::Point MainWindowPosition(ui::Size screen) {
    // Scales the anchor size by the ratio of screen to design size and halves it. Subtracting that
    // half from the screen centre centres an anchor-sized area.
    const float halfWidth = static_cast<float>(screen.cx / kDesignWidth * kAnchorWidth * 0.5);
    const float halfHeight = static_cast<float>(screen.cy / kDesignHeight * kAnchorHeight * 0.5);
    return ui::Point{static_cast<int>(static_cast<float>(screen.cx / 2) - halfWidth),
                     static_cast<int>(static_cast<float>(screen.cy / 2) - halfHeight)};
}

int InitDialogs(const InitOptions& options) {
    CDialogModule& module = CDialogModule::Get();
    // A second call returns -1 here before changing any state.
    if (!module.MarkInitialised()) {
        return -1;
    }
    CDialogStrings& strings = CDialogStrings::GetInstance();
    // A null path or folder keeps the defaults.
    if (options.stringsPath != nullptr) {
        strings.Load(options.stringsPath);
    }
    if (options.resourceFolder != nullptr) {
        strings.SetResourceFolder(options.resourceFolder);
    }
    const char* name =
        options.windowName != nullptr ? options.windowName : options.defaultWindowName;

    ui::WindowClassOptions windowClass;
    windowClass.name = name;
    windowClass.procedure = options.mainWindowProc;
    windowClass.style = ui::CS_DBLCLKS;
    windowClass.background = ui::Rgb(0, 0, 0);
    // Only a class that registered is recorded in the module, and window creation goes ahead
    // either way.
    if (ui::RegisterClass(windowClass) != 0) {
        module.SetMainWindowClass(windowClass.name);
    }

    const ui::Point position = MainWindowPosition(ui::GetScreenSize());
    ui::CreateWindowOptions window;
    window.className = name;
    window.title = name;
    window.style = ui::WS_POPUPWINDOW | ui::WS_MINIMIZEBOX;
    window.exStyle = ui::WS_EX_TOPMOST;
    window.x = position.x;
    window.y = position.y;
    window.width = ui::CW_USEDEFAULT;
    window.height = ui::CW_USEDEFAULT;
    const ui::Hwnd main = ui::CreateWindowEx(window);
    // The handle is stored even when null, so the module records that creation failed.
    module.SetMainWindow(main);
    return main ? 0 : -1;
}

}  // namespace osd
