// A started library with its loop running on its own thread, a flat test
// skin on a 1920 x 1080 screen (scale 1.5) and the callbacks logged.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "box_windows.h"
#include "callback_log.h"
#include "loop_thread.h"
#include "osd_library.h"
#include "platform/ui/display.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"

namespace osd_test {

// Design-space centres of the flat skin's controls.
inline constexpr plat::ui::Point kOkCentre{20 + 65, 230 + 24};
inline constexpr plat::ui::Point kCancelCentre{170 + 65, 230 + 24};
inline constexpr plat::ui::Point kCheckCentre{430 + 75, 240 + 16};
inline constexpr plat::ui::Point kMinimizeCentre{420 + 75, 230 + 24};
inline constexpr float kScale = 1.5f;

inline plat::ui::Point Scaled(plat::ui::Point design) {
    return {static_cast<int>(design.x * kScale), static_cast<int>(design.y * kScale)};
}

class DialogFixture : public ::testing::Test {
protected:
    explicit DialogFixture(Build build = Build::Panelkit) : osd_(LoadOsd(build)) {}

    void SetUp() override {
        plat::ui::SetScreenSize({1920, 1080});
        osd_skin::SkinOptions skin;
        skin.look = osd_skin::SkinLook::Flat;
        ConfigureSkin(skin);
        const std::string folder = PaintTestSkin(skin);
        loop_ = std::make_unique<LoopThread>(osd_);
        loop_->Run([&] {
            EXPECT_EQ(osd_.Init(nullptr, folder.c_str(), nullptr), 0);
            osd_.RegisterResult(&CallbackLog::OnResult);
        });
        main_ = plat::ui::FindWindow("AutoUpdate", "AutoUpdate");
        CallbackLog::Get().Take();
    }

    void TearDown() override {
        loop_->Run([&] {
            for (PanelkitHandle box : boxes_) {
                osd_.Close(box);
            }
        });
        loop_.reset();
    }

    virtual void ConfigureSkin(osd_skin::SkinOptions&) {}

    // A box made on the loop thread, with the logging click callback.
    PanelkitHandle Make(int type) {
        PanelkitHandle box = nullptr;
        loop_->Run([&] { box = osd_.Create(type, &CallbackLog::OnClick); });
        EXPECT_NE(box, nullptr);
        boxes_.push_back(box);
        return box;
    }

    // A key press through the keyboard path, handled before this returns.
    void Press(plat::ui::VirtualKey key) {
        plat::ui::LocalAutomation()->PressKey(key);
        loop_->Sync();
    }

    // A mouse move and a left click at a design point of `box`'s window.
    void ClickAt(plat::ui::Hwnd box, plat::ui::Point design) {
        plat::ui::Rect rect;
        ASSERT_TRUE(plat::ui::GetWindowRect(box, &rect));
        const plat::ui::Point at = Scaled(design);
        const plat::ui::Point screen{rect.left + at.x, rect.top + at.y};
        auto automation = plat::ui::LocalAutomation();
        automation->SendMouse({plat::ui::MouseAction::Move, plat::ui::MouseButton::Left, screen});
        automation->SendMouse({plat::ui::MouseAction::Click, plat::ui::MouseButton::Left, screen});
        loop_->Sync();
    }

    bool FocusShownAt(plat::ui::Hwnd box, plat::ui::Point design) {
        const plat::ui::Point at = Scaled(design);
        return SameRgb(PixelAt(box, at.x, at.y), osd_skin::kFlatButtonFocus);
    }

    const OsdApi& osd_;
    std::unique_ptr<LoopThread> loop_;
    std::vector<PanelkitHandle> boxes_;
    plat::ui::Hwnd main_;
};

}  // namespace osd_test
