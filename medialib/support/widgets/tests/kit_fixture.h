// A stage for the kit's window tests: a top-level window that records the
// private messages its children post, pumping, pointer and key input and
// the virtual clock through the automation interface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mls/settings/skin.h"
#include "mls/settings/skin_resource.h"
#include "mls/skin/skin_module.h"
#include "platform/clock.h"
#include "platform/framework/framework.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"

namespace kit_test {

struct Posted {
    plat::fw::UINT message;
    plat::fw::WPARAM wParam;
    plat::fw::LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

// Records every message in [first, last] and every WM_COMMAND it gets.
class CStage : public plat::fw::CWnd {
public:
    std::vector<Posted> posted;
    std::vector<plat::fw::WPARAM> commands;
    plat::fw::UINT first = 0x3400;
    plat::fw::UINT last = 0x3402;

    plat::fw::LRESULT WindowProc(plat::fw::UINT message, plat::fw::WPARAM wParam,
                                 plat::fw::LPARAM lParam) override {
        if (message >= first && message <= last) {
            posted.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Commands that reach the stage itself (not taken by the control that
    // sent them).
    plat::fw::BOOL OnCommand(plat::fw::WPARAM wParam, plat::fw::LPARAM lParam) override {
        if (CWnd::OnCommand(wParam, lParam)) {
            return TRUE;
        }
        commands.push_back(wParam);
        return FALSE;
    }
};

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skin every kit window paints with (embedded in each test).
        ASSERT_TRUE(SkinControl::GetSkinModule().Init());
        static const bool skinLoaded = [] {
            theSkin.Load();
            return true;
        }();
        (void)skinLoaded;
        theSkinResource.LoadSkin();
        plat::ui::SetScreenSize(plat::ui::Size{1024, 768});
        automation_ = plat::ui::LocalAutomation();
        ASSERT_TRUE(
            stage_.CreateEx(0, nullptr, u"Stage",
                            plat::ui::WS_POPUP | plat::ui::WS_VISIBLE | plat::ui::WS_CLIPCHILDREN,
                            100, 100, 400, 300, plat::fw::HWND{}, 0));
        plat::ui::SetForegroundWindow(stage_.m_hWnd);
        Pump();
    }
    void TearDown() override {
        stage_.DestroyWindow();
        Pump();
        theSkinResource.Release();
        plat::SetClockMode(plat::ClockMode::Real);
    }
    // Timers then run only as Advance moves the clock.
    static void UseVirtualClock() { plat::SetClockMode(plat::ClockMode::Manual); }
    static void Pump() {
        plat::fw::MSG msg;
        while (plat::ui::PeekMessage(&msg, plat::fw::HWND{}, 0, 0, plat::ui::PM_REMOVE)) {
            plat::ui::TranslateMessage(msg);
            plat::ui::DispatchMessage(msg);
        }
    }
    void Mouse(plat::ui::MouseAction action, int x, int y,
               plat::ui::MouseButton button = plat::ui::MouseButton::Left) {
        plat::ui::MouseInput input;
        input.action = action;
        input.button = button;
        input.screen = plat::ui::Point{x, y};
        automation_->SendMouse(input);
        Pump();
    }
    void Key(plat::ui::VirtualKey key) {
        automation_->PressKey(key);
        Pump();
    }
    // Lets `ms` of virtual time pass in 10 ms steps, pumping after each.
    void Advance(uint64_t ms) {
        for (uint64_t done = 0; done < ms; done += 10) {
            automation_->AdvanceClock(10);
            Pump();
        }
    }

    std::unique_ptr<plat::ui::Automation> automation_;
    CStage stage_;
};

}  // namespace kit_test
