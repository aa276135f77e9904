// On-screen windows in process: an owner window standing in for the view at
// a chosen size, the host's callbacks as a table the test fills, and the
// view messages the windows post to their owner.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "callback_table.h"
#include "osd_window.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player_messages.h"

class OsdFixture : public ::testing::Test {
protected:
    void SetUp() override {
        COSDWindow::RegisterWindowClass();
        plat::ui::WindowClassOptions cls;
        cls.name = "DeckOsdOwner";
        plat::ui::RegisterClass(cls);
    }
    void TearDown() override {
        if (plat::ui::IsWindow(owner_)) {
            plat::ui::DestroyWindow(owner_);
        }
    }

    void MakeOwner(int width, int height, int x = 0, int y = 0) {
        plat::ui::CreateWindowOptions options;
        options.className = "DeckOsdOwner";
        options.style = plat::ui::WS_POPUP | plat::ui::WS_VISIBLE;
        options.x = x;
        options.y = y;
        options.width = width;
        options.height = height;
        owner_ = plat::ui::CreateWindowEx(options);
        ASSERT_TRUE(owner_);
    }

    // Creates an on-screen window (or one with its own Create) over the
    // owner, hidden.
    template <typename Window>
    void Make(Window& window) {
        plat::ui::Rect rect;
        plat::ui::GetWindowRect(owner_, &rect);
        ASSERT_TRUE(window.Create(owner_, rect, plat::ui::WS_POPUP, plat::ui::WS_EX_NOPARENTNOTIFY,
                                  plat::ui::SW_HIDE));
    }

    // The view messages posted to the owner since the last call, with
    // their first parameters; the control bar's reads of position and
    // duration (one pair at every paint) only when asked for.
    std::vector<std::pair<plat::ui::MessageId, plat::ui::WParam>> Posted(bool reads = false) {
        std::vector<std::pair<plat::ui::MessageId, plat::ui::WParam>> taken;
        plat::ui::Msg msg;
        while (plat::ui::PeekMessage(&msg, owner_, WM_PLAYER_CLOSE, WM_PLAYER_SEEK)) {
            const bool read = msg.message == WM_PLAYER_UPDATE_POSITION ||
                              msg.message == WM_PLAYER_UPDATE_DURATION;
            if (reads || !read) {
                taken.emplace_back(msg.message, msg.wParam);
            }
        }
        return taken;
    }

    plat::ui::Hwnd owner_;
    PlayerCallBackTable callbacks_;
};
