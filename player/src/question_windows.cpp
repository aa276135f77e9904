/*
 * Two question windows share one base. AddButtons lays a disabled background and two button
 * images, focuses the first and takes the design size from the background. CalcRect scales that
 * size to the view, centres it across and sets it 180 scaled units below the view's top. Mouse
 * moves are handled here instead of in the base window: a hover that reports a change repaints,
 * and the pointer picture is placed again. Each subclass's OnCreate picks its pictures, and its
 * OnClick acts on the id that FocusedId returns.
 */
#include "question_windows.h"

#include "mouse_window.h"
#include "osd_placement.h"
#include "platform/ui/message.h"

namespace ui = plat::ui;

namespace {

constexpr int32_t kShutDownState = 0xFF00;

}  // namespace

void CQuestionWindow::AddButtons(const char* first, const char* firstFocus, float firstX,
                                 const char* second, const char* secondFocus, float secondX,
                                 float y) {
    // The background takes id 0, the same as FocusedId's answer when nothing is focused, so
    // neither OnClick acts on it.
    OSDImageItem& ground = AddImage(0, "shutdown\\background.png", "", 0, 0);
    ground.enabled = 0;
    AddImage(kFirstButton, first, firstFocus, firstX, y).focused = 1;
    AddImage(kSecondButton, second, secondFocus, secondX, y);
    // CalcRect scales these two values, so AddButtons must have run before the window is placed.
    m_designWidth = ground.normalImage.Width();
    m_designHeight = ground.normalImage.Height();
}

int32_t CQuestionWindow::FocusedId() {
    const OSDImageItem* focused = FocusedItem();
    return focused != nullptr ? focused->id : 0;
}

void CQuestionWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, m_scaleTexts);
    *out = ScaledRect(Centred(view.left, view.right, m_designWidth, scale.sx),
                      static_cast<float>(view.top) + 180 * scale.sy, m_designWidth, m_designHeight,
                      scale);
}

bool CQuestionWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                           ui::LParam lParam, ui::LResult& result) {
    if (message == ui::WM_MOUSEMOVE) {
        // The focus stays on its button while the pointer is over nothing.
        if (Hover(ui::Point{ui::XFromLParam(lParam), ui::YFromLParam(lParam)}, true)) {
            Refresh(255);
        }
        CVEMKMouseWindow& pointer = CVEMKMouseWindow::Get();
        if (pointer.enabled()) {
            pointer.Place();  // the picture follows the pointer over the question
        }
        // Answering true with 1 keeps the move from the base window's handling.
        result = 1;
        return true;
    }
    return COSDWindow::ProcessWindowMessage(message, wParam, lParam, result);
}

void CVEMKShutDownWindow::OnCreate() {
    AddButtons("shutdown\\shutdown.png", "shutdown\\shutdown_2.png", 190, "shutdown\\cancel.png",
               "shutdown\\cancel_2.png", 320, 120);
}

void CVEMKShutDownWindow::OnClick() {
    switch (FocusedId()) {
        case kFirstButton:
            // The host shuts the computer down; the question stays.
            if (const CallBackSetState setState = m_callbacks.setState.load()) {
                setState(kShutDownState, 1.0f);
            }
            break;
        case kSecondButton:
            Hide();
            break;
        default:
            break;
    }
}

void COSDConfirmWindow::OnCreate() {
    m_scaleTexts = true;
    OSDTextItem& title = AddText(kTitleText, 20, 20);
    title.size = m_onlineTv ? 20 : 18;
    title.colour = m_onlineTv ? 0xFFFFFFFF : 0xFF2B353B;
    OSDTextItem& message = AddText(kMessageText, 20, 80);
    message.size = m_onlineTv ? 20 : 18;
    message.colour = 0xFFFFFFFF;
    AddButtons("button\\ok.png", "button\\ok_2.png", 10, "button\\cancel.png",
               "button\\cancel_2.png", 220, 210);
}

void COSDConfirmWindow::OnClick() {
    const int32_t id = FocusedId();
    if (id == kFirstButton || id == kSecondButton) {
        Hide();
    }
}
