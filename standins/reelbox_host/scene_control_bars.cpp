// The playlist tool bar (shown by a click on the playlists node) and the
// info bar (shown by the local disk scan's progress texts).
#include "host_scenes.h"
#include "platform/ui/automation.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {

bool SceneControlBars(ReelboxHost& host, const std::string& folder) {
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    ui::Rect r;
    if (!tree || !ui::GetWindowRect(tree, &r)) {
        return false;
    }
    auto automation = ui::LocalAutomation();
    auto click = [&](int row) {
        ui::MouseInput input;
        input.action = ui::MouseAction::Click;
        input.screen = ui::Point{r.left + 60, r.top + 20 + row * 20 + 10};
        automation->SendMouse(input);
        host.Wait(100);
    };
    // Rows with the root hidden: 我的下载, 本地文件, 播放列表, 音乐榜单.
    click(1);  // 本地文件 opens: 搜索本地媒体文件 is row 2
    click(2);  // starts the disk scan: the info bar shows its progress
    host.Wait(300);
    click(3);  // 播放列表: the tool bar
    host.Wait(200);
    const bool saved = SaveScenePicture(host, folder, "control-bars.png", false);
    click(2);  // stops the scan
    host.Wait(100);
    return saved;
}

}  // namespace reelbox_host
