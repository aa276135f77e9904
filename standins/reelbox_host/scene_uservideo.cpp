// The user-video branch after a login: the stand-in client holds an
// uploading, a failed and a paused upload, one that finishes at the first
// poll and two finished ones. The picture shows a queue row with its
// progress fill, an opened row with its bar and buttons, the failed row's
// error tip and the uploaded list.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_scenes.h"
#include "local_media_rows.h"
#include "platform/codepage.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"
#include "uservideo_standin/standin_files.h"

using namespace plat;

namespace reelbox_host {

namespace {

// The client's files for user "demo": id|size|sent|url key|title|path|status bits.
bool WriteClientFiles() {
    const std::filesystem::path folder = uservideo_standin::StandinFolder("clipcore");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The scene waits on this login's lines of the client's log.
    std::filesystem::remove(folder / "log", error);
    std::ofstream script(folder / "script");
    script << "user demo\ncomplete C:\\videos\\harbour.mp4\n";
    std::ofstream uploads(folder / "uploads-demo");
    uploads << "2001|52428800|23592960||海边的早晨|C:\\videos\\morning.mp4|1\n"
            << "2002|10485760|5242880||港口夜景|C:\\videos\\harbour.mp4|1\n"
            << "2003|31457280|0||生日聚会|C:\\videos\\party.mp4|131072\n"
            << "2004|20971520|6291456||山间小路|C:\\videos\\trail.mp4|2\n"
            << "1001|8388608|8388608|v1001|去年的旅行|C:\\videos\\trip.mp4\n"
            << "1002|4194304|4194304|v1002|小猫|C:\\videos\\cat.mp4\n";
    return static_cast<bool>(script) && static_cast<bool>(uploads);
}

std::vector<std::string> ClientLines() {
    std::ifstream log(std::filesystem::path(uservideo_standin::StandinFolder("clipcore")) / "log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The queue's rows exist once the control resumes the running upload: a
// click on the queue before its list arrives opens nothing (a group with
// no rows does not open), and on a busy machine the list can come late.
bool WaitForQueueRows(ReelboxHost& host, uint32_t ms) {
    const std::string resumed = "command 1 C:\\videos\\morning.mp4";
    for (uint32_t waited = 0; waited <= ms; waited += 100) {
        for (const std::string& line : ClientLines()) {
            if (line == resumed) {
                return true;
            }
        }
        host.Wait(100);
    }
    host.Log("error the client's list did not reach the queue in time");
    return false;
}

// What the stand-in client saw, for a scene that fails.
void LogClientLines(ReelboxHost& host) {
    for (const std::string& line : ClientLines()) {
        host.Log("clipcore " + line);
    }
}

void MouseAt(int x, int y, ui::MouseAction action) {
    auto automation = ui::LocalAutomation();
    ui::MouseInput input;
    input.action = action;
    input.screen = ui::Point{x, y};
    automation->SendMouse(input);
}

}  // namespace

bool SceneUserVideo(ReelboxHost& host, const std::string& folder) {
    if (!WriteClientFiles()) {
        host.Log("error writing the client's files");
        return false;
    }
    const std::u16string login = u"uid=demo&level=5";
    host.SendCopyData(2243, login.data(), static_cast<uint32_t>(login.size() * 2));
    // The client loads, the branch is built, the list arrives: a scene
    // that cannot show its rows (no client beside the control) fails here.
    if (!WaitForRow(host, "我的上传", 20000) || !ClickRow(host, "我的上传") ||
        !WaitForRow(host, "正在上传", 20000) || !WaitForQueueRows(host, 20000) ||
        !ClickRow(host, "正在上传") || !WaitForRow(host, "海边的早晨", 20000) ||
        !ClickRow(host, "海边的早晨")) {
        host.Log("error the user-video rows did not show");
        LogClientLines(host);
        return false;
    }
    host.Wait(300);
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    ui::Rect r;
    if (!tree || !ui::GetWindowRect(tree, &r)) {
        return false;
    }
    const int x = r.left + 60;
    // The failed row below the opened one (40 pixels): its error tip.
    MouseAt(x + 40, r.top + 20 + 3 * 20 + 40 + 10, ui::MouseAction::Move);
    host.Wait(900);
    host.Log("rows shown");
    // The screen cut to the control and its tip.
    const ui::Size screen = ui::GetScreenSize();
    ui::SetScreenSize(ui::Size{r.right + 20, r.bottom + 10});
    const std::string path = folder + "/uservideo.png";
    bool saved = ui::SaveScreenPng(path);
    ui::SetScreenSize(screen);
    host.Log((saved ? "saved " : "error saving ") + path);

    // The uploaded list (one open group at a time: the queue closes).
    MouseAt(x, r.top + 20 + 3 * 20 + 40 + 2 * 20 + 10, ui::MouseAction::Click);
    host.Wait(300);
    return SaveScenePicture(host, folder, "uservideo-uploaded.png", false) && saved;
}

}  // namespace reelbox_host
