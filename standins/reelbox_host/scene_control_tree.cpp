// The control as it opens: the fixed nodes, with the pointer over one row.
#include "host_scenes.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {

bool SaveScenePicture(ReelboxHost& host, const std::string& folder, const std::string& name,
                      bool wholeFrame) {
    const std::string path = folder + "/" + name;
    const bool saved = ui::SaveWindowPng(wholeFrame ? host.frame() : host.hostWindow(), path);
    host.Log((saved ? "saved " : "error saving ") + path);
    return saved;
}

bool SceneControlTree(ReelboxHost& host, const std::string& folder) {
    host.Wait(200);
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    ui::Rect r;
    if (!tree || !ui::GetWindowRect(tree, &r)) {
        return false;
    }
    // The third row ("本地文件") under the pointer: the hot row.
    auto automation = ui::LocalAutomation();
    ui::MouseInput move;
    move.action = ui::MouseAction::Move;
    move.screen = ui::Point{r.left + 60, r.top + 20 + 2 * 20 + 10};
    automation->SendMouse(move);
    host.Wait(100);
    return SaveScenePicture(host, folder, "control-tree.png", false);
}

}  // namespace reelbox_host
