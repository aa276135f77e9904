/*
 * Installs one filter for a single run of the loop and routes private messages and keys either to
 * the main window or to the top-most visible box, chosen afresh as each message arrives. The
 * filter returns false every time, so each message also goes through normal dispatch.
 */
#include "message_filter.h"

#include "dialog_module.h"
#include "osd_constants.h"
#include "osd_window.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"

namespace osd {

namespace ui = plat::ui;

namespace {

void BringDialogsToFront() {
    const auto box = CDialogModule::Get().TopMostVisibleBox();
    const ui::Hwnd main = CDialogModule::Get().MainWindow();
    // Nothing happens when no box is visible, when there is no main window, or when the top box is
    // already the active window.
    if (!box || !main || ui::GetActiveWindow() == box->GetHwnd()) {
        return;
    }
    // The boxes, owned by the top-most main window, come to the front with it.
    ui::SetForegroundWindow(main);
}

void HandleKey(ui::VirtualKey key) {
    const auto box = CDialogModule::Get().TopMostVisibleBox();
    if (!box) {
        return;
    }
    switch (key) {
        case ui::VK_RETURN:
            box->OnClick();
            break;
        case ui::VK_LEFT:
            box->MoveFocusPrevious();
            break;
        case ui::VK_RIGHT:
            box->MoveFocusNext();
            break;
        default:
            // Other keys return here, so they do not raise the box.
            return;
    }
    // After each handled key the box is raised in z-order, in case the action left it behind.
    box->BringToTop();
}

}  // namespace

bool CWindowMessageFilter::PreTranslateMessage(ui::Msg& msg) {
    const ui::Hwnd main = CDialogModule::Get().MainWindow();
    switch (msg.message) {
        case WM_OSD_MINIMIZE:
            if (main) {
                ui::PostMessage(main, ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
            }
            break;
        case WM_OSD_TOFRONT:
            BringDialogsToFront();
            break;
        case WM_OSD_STOPLOOP:
            if (main) {
                // Stopping the loop becomes a posted WM_DESTROY for the main window.
                ui::PostMessage(main, ui::WM_DESTROY, 0, 0);
            }
            break;
        case ui::WM_KEYDOWN:
            // Any key press the loop reads counts, whatever window it was for.
            HandleKey(static_cast<ui::VirtualKey>(msg.wParam));
            break;
        default:
            break;
    }
    return false;
}

int RunDialogLoop() {
    ui::MessageLoop loop;
    CWindowMessageFilter filter;
    loop.AddFilter(&filter);
    loop.Run();
    // The filter lives on this stack frame, so it must come off the loop before the function
    // returns.
    loop.RemoveFilter(&filter);
    return 0;
}

}  // namespace osd
