// The downloads as the engine reports them: one stopped, one downloading,
// one finished and playing, each with its state image and percentage
// (downloads.png shows the first two, downloads-finished.png the third).
//
// The stand-in engine (vodengine.dll beside the program) is registered as
// the engine. A first download handed to the tree starts it, so the engine
// learns the engine message thread; from then on the stand-in reports like
// the vendor's engine: a new download (1075), a download to play at once
// (1076) and progress (1117), each as a block on the process heap.

#include <sstream>
#include <string>
#include <tuple>

#include "engine_block_bytes.h"
#include "host_scenes.h"
#include "mlr/store_records.h"
#include "mlr/tree_messages.h"
#include "mlsv/engine/engine_messages.h"
#include "platform/library.h"
#include "platform/ui/automation.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"
#include "vod_standin_library.h"
#include "vodengine_standin/vodengine_standin.h"

using namespace plat;

namespace reelbox_host {
namespace {

std::string DownloadBlock(const std::u16string& address, const std::u16string& name) {
    engine_test::DownloadFields fields =
        engine_test::NamedDownload(address, name, "C:\\OrvDownload");
    fields.bitrate = "800";
    return engine_test::DownloadBlock(fields);
}

std::string ProgressBlock(const std::u16string& address, float percent, bool finished) {
    return engine_test::ProgressBlock(engine_test::EngineText(address), "", percent, 320,
                                      finished ? 1 : 0);
}

}  // namespace

bool SceneDownloads(ReelboxHost& host, const std::string& folder) {
    const std::string engine = TestProgramFolder() + "/vodengine.dll";
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    if (!tree || !RegisterVodEngine(engine)) {
        return false;
    }
    // 1. A download handed over as the engine thread does; starting it
    //    loads the engine, which learns the engine message thread.
    auto* first = new tagChannelDownload;
    first->address = u"bt://demo/jia";
    first->name = u"纪录片：长江";
    first->saveDir = u"C:\\OrvDownload";
    first->saveFileName = first->name + u".rmvb";
    first->fullPath = first->saveDir + u"\\" + first->saveFileName;
    first->noDiskCheck = 0;
    if (!ui::PostMessage(tree, WM_MTL_ADD_DOWNLOAD, reinterpret_cast<ui::WParam>(first), 0)) {
        delete first;
        return false;
    }
    host.Wait(300);

    // The control loaded the same library; this reaches its test exports.
    const LibraryHandle module = LoadLibrary(engine);
    auto send = reinterpret_cast<VodStandinSendFn>(GetProcAddress(module, "VodStandinSend"));
    auto log = reinterpret_cast<VodStandinLogFn>(GetProcAddress(module, "VodStandinLog"));
    if (send == nullptr || log == nullptr) {
        host.Log("error the stand-in engine has no test exports");
        return false;
    }
    // 2. A new download the vendor list window hears of (1075, lParam 1).
    const std::string yi = DownloadBlock(u"bt://demo/yi", u"电视剧：山海 第1集");
    send(TM_ENGINE_NEW_TASK, yi.data(), yi.size(), 1);
    host.Wait(300);
    // 3. A download to play at once (1076): every other download stops;
    //    when it finishes, auto next starts the first stopped one.
    const std::string bing = DownloadBlock(u"bt://demo/bing", u"电影：春光");
    send(TM_ENGINE_NEW_PLAY_TASK, bing.data(), bing.size(), 0);
    host.Wait(300);
    // 4. Progress: the played one finishes and moves to "已下载".
    for (const auto& [address, percent, finished] :
         {std::tuple{u"bt://demo/jia", 35.0f, false}, std::tuple{u"bt://demo/yi", 62.5f, false},
          std::tuple{u"bt://demo/bing", 100.0f, true}}) {
        const std::string progress = ProgressBlock(address, percent, finished);
        send(TM_ENGINE_PROGRESS, progress.data(), progress.size(), 0);
    }
    host.Wait(400);

    std::string lines;
    log(&lines);
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        host.Log("engine " + AnsiToUtf8(line));
    }
    // The tree opens one group at a time: first "已下载" with the finished
    // download being played, then a click on "正在下载" (the second row under
    // the header) shows the stopped and the running one.
    if (!SaveScenePicture(host, folder, "downloads-finished.png", false)) {
        return false;
    }
    ui::Rect r;
    if (!ui::GetWindowRect(tree, &r)) {
        return false;
    }
    ui::MouseInput click;
    click.action = ui::MouseAction::Click;
    click.screen = ui::Point{r.left + 60, r.top + 20 + 20 + 10};
    ui::LocalAutomation()->SendMouse(click);
    ui::MouseInput away;
    away.screen = ui::Point{r.left + 60, r.bottom - 40};
    ui::LocalAutomation()->SendMouse(away);
    host.Wait(200);
    return SaveScenePicture(host, folder, "downloads.png", false);
}

}  // namespace reelbox_host
