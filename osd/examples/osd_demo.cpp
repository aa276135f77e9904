// osd_demo: shows a message box with a check box and a progress box at 40 %
// on the headless display and saves them as osd-message.png and
// osd-progress.png in the folder given (default: the current folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "osd/panelkit.h"
#include "platform/paths.h"
#include "platform/ui/automation.h"
#include "skin_painter.h"

namespace {

namespace ui = plat::ui;

// The dialog window shown last (the library keeps its windows to itself).
ui::Hwnd VisibleBox() {
    // Takes the first visible box-class window in the listing's order. The demo shows one box at a
    // time, so that window is the one just shown.
    for (const ui::WindowInfo& window : ui::LocalAutomation()->ListWindows()) {
        if (window.className == "PanelkitBox" && window.visible) {
            return window.hwnd;
        }
    }
    return ui::kNoWindow;
}

bool Snapshot(const std::filesystem::path& file) {
    const ui::Hwnd box = VisibleBox();
    // The || stops early, so no save is attempted when there is no window.
    if (!box || !ui::LocalAutomation()->SaveWindowPng(box, file.string())) {
        std::fprintf(stderr, "osd_demo: cannot save %s\n", file.c_str());
        return false;
    }
    std::printf("osd_demo: wrote %s\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out =
        std::filesystem::absolute(argc > 1 ? argv[1] : std::filesystem::current_path());
    const std::filesystem::path media = out / "osd-demo-media";
    // This overload throws std::filesystem::filesystem_error when the folders cannot be made.
    std::filesystem::create_directories(media);

    osd_skin::SkinOptions skin;
    skin.folder = media.string();
    // The skin has to exist before PanelkitInit, which is given this media folder. PaintSkin
    // writes into media/autoupdate/messagebox.
    if (!osd_skin::PaintSkin(skin)) {
        std::fprintf(stderr, "osd_demo: cannot paint the skin into %s\n", media.c_str());
        return 1;
    }
    // Supplies the one string, id 70047, that the library reads from its strings file as the font
    // face. The temporary stream is flushed and closed at the end of the statement, before
    // PanelkitInit reads the file.
    const std::filesystem::path strings = media / "strings.xml";
    std::ofstream(strings) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<strings>\n"
                              "  <string id=\"70047\">微软雅黑</string>\n"
                              "</strings>\n";

    // Both paths are converted to the library's Windows form. The skin folder uses the UTF-8
    // conversion.
    if (PanelkitInit(plat::ToWindowsPath(strings.string()).c_str(),
                     plat::ToWindowsPathUtf8(media.string()).c_str(),
                     "AutoUpdate For Vextora") != 0) {
        std::fprintf(stderr, "osd_demo: the dialog library could not start\n");
        return 1;
    }
    // Both boxes are created hidden on this thread with no click callback. The library requires
    // this thread to be the loop thread.
    PanelkitHandle message = PanelkitCreate(OSD_BOX_CHECK, nullptr);
    PanelkitHandle progress = PanelkitCreate(OSD_BOX_PROGRESS, nullptr);
    if (message == nullptr || progress == nullptr) {
        std::fprintf(stderr, "osd_demo: no dialog box\n");
        return 1;
    }

    PanelkitSetTitle(message, "Vextora update");
    PanelkitSetMessage(message, "Version 2.4.1 is ready. Install it now? 现在安装吗？");
    // notifyClicks 0 keeps click callbacks from running. This demo never runs the message loop.
    PanelkitShowWindow(message, 0);
    bool ok = Snapshot(out / "osd-message.png");
    // The message box is hidden before the progress box is shown, so VisibleBox finds the progress
    // box next.
    PanelkitHide(message);

    PanelkitSetTitle(progress, "Updating Vextora");
    PanelkitSetMessage(progress, "Downloading update files... 正在下载更新文件");
    PanelkitSetProcess(progress, 40);
    PanelkitShowWindow(progress, 0);
    // Snapshot comes first so the second image is still written when the first one failed.
    ok = Snapshot(out / "osd-progress.png") && ok;

    PanelkitClose(message);
    PanelkitClose(progress);
    return ok ? 0 : 1;
}
