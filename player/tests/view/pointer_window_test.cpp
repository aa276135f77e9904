// The pointer window in process: where it stands, what hides it, the
// windows whose auto-hide waits while it rests on them, and the view that
// shows it over the video and closes it with the others.
#include <gtest/gtest.h>

#include <utility>

#include "control_bar.h"
#include "deck_module.h"
#include "deck_test_support.h"
#include "mouse_window.h"
#include "osd_fixture.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "pointer_rule.h"
#include "question_windows.h"
#include "view_fixture.h"
#include "volume_windows.h"
#include "window_buttons.h"

namespace ui = plat::ui;

namespace {

// Windows with the design size a skin would give them.
template <typename Window>
class Sized : public Window {
public:
    using Window::Window;
    void Size(int32_t width, int32_t height) {
        this->m_designWidth = width;
        this->m_designHeight = height;
    }
};

// The rectangle a window stands in on the screen.
ui::Rect Placed(ui::Hwnd window) {
    ui::Rect rect;
    ui::GetWindowRect(window, &rect);
    return rect;
}

ui::Point Centre(const ui::Rect& rect) {
    return ui::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class PointerWindowTest : public OsdFixture {
protected:
    void SetUp() override {
        OsdFixture::SetUp();
        MakeOwner(1280, 720);
        Make(pointer_);
    }
    void TearDown() override {
        pointer_.Hide();
        ShowPlayerPointer();  // the system's pointer as the next test expects it
        OsdFixture::TearDown();
    }

    CVEMKMouseWindow& pointer_ = CVEMKMouseWindow::Get();
};

TEST_F(PointerWindowTest, ItStandsBelowTheHotSpotFollowsOverAQuestionAndHidesWithThePointer) {
    ui::SetCursorPos(300, 200);
    ASSERT_EQ(pointer_.Show(0), 0);
    EXPECT_EQ(Placed(pointer_.m_hWnd).left, 300);
    EXPECT_EQ(Placed(pointer_.m_hWnd).top, 201);  // never under the pointer it follows

    // Over a question, every move takes the picture along.
    CVEMKShutDownWindow question(callbacks_);
    Make(question);
    question.Show(0);
    ui::SetCursorPos(640, 400);
    ui::SendMessage(question.m_hWnd, ui::WM_MOUSEMOVE, 0, ui::MakeLParam(5, 5));
    EXPECT_EQ((ui::Point{Placed(pointer_.m_hWnd).left, Placed(pointer_.m_hWnd).top}),
              (ui::Point{640, 401}));

    // Hiding the pointer hides both the system's pointer and the picture.
    EXPECT_EQ(pointer_.HidePointer(), 0);
    EXPECT_FALSE(pointer_.IsVisible());
    EXPECT_LT(CDeckModule::Get().pointerCount, 0);
    ShowPlayerPointer();
    ui::DestroyWindow(pointer_.m_hWnd);
    EXPECT_EQ(pointer_.HidePointer(), -1);  // no window
}

TEST_F(PointerWindowTest, AutoHideWaitsOnlyWhileThePictureRestsOnTheWindow) {
    CVEMKContrlWindow bar(callbacks_);
    Sized<CVEMKVolumeWindow> volume(callbacks_);
    Sized<CVEMKGlobalWindow> buttons(callbacks_);
    Make(bar);
    Make(volume);
    Make(buttons);
    volume.Size(200, 60);
    buttons.Size(300, 60);
    buttons.SetEnabled(1);
    struct Case {
        bool pictureShown;
        bool overWindow;
        bool stays;
    } const cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    const std::pair<const char*, COSDWindow*> windows[] = {
        {"bar", &bar}, {"volume", &volume}, {"buttons", &buttons}};
    for (const auto& [name, window] : windows) {
        for (const Case& c : cases) {
            ASSERT_EQ(window->Show(2), 0);
            // Beside the view, off every window.
            const ui::Point at =
                c.overWindow ? Centre(Placed(window->m_hWnd)) : ui::Point{1300, 10};
            ui::SetCursorPos(at.x, at.y);
            c.pictureShown ? pointer_.Show(0) : pointer_.Hide();
            ui::SendMessage(window->m_hWnd, ui::WM_TIMER, COSDWindow::kAutoHideTimer, 0);
            EXPECT_EQ(window->IsVisible() != 0, c.stays)
                << name << " " << c.pictureShown << c.overWindow;
            window->Hide();
        }
    }
}

using PointerOverViewTest = ViewFixture;

TEST_F(PointerOverViewTest, ThePictureShowsWithThePointerOverTheViewAndGoesOutsideIt) {
    CVEMKMouseWindow& pointer = CVEMKMouseWindow::Get();
    ASSERT_TRUE(ui::IsWindow(pointer.m_hWnd)) << "made with the view";
    EXPECT_FALSE(pointer.IsVisible());
    const ui::Rect view = Placed(view_->window());
    const auto move = [&](int x, int y) {
        ui::SetCursorPos(x, y);
        ui::Msg msg;
        msg.hwnd = view_->window();
        msg.message = ui::WM_MOUSEMOVE;
        msg.pt = {x, y};
        view_->PreTranslateMessage(msg);
    };
    move(view.left + 100, view.top + 100);
    EXPECT_FALSE(pointer.IsVisible()) << "the first move leaves the pointer hidden";
    move(view.left + 120, view.top + 90);
    ASSERT_TRUE(pointer.IsVisible());
    EXPECT_EQ(Placed(pointer.m_hWnd).left, view.left + 120);
    EXPECT_EQ(Placed(pointer.m_hWnd).top, view.top + 91);

    // The pointer timer lets it be inside the view; the right edge is out.
    view_->OnTimer(CTunedeckView::kPointerBackTimer);
    EXPECT_TRUE(pointer.IsVisible());
    ui::SetCursorPos(view.right, view.top + 10);
    view_->OnTimer(CTunedeckView::kPointerBackTimer);
    EXPECT_FALSE(pointer.IsVisible());
    EXPECT_EQ(CDeckModule::Get().pointerCount, 0) << "the system's pointer shows outside";
    move(view.right + 5, view.top + 10);
    EXPECT_FALSE(pointer.IsVisible()) << "moves outside the view never show it";

    move(view.left + 50, view.top + 50);
    ASSERT_TRUE(pointer.IsVisible());
    ui::PostMessage(view_->window(), WM_PLAYER_CLOSE, 0, 0);
    view_->RunLoop();
    EXPECT_FALSE(ui::IsWindow(pointer.m_hWnd)) << "closed with the view";
}

}  // namespace
