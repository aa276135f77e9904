// The exports both builds share.
#include <memory>

#include "dialog_init.h"
#include "dialog_module.h"
#include "message_box.h"
#include "message_filter.h"
#include "osd/panelkit.h"
#include "osd_constants.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "progress_box.h"

namespace ui = plat::ui;
using osd::CDialogModule;

namespace {

// Runs `action` on the live box named by `handle`; does nothing for NULL or
// a closed box.
template <typename Action>
int WithBox(PanelkitHandle handle, Action action) {
    // FindBox returns a shared pointer, so the box stays alive while the action runs even if
    // another thread closes it meanwhile.
    if (auto box = CDialogModule::Get().FindBox(handle)) {
        action(*box);
    }
    // The result is 0 whether or not the handle named a live box.
    return 0;
}

}  // namespace

PANELKIT_API int PanelkitInit(const char* stringsPath, const char* resourceFolder,
                              const char* windowName) {
    osd::InitOptions options;
    options.stringsPath = stringsPath;
    options.resourceFolder = resourceFolder;
    options.windowName = windowName;
    options.defaultWindowName = osd::kDefaultWindowName;
    // No main window procedure is given here, so InitDialogs gets nullptr, which means the default
    // procedure.
    return osd::InitDialogs(options);
}

PANELKIT_API int PanelkitRegisterCallBackOSDResult(PanelkitResultCallback callback) {
    // Stored atomically and loaded again on every report, so registering at any time takes effect;
    // registering NULL stops results from being reported.
    CDialogModule::Get().Callbacks().result.store(callback);
    return 0;
}

PANELKIT_API int PanelkitRegisterCallBackSetChecked(PanelkitCheckCallback callback) {
    CDialogModule::Get().Callbacks().setChecked.store(callback);
    return 0;
}

PANELKIT_API int PanelkitRegisterCallBackGetChecked(PanelkitCheckCallback callback) {
    CDialogModule::Get().Callbacks().getChecked.store(callback);
    return 0;
}

PANELKIT_API PanelkitHandle PanelkitCreate(int boxType, PanelkitClickCallback onClick) {
    CDialogModule& module = CDialogModule::Get();
    // Any type in range other than the progress type makes a message box, and only OSD_BOX_CHECK
    // gives it a check box.
    if (boxType < OSD_BOX_MESSAGE || boxType > OSD_BOX_PROGRESS) {
        return nullptr;
    }
    // Without a window nobody could ever answer the box: refuse it.
    const ui::Hwnd main = module.MainWindow();
    if (!main) {
        return nullptr;
    }
    osd::COSDWindow::Options options;
    // The number is drawn before the window is made, so a failed creation uses up a number that is
    // not given out again.
    options.handle = module.NewHandle();
    options.onClick = onClick;
    options.callbacks = &module.Callbacks();
    options.screen = ui::GetScreenSize();
    std::shared_ptr<osd::COSDWindow> box;
    if (boxType == OSD_BOX_PROGRESS) {
        box = std::make_shared<osd::CWindowProgressBox>(options);
    } else {
        box = std::make_shared<osd::CWindowMessageBox>(options, boxType == OSD_BOX_CHECK);
    }
    // On failure the box is never listed, and it is released when this function returns.
    if (box->CreateBoxWindow(main) != 0) {
        return nullptr;
    }
    // Listed only after its window exists, so no export can find a box whose window creation
    // failed.
    module.AddBox(box);
    return options.handle;
}

PANELKIT_API int PanelkitSetTitle(PanelkitHandle handle, const char* text) {
    return WithBox(handle, [text](osd::COSDWindow& box) { box.SetTitle(text); });
}

PANELKIT_API int PanelkitSetMessage(PanelkitHandle handle, const char* text) {
    return WithBox(handle, [text](osd::COSDWindow& box) { box.SetMessage(text); });
}

PANELKIT_API int PanelkitSetProcess(PanelkitHandle handle, int percent) {
    return WithBox(handle, [percent](osd::COSDWindow& box) { box.SetProgress(percent); });
}

PANELKIT_API int PanelkitSetOKVisible(PanelkitHandle handle, int visible) {
    return WithBox(handle, [visible](osd::COSDWindow& box) { box.SetOKVisible(visible); });
}

PANELKIT_API int PanelkitSetCancelVisible(PanelkitHandle handle, int visible) {
    return WithBox(handle, [visible](osd::COSDWindow& box) { box.SetCancelVisible(visible); });
}

PANELKIT_API int PanelkitSetCheckBoxVisible(PanelkitHandle handle, int visible) {
    return WithBox(handle, [visible](osd::COSDWindow& box) { box.SetCheckBoxVisible(visible); });
}

PANELKIT_API int PanelkitSetCheckBox(PanelkitHandle handle, int checked) {
    return WithBox(handle, [checked](osd::COSDWindow& box) { box.SetCheck(checked); });
}

PANELKIT_API int PanelkitGetCheckBox(PanelkitHandle handle) {
    auto box = CDialogModule::Get().FindBox(handle);
    // 0 for an unknown or closed handle, the same as an unchecked box.
    return box ? box->GetCheck() : 0;
}

PANELKIT_API int PanelkitShowWindow(PanelkitHandle handle, int notifyClicks) {
    CDialogModule& module = CDialogModule::Get();
    // The main window is restored and brought forward even when the handle names no box.
    if (const ui::Hwnd main = module.MainWindow()) {
        ui::ShowWindow(main, ui::SW_RESTORE);
        ui::SetForegroundWindow(main);
    }
    auto box = module.FindBox(handle);
    if (!box) {
        return 0;
    }
    box->SetNotifyClicks(notifyClicks);
    // Show first, then raise the stacking number: from here on, key handling and the front timer
    // treat this box as the top-most visible box.
    box->Show();
    module.RaiseStackNumber(box);
    box->BringToTop();
    if (const ui::Hwnd hwnd = box->GetHwnd()) {
        ui::SetForegroundWindow(hwnd);
    }
    return 0;
}

PANELKIT_API int PanelkitHide(PanelkitHandle handle) {
    return WithBox(handle, [](osd::COSDWindow& box) { box.Hide(); });
}

PANELKIT_API int PanelkitMinimize(void) {
    if (const ui::Hwnd main = CDialogModule::Get().MainWindow()) {
        // Posted rather than called, so the minimise runs in the main window's own message loop.
        ui::PostMessage(main, ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
    }
    return 0;
}

PANELKIT_API int PanelkitMessageLoop(void) {
    return osd::RunDialogLoop();
}

PANELKIT_API int PanelkitMessageLoopStop(void) {
    if (const ui::Hwnd main = CDialogModule::Get().MainWindow()) {
        // The loop's filter answers this message by posting WM_DESTROY to the main window.
        ui::PostMessage(main, osd::WM_OSD_STOPLOOP, 0, 0);
    }
    return 0;
}

PANELKIT_API int PanelkitClose(PanelkitHandle handle) {
    // Taken out of the list before Close, so no other export can find it while its window is being
    // hidden and destroyed.
    if (auto box = CDialogModule::Get().RemoveBox(handle)) {
        box->Close();
    }
    return 0;
}

// Does nothing and always returns 0.
PANELKIT_API int nsqdebug(void) {
    return 0;
}
