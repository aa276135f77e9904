// A view hosting the fake control in a parent window, in process, with
// messages handed to its dispatcher as the player's loop would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "deck_test_support.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/os_version.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player_messages.h"
#include "player_view.h"

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetClockMode(plat::ClockMode::Manual);
        ASSERT_TRUE(plat::Succeeded(plat::com::CoInitialize()));
        plat::com::RegisterControlHostClass();
        CTunedeckView::RegisterWindowClasses();
        plat::ui::CreateWindowOptions options;
        options.className = plat::com::kControlHostClassName;
        options.style = plat::ui::WS_OVERLAPPEDWINDOW | plat::ui::WS_VISIBLE;
        options.width = 640;
        options.height = 360;
        parent_ = plat::ui::CreateWindowEx(options);
        ASSERT_TRUE(parent_);
        ASSERT_TRUE(RegisterFakeVireon());
        view_ = std::make_unique<CTunedeckView>(callbacks_);
        ASSERT_TRUE(view_->Create(parent_, plat::ui::Rect{0, 0, 640, 360},
                                  plat::ui::WS_CHILD | plat::ui::WS_VISIBLE, 0, 0));
        view_->PlayUrl("http://vod.example/v?dur=3600");
        plat::AdvanceClock(2000);
        DrainViewMessages();
        ClearVireonLog();
    }

    void TearDown() override {
        view_.reset();
        plat::ui::DestroyWindow(parent_);
        plat::com::CoUninitialize();
        plat::SetOsVersionOverride(std::nullopt);
    }

    // The view's own messages waiting in the queue, taken out.
    std::vector<plat::ui::MessageId> DrainViewMessages() {
        std::vector<plat::ui::MessageId> taken;
        plat::ui::Msg msg;
        while (plat::ui::PeekMessage(&msg, view_->window(), WM_PLAYER_CLOSE, WM_PLAYER_SEEK)) {
            taken.push_back(msg.message);
        }
        return taken;
    }

    // True when the player thread answers a close request with the close
    // message within the wait.
    bool CloseArrives() {
        // Only the close message is taken: dispatched, it would close.
        for (int i = 0; i < 150; ++i) {
            plat::ui::Msg msg;
            if (plat::ui::PeekMessage(&msg, view_->window(), WM_PLAYER_CLOSE, WM_PLAYER_CLOSE)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int32_t Dispatch(plat::ui::MessageId message, plat::ui::WParam wParam,
                     plat::ui::Hwnd hwnd = plat::ui::kNoWindow) {
        plat::ui::Msg msg;
        msg.hwnd = hwnd ? hwnd : view_->window();
        msg.message = message;
        msg.wParam = wParam;
        return view_->PreTranslateMessage(msg);
    }

    PlayerCallBackTable callbacks_;
    plat::ui::Hwnd parent_;
    std::unique_ptr<CTunedeckView> view_;
};
