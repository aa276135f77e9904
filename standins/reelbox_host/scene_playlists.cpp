// The playlists and the music charts: playlist files and catalogue files
// laid into the data folder, the control made again so that it reads them,
// an entry played, the tool bar's mode menu open; then the charts opened
// with one genre's songs shown and the others still waiting.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_scenes.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/profile_write.h"
#include "platform/ui/automation.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 480;

std::u16string DataFolder() {
    return GetAppDataFolderW() + u"\\zorbiant\\Reelbox";
}

bool WriteText(const std::u16string& path, const std::string& text) {
    const auto native = ToNativePathW(path);
    if (!native) {
        return false;
    }
    std::filesystem::create_directories(std::filesystem::path(*native).parent_path());
    return fs::WriteNativeFileAtomic(*native, text, 0644);
}

std::string Declaration() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
}

// A playlist file with one entry per media file (made of 40 KB each).
bool WritePlaylist(const std::string& name, const std::vector<std::string>& files) {
    std::string xml = Declaration() + "<Root>\r\n<Medias>\r\n";
    for (const std::string& file : files) {
        const std::u16string path = DataFolder() + u"\\Temp\\Demo\\" + Utf8ToUtf16(file);
        if (!WriteText(path, std::string(40960, 'm'))) {
            return false;
        }
        xml += "<PLF Name=\"" + file + "\" NamePinYin=\"\" ExtName=\"" +
               file.substr(file.rfind('.')) + "\" Duration=\"3:45\" FileSize=\"40960\">" +
               Utf16ToUtf8(path) + "</PLF>\r\n";
    }
    return WriteText(DataFolder() + u"\\PlayList\\" + Utf8ToUtf16(name) + u".xml",
                     xml + "</Medias>\r\n</Root>\r\n");
}

bool WriteCatalogue() {
    const std::u16string music = DataFolder() + u"\\Music\\";
    return WriteText(music + u"MusicGenera.xml",
                     Declaration() +
                         "<Channels UpdateTime=\"3600\">\r\n"
                         "<Genera><ID>1</ID><Name>流行</Name></Genera>\r\n"
                         "<Genera><ID>2</ID><Name>摇滚</Name></Genera>\r\n"
                         "<Genera><ID>3</ID><Name>民谣</Name></Genera>\r\n"
                         "</Channels>\r\n") &&
           WriteText(music + u"MusicInGenera1.xml",
                     Declaration() +
                         "<Music UpdateTime=\"600\">\r\n"
                         "<Channel><ID>11</ID><Title>晴天</Title><Artist>周同</Artist>"
                         "<URL>http://127.0.0.1/1.mp3@@@http://127.0.0.1/2.mp3</URL>"
                         "<FileSize>4.1MB</FileSize><FileFormat>mp3</FileFormat></Channel>\r\n"
                         "<Channel><ID>12</ID><Title>夜曲</Title><Artist></Artist>"
                         "<URL>http://127.0.0.1/3.wma</URL><FileSize></FileSize>"
                         "<FileFormat>wma</FileFormat></Channel>\r\n"
                         "<Channel><ID>13</ID><Title>Yellow</Title><Artist>Coldplay</Artist>"
                         "<URL>http://127.0.0.1/4.mp3</URL><FileSize>3.2MB</FileSize>"
                         "<FileFormat>mp3</FileFormat></Channel>\r\n"
                         "</Music>\r\n");
}

}  // namespace

bool ScenePlaylists(ReelboxHost& host, const std::string& folder) {
    // Three playlists, the second the configured default.
    if (!WritePlaylist("默认播放列表", {"晨间新闻.wmv"}) ||
        !WritePlaylist("Road Trip", {"Highway.mp3"}) ||
        !WritePlaylist("我的收藏", {"晴天.mp3", "稻香.mp3", "夜曲.wma", "功夫.rmvb"}) ||
        !WriteText(DataFolder() + u"\\PlayList_Config.xml",
                   Declaration() +
                       "<Root>\r\n<Settings>\r\n<DefaultPlayList>我的收藏</DefaultPlayList>\r\n"
                       "</Settings>\r\n</Root>\r\n") ||
        !WriteCatalogue()) {
        host.Log("error writing the demo's files");
        return false;
    }
    // Statistics and the catalogue go to this machine only.
    const std::u16string ini = GetAppDataFolderW() + u"\\zorbiant\\Reelbox.ini";
    WritePrivateProfileStringW(u"Hosts", u"StatisticsHost", u"127.0.0.1", ini.c_str());
    WritePrivateProfileStringW(u"Hosts", u"SearchHost", u"127.0.0.1", ini.c_str());
    // A new control reads them: its playlists open, the configured one with
    // its entries.
    host.Stop();
    if (!host.Start(kWidth, kHeight)) {
        return false;
    }
    host.Wait(1500);
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    ui::Rect r;
    if (!tree || !ui::GetWindowRect(tree, &r)) {
        return false;
    }
    auto automation = ui::LocalAutomation();
    auto mouse = [&](int row, ui::MouseAction action) {
        ui::MouseInput input;
        input.action = action;
        input.screen = ui::Point{r.left + 70, r.top + 20 + row * 20 + 10};
        automation->SendMouse(input);
        host.Wait(150);
    };
    // Rows: 我的下载, 本地文件, 播放列表, 默认播放列表, Road Trip, 我的收藏 and
    // its four entries, 音乐榜单.
    mouse(7, ui::MouseAction::DoubleClick);  // plays 稻香
    mouse(8, ui::MouseAction::Click);        // selects 夜曲: the tool bar
    host.Wait(200);

    // The mode button's menu is modal: a helper takes the picture and
    // closes it.
    const ui::Hwnd modeButton = ui::GetDlgItem(host.FindChild("List ToolBar"), 154);
    ui::Rect b;
    bool saved = false;
    if (modeButton && ui::GetWindowRect(modeButton, &b)) {
        std::thread camera([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const std::string path = folder + "/playlists.png";
            saved = automation->SaveScreenPng(path);
            automation->PressKey(ui::VK_ESCAPE);
        });
        ui::MouseInput click;
        click.action = ui::MouseAction::Click;
        click.screen = ui::Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        automation->SendMouse(click);
        host.Wait(1000);
        camera.join();
        host.Log((saved ? "saved " : "error saving ") + folder + "/playlists.png");
    } else {
        host.Log("error no mode button");
    }

    // The charts: the playlists folded away, the charts opened, one genre's
    // songs shown.
    mouse(2, ui::MouseAction::Click);  // 播放列表 closes
    mouse(3, ui::MouseAction::Click);  // 音乐榜单: the genres
    host.Wait(500);
    mouse(4, ui::MouseAction::Click);  // 流行: its songs
    host.Wait(500);
    mouse(6, ui::MouseAction::Click);  // selects 夜曲
    saved = SaveScenePicture(host, folder, "charts.png") && saved;
    // 摇滚 has no songs file: it opens on its placeholder while the
    // catalogue is asked (nobody answers here).
    mouse(8, ui::MouseAction::Click);
    host.Wait(300);
    return SaveScenePicture(host, folder, "charts-waiting.png") && saved;
}

}  // namespace reelbox_host
