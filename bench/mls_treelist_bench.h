// Shared by the tree list benchmarks: a scratch root and the headless
// display, and a 900 x 600 list in a pop-up.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"

namespace mls_bench {

constexpr int kListWidth = 900;
constexpr int kListHeight = 600;

inline std::string& Root() {
    static std::string root;
    return root;
}

// Call first in main: VXT_ROOT and the display for the run.
inline bool PrepareRun() {
    char root[] = "/tmp/mls-treelist-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        return false;
    }
    Root() = root;
    setenv("VXT_ROOT", root, 1);
    setenv("VXT_DISPLAY", "headless", 1);
    return true;
}

inline void EndRun() {
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
}

inline void Pump() {
    plat::ui::Msg msg;
    while (plat::ui::PeekMessage(&msg, plat::ui::Hwnd{}, 0, 0, plat::ui::PM_REMOVE)) {
        plat::ui::DispatchMessage(msg);
    }
}

// A pop-up holding the list, 900 x 600.
template <typename List>
struct ListWindow {
    CWnd frame;
    List list;
    ListWindow() {
        plat::ui::SetScreenSize(plat::ui::Size{1280, 800});
        frame.CreateEx(0, nullptr, u"bench", plat::ui::WS_POPUP | plat::ui::WS_VISIBLE, 0, 0,
                       kListWidth, kListHeight, HWND{}, 0);
        list.Create(u"", plat::ui::WS_CHILD | plat::ui::WS_VISIBLE,
                    RECT{0, 0, kListWidth, kListHeight}, &frame, 0);
        list.InsertColumn(0, u"媒体", 0, kListWidth - 66);
        list.InsertColumn(1, u"状态", 1, 48);
        list.SetShowRoot(FALSE);
        Pump();
    }
    ~ListWindow() {
        list.DestroyWindow();
        frame.DestroyWindow();
        Pump();
    }
};

}  // namespace mls_bench
