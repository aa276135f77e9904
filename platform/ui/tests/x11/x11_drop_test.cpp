// Files dragged from another program (the XDND protocol) onto the X11
// display's windows: a window that accepts files gets WM_DROPFILES with the
// paths in Windows form; others refuse the drag.
#include <string>

#include "helpers/xdnd_source.h"
#include "platform/ui/shell_drop.h"
#include "x11/x11_fixture.h"

namespace x11_test {
namespace {

std::vector<std::u16string> DroppedPaths(Hdrop drop) {
    std::vector<std::u16string> paths;
    const uint32_t count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (uint32_t i = 0; i < count; ++i) {
        std::u16string path(DragQueryFileW(drop, i, nullptr, 0), u'\0');
        DragQueryFileW(drop, i, path.data(), static_cast<uint32_t>(path.size() + 1));
        paths.push_back(path);
    }
    return paths;
}

TEST_F(X11Test, FilesDraggedFromTheDesktopArriveAsDroppedFiles) {
    const Hwnd accepting =
        Open("拖放 目标", Rect{20, 20, 320, 220}, Rgb(20, 40, 60), WS_POPUP, WS_EX_ACCEPTFILES);
    const Hwnd other = Open("No drops", Rect{400, 20, 600, 220}, Rgb(60, 40, 20));
    const xcb_window_t target = client_->FindByTitle("拖放 目标");
    const xcb_window_t refusing = client_->FindByTitle("No drops");
    ASSERT_NE(target, 0u);
    EXPECT_EQ(client_->Property32(target, "XdndAware"), std::vector<uint32_t>{5});

    // Two files, one with a Chinese name (escaped as a file manager does),
    // and an address that names no local file.
    const std::string list =
        "file:///tmp/%E6%8B%96%E6%94%BE/%E6%AD%8C%E6%9B%B2%20%E4%B8%80.mp3\r\n"
        "# a comment\r\n"
        "file://localhost/tmp/road.mkv\r\n"
        "http://example.invalid/clip.mp4\r\n";
    const ui_test::DragResult drop = ui_test::DragUriList(server_.display(), target, 70, 50, list);
    EXPECT_TRUE(drop.accepted);
    EXPECT_TRUE(drop.listAskedFor);
    EXPECT_TRUE(drop.finished);
    EXPECT_TRUE(drop.finishedAccepted);
    ASSERT_TRUE(PumpUntil([&] { return First(accepting, WM_DROPFILES) != nullptr; }));
    const Hdrop handle = First(accepting, WM_DROPFILES)->wParam;
    EXPECT_EQ(DroppedPaths(handle),
              (std::vector<std::u16string>{u"Z:\\tmp\\拖放\\歌曲 一.mp3", u"Z:\\tmp\\road.mkv"}));
    Point at;
    ASSERT_TRUE(DragQueryPoint(handle, &at));
    EXPECT_EQ(at, (Point{50, 30}));
    DragFinish(handle);

    // A window that does not accept files refuses the drag and gets nothing.
    const ui_test::DragResult refused =
        ui_test::DragUriList(server_.display(), refusing, 450, 50, list);
    EXPECT_FALSE(refused.accepted);
    EXPECT_FALSE(refused.listAskedFor);
    EXPECT_TRUE(refused.finished);
    EXPECT_FALSE(refused.finishedAccepted);
    Pump(100);
    EXPECT_EQ(First(other, WM_DROPFILES), nullptr);
}

}  // namespace
}  // namespace x11_test
