// The upload speed dialog, after the user-video scene: a right click on
// "正在上传" opens its menu, whose speed entry opens the dialog; a custom
// limit of 9 KB/s is refused with the tip under the edit box (the picture
// shows the control with the dialog over it), and the dialog is cancelled.
// Then another user logs in: the branch goes and the client starts again.
#include <algorithm>
#include <string>

#include "host_scenes.h"
#include "local_media_rows.h"
#include "mlc/uservideo/dlg_upload_speed_adjust.h"
#include "mlc/uservideo/upload_actions.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/modal_hook.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {

namespace {

struct SpeedDialogRun {
    std::string path;
    ui::Rect control;
    bool opened = false;
    bool saved = false;
};
SpeedDialogRun g_speedRun;

void Click(ui::Hwnd dialog, int id) {
    ui::SendMessage(ui::GetDlgItem(dialog, id), ui::BM_CLICK, 0, 0);
}

// Second step, in the dialog's loop once the tip has been painted: the
// screen cut to the control and the dialog, then cancel.
void SaveAndCancel(ui::Hwnd dialog, ui::MessageId, uintptr_t id, uint32_t) {
    ui::KillTimer(dialog, id);
    ui::Rect r;
    ui::GetWindowRect(dialog, &r);
    const ui::Size screen = ui::GetScreenSize();
    ui::SetScreenSize(ui::Size{std::max(r.right, g_speedRun.control.right) + 20,
                               std::max(r.bottom, g_speedRun.control.bottom) + 40});
    g_speedRun.saved = ui::SaveScreenPng(g_speedRun.path);
    ui::SetScreenSize(screen);
    Click(dialog, ui::IDCANCEL);
}

// First step: a custom limit below the range, refused by OK.
void TypeTooSlow(ui::Hwnd dialog, ui::MessageId, uintptr_t id, uint32_t) {
    ui::KillTimer(dialog, id);
    Click(dialog, kIdRadioCustom);
    ui::SetWindowText(ui::GetDlgItem(dialog, kIdEditMaxSpeed), "9");
    Click(dialog, ui::IDOK);
    ui::SetTimer(dialog, 2, 400, &SaveAndCancel);
}

}  // namespace

bool SceneUploadSpeed(ReelboxHost& host, const std::string& folder) {
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    g_speedRun = {folder + "/speed-dialog.png", {}, false, false};
    if (!tree || !ui::GetWindowRect(host.hostWindow(), &g_speedRun.control)) {
        return false;
    }
    ui::SetModalHook([](const ui::ModalStart& start) {
        if (start.kind == ui::ModalKind::Menu) {
            ui::LocalAutomation()->AnswerPrompt(start.window, kCmdUploadSpeed);
        } else if (start.kind == ui::ModalKind::Dialog) {
            g_speedRun.opened = true;
            ui::SetTimer(start.window, 1, 200, &TypeTooSlow);
        }
    });
    const bool clicked = ClickRow(host, "正在上传", false, true);
    host.Wait(300);
    ui::SetModalHook({});
    if (!clicked || !g_speedRun.opened) {
        host.Log("error the speed dialog did not open");
        return false;
    }
    host.Log((g_speedRun.saved ? "saved " : "error saving ") + g_speedRun.path);

    // Another user: the branch goes and the client is started again.
    const std::u16string other = u"uid=other&level=5";
    host.SendCopyData(2243, other.data(), static_cast<uint32_t>(other.size() * 2));
    host.Wait(1000);
    host.Log("user changed");
    return g_speedRun.saved;
}

}  // namespace reelbox_host
