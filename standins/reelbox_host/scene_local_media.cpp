// Local media with real files: the host adds one file of a generated
// folder, the control scans the folder and sorts the files into categories
// by artist; then a file plays, its property dialog opens, and the keyword
// filter finds files by pinyin and offers the web search for nothing found.
#include "host_scenes.h"
#include "local_media_rows.h"
#include "local_media_setup.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hook.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {

namespace {

constexpr char16_t kDemoFolder[] = u"C:\\Media";
constexpr int kFilePropertyCommand = 0x10008;

// Where the property dialog's picture goes, and whether it was saved: read
// by the timer procedure, which has no other way in.
struct PropertySnapshot {
    std::string path;
    bool saved = false;
};
PropertySnapshot g_propertySnapshot;

// Runs inside the dialog's own loop, so the dialog and its controls have
// had their first paint (the modal hook runs before the loop starts).
void SaveAndCloseDialog(ui::Hwnd dialog, ui::MessageId, uintptr_t id, uint32_t) {
    ui::KillTimer(dialog, id);
    ui::RedrawWindow(dialog, nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW | ui::RDW_ALLCHILDREN);
    g_propertySnapshot.saved = ui::SaveWindowPng(dialog, g_propertySnapshot.path);
    ui::EndDialog(dialog, ui::IDOK);
}

// Opens the property dialog of a file row through its context menu and
// saves the dialog.
bool SavePropertyDialog(ReelboxHost& host, const std::string& row, const std::string& path) {
    g_propertySnapshot = {path, false};
    ui::SetModalHook([&](const ui::ModalStart& start) {
        if (start.kind == ui::ModalKind::Menu) {
            ui::LocalAutomation()->AnswerPrompt(start.window, kFilePropertyCommand);
        } else if (start.kind == ui::ModalKind::Dialog) {
            ui::SetTimer(start.window, 1, 100, &SaveAndCloseDialog);
        }
    });
    ClickRow(host, row, false, true);
    host.Wait(200);
    ui::SetModalHook({});
    const bool saved = g_propertySnapshot.saved;
    host.Log((saved ? "saved " : "error saving ") + path);
    return saved;
}

bool Search(ReelboxHost& host, const std::u16string& keyword) {
    // The control filters 500 ms after the keyword's last change.
    const bool set = host.SetKeyword(keyword) == S_OK;
    host.Wait(800);
    return set;
}

}  // namespace

bool SceneLocalMedia(ReelboxHost& host, const std::string& folder) {
    RegisterMediaTypeIcons();
    const std::vector<WString> files = WriteDemoMedia(kDemoFolder);
    if (files.empty() || host.SetAddMedia(files[0]) != S_OK) {
        return false;
    }
    // The host's add also joins the configured playlist, which opens the
    // playlists (and closes "本地文件"); "本地文件" is opened after that.
    if (!WaitForRow(host, "邓丽君 - 月亮代表我的心.mp3", 20000) || !ClickRow(host, "本地文件") ||
        !WaitForRow(host, "邓丽君", 20000) || !WaitForRow(host, "搜索本地媒体文件", 20000)) {
        return false;
    }
    // The scan of the folder goes on meanwhile: the artist's rows come as
    // it finds them, later on a busy machine.
    ClickRow(host, "邓丽君");
    if (!WaitForRow(host, "邓丽君 - 甜蜜蜜.mp3", 20000)) {
        return false;
    }
    bool ok = SaveScenePicture(host, folder, "local-media.png", false);

    ClickRow(host, "邓丽君 - 月亮代表我的心.mp3", true);
    host.Wait(300);
    ok = SaveScenePicture(host, folder, "playing.png", false) && ok;
    ok = SavePropertyDialog(host, "邓丽君 - 甜蜜蜜.mp3", folder + "/property.png") && ok;

    ok = Search(host, u"tian") && SaveScenePicture(host, folder, "search.png", false) && ok;
    ok =
        Search(host, u"没有这个") && SaveScenePicture(host, folder, "search-none.png", false) && ok;
    return Search(host, u"") && ok;
}

}  // namespace reelbox_host
