/*
 * Draws a bar of buttons centred near the top of the video and turns a click on one into a close
 * request posted to the owner, key presses sent to the host window, or a notice in the linked
 * message window. Full screen and window mode, and top-most and end-top-most, are pairs at the
 * same place, one of each visible: BeforePaint picks them from the host's states, and a click
 * swaps them at once. Link must run before clicks can reach the host or the message window. The
 * auto-hide timer hides the bar once the pointer no longer rests on it.
 */
#include "window_buttons.h"

#include "mouse_window.h"
#include "osd_placement.h"
#include "platform/ui/message.h"
#include "player_messages.h"

namespace ui = plat::ui;

namespace {

// The host's keys for what the buttons ask of it.
constexpr ui::WParam kHomeKey = 0x48;  // 'H'
constexpr ui::LParam kHomeKeyData = 0x00230001;
constexpr ui::WParam kFullScreenKey = 0xDC;  // VK_OEM_5
constexpr ui::LParam kFullScreenKeyData = 0x002B0001;
constexpr ui::WParam kTopMostKey = 0x55;  // 'U'
constexpr ui::LParam kTopMostKeyData = 0x00160001;

// BeforePaint shows the full-screen button while this state reads 0 and the window-mode button
// otherwise.
constexpr int32_t kFullScreenState = 2;

}  // namespace

CVEMKGlobalWindow::CVEMKGlobalWindow(const PlayerCallBackTable& callbacks)
    : m_callbacks(callbacks) {}

// Until Link runs, notices are skipped and no keys reach the host.
void CVEMKGlobalWindow::Link(CVEMKTopMessageWindow* message, ui::Hwnd host) {
    m_message = message;
    m_host = host;
}

void CVEMKGlobalWindow::OnCreate() {
    OSDImageItem& ground = AddImage(0, "global\\widget_background.png", "", 0, 0);
    ground.enabled = 0;
    struct Button {
        int32_t id;
        const char* normal;
        const char* focus;
        float x;
        int32_t visible;
    };
    // Each pair shares an x (175 for full screen and window mode, 248 for end-top-most and
    // top-most) with one of each visible at start; BeforePaint then picks from the host's state.
    static constexpr Button kButtons[] = {
        {kBack, "global\\back.png", "global\\back_2.png", 29, 1},
        {kHome, "global\\home.png", "global\\home_2.png", 102, 1},
        {kFullScreen, "global\\fullscreen.png", "global\\fullscreen_2.png", 175, 0},
        {kWindowMode, "global\\windowmode.png", "global\\windowmode_2.png", 175, 1},
        {kEndTopMost, "global\\canceltop.png", "global\\canceltop_2.png", 248, 0},
        {kTopMost, "global\\topscreen.png", "global\\topscreen_2.png", 248, 1},
    };
    for (const Button& button : kButtons) {
        AddImage(button.id, button.normal, button.focus, button.x, 7).visible = button.visible;
    }
    m_designWidth = ground.normalImage.Width();
    m_designHeight = ground.normalImage.Height();
}

void CVEMKGlobalWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, false);
    *out = ScaledRect(Centred(view.left, view.right, m_designWidth, scale.sx),
                      static_cast<float>(view.top) + 15 * scale.sy, m_designWidth, m_designHeight,
                      scale);
}

// 1 for a message from the bar's own window, else 1 when the screen point lies in the bar's
// rectangle, edges included.
int32_t CVEMKGlobalWindow::HitZone(ui::Point screen, ui::Hwnd messageWindow) const {
    if (messageWindow && messageWindow == m_hWnd) {
        return 1;
    }
    return screen.x >= m_rect.left && screen.x <= m_rect.right && screen.y >= m_rect.top &&
                   screen.y <= m_rect.bottom
               ? 1
               : 0;
}

void CVEMKGlobalWindow::ShowNotice(int32_t kind, int32_t defaultState) {
    if (m_message == nullptr) {
        return;
    }
    int32_t state = defaultState;
    if (const CallBackGetState getState = m_callbacks.getState.load()) {
        // When there is a getState callback, the host's answer overrides the default given by the
        // click.
        state = getState(kind);
    }
    if (kind == kNoticeNotAvailable || kind == kNoticeTopMost || kind == kNoticeFullScreen) {
        m_message->SetText(NoticeText(kind, state));
    }
    // Shown for any kind, even one that set no text.
    m_message->Show(3);
}

void CVEMKGlobalWindow::ToggleTopMost() {
    if (const CallBackSetState setState = m_callbacks.setState.load()) {
        setState(1, 0.0f);
    }
}

void CVEMKGlobalWindow::BeforePaint() {
    const CallBackGetState getState = m_callbacks.getState.load();
    if (getState == nullptr) {
        return;
    }
    const auto show = [this](int32_t id, bool shown) {
        if (OSDImageItem* item = FindItem(id)) {
            item->visible = shown ? 1 : 0;
        }
    };
    // A negative answer leaves that pair as it is.
    if (const int32_t fullScreen = getState(kFullScreenState); fullScreen >= 0) {
        show(kFullScreen, fullScreen == 0);
        show(kWindowMode, fullScreen != 0);
    }
    // The top-most pair is read from the host state under the top-most notice kind.
    if (const int32_t topMost = getState(kNoticeTopMost); topMost >= 0) {
        show(kTopMost, topMost == 0);
        show(kEndTopMost, topMost != 0);
    }
}

void CVEMKGlobalWindow::SendKeyToHost(ui::WParam key, ui::LParam lParam) {
    // Without a live host window the key is dropped; otherwise it goes as a key down followed by a
    // key up.
    if (!ui::IsWindow(m_host)) {
        return;
    }
    ui::SendMessage(m_host, ui::WM_KEYDOWN, key, lParam);
    ui::SendMessage(m_host, ui::WM_KEYUP, key, lParam);
}

void CVEMKGlobalWindow::SwapWith(int32_t pressed, int32_t partner) {
    if (OSDImageItem* item = FindItem(pressed)) {
        item->visible = 0;
    }
    if (OSDImageItem* item = FindItem(partner)) {
        item->visible = 1;
    }
}

void CVEMKGlobalWindow::OnClick() {
    // The bar hides on every click, even one with no focused button.
    Hide();
    const OSDImageItem* focused = FocusedItem();
    const int32_t id = focused != nullptr ? focused->id : 0;
    const auto close = [this] {
        if (ui::IsWindow(m_owner)) {
            // Posted rather than sent, so the close request is queued to the owner; Home posts it
            // before sending its key.
            ui::PostMessage(m_owner, WM_PLAYER_CLOSE, 0, 0);
        }
    };
    switch (id) {
        case kBack:
            close();
            break;
        case kHome:
            close();
            SendKeyToHost(kHomeKey, kHomeKeyData);
            break;
        case kFullScreen:
        case kWindowMode:
            // The default is what the click asks for, 1 for full screen, and is used only when the
            // host gives no answer.
            ShowNotice(kNoticeFullScreen, id == kFullScreen ? 1 : 0);
            SendKeyToHost(kFullScreenKey, kFullScreenKeyData);
            // The pair swaps at once without waiting for the host; the next BeforePaint sets it
            // from the host's state again.
            SwapWith(id, id == kFullScreen ? kWindowMode : kFullScreen);
            break;
        case kTopMost:
        case kEndTopMost:
            ShowNotice(kNoticeTopMost, id == kTopMost ? 1 : 0);
            SendKeyToHost(kTopMostKey, kTopMostKeyData);
            SwapWith(id, id == kTopMost ? kEndTopMost : kTopMost);
            break;
        default:
            break;
    }
}

bool CVEMKGlobalWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                             ui::LParam lParam, ui::LResult& result) {
    if (message == ui::WM_TIMER) {
        // Only the auto-hide, which waits while the pointer rests on the
        // bar; the bar leaves the mouse pointer alone.
        if (wParam == kAutoHideTimer) {
            if (IsVisible()) {
                if (!CVEMKMouseWindow::Get().RestsOn(m_rect)) {
                    Hide();
                }
            } else {
                ui::KillTimer(m_hWnd, kAutoHideTimer);
            }
        }
        result = 0;
        // Every timer message stops here, the auto-hide's or any other, never reaching the base
        // handler.
        return true;
    }
    return COSDWindow::ProcessWindowMessage(message, wParam, lParam, result);
}
