// The Castdeck view's key and pointer differences: the volume keys go to
// the host as key presses (at most one per direction every 500 ticks),
// Space is the host's too, F5 and F6 do nothing, a right click never
// reaches the host, and Left and Right never skip.
#include "message_window.h"
#include "mouse_window.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "pointer_rule.h"
#include "qurt_view.h"

namespace ui = plat::ui;

int32_t CqurtPlayerView::PreTranslateMessage(const ui::Msg& msg) {
    const int32_t result = CTunedeckView::PreTranslateMessage(msg);
    // The right click is the player's, with or without a view window.
    return msg.message == ui::WM_RBUTTONUP ? 1 : result;
}

bool CqurtPlayerView::KeyDown(const ui::Msg& msg, const ModifierKeys& modifiers) {
    switch (msg.wParam) {
        case ui::VK_SPACE:
        case ui::VK_F5:
        case ui::VK_F6:
        case ui::VK_ADD:
        case ui::VK_OEM_PLUS:
        case ui::VK_SUBTRACT:
        case ui::VK_OEM_MINUS:
            break;
        default:
            return CTunedeckView::KeyDown(msg, modifiers);
    }
    HidePlayerPointerForKey(m_window);
    switch (msg.wParam) {
        case ui::VK_SPACE:
            Notice(kNoticeNotAvailable);
            return false;  // and on to the host
        case ui::VK_F5:
        case ui::VK_F6:
            return true;
        case ui::VK_ADD:
        case ui::VK_OEM_PLUS:
            VolumeKeyPressed(m_plus);
            return true;
        default:  // the minus keys
            VolumeKeyPressed(m_minus);
            return true;
    }
}

void CqurtPlayerView::VolumeKeyPressed(VolumeKey& direction) {
    // The host sets its volume; the player only passes the key on. The
    // first press always goes; the rest only once the interval is over.
    const double now = static_cast<double>(plat::GetTickCount64());
    if (!direction.sent || now - direction.lastSent > kVolumeKeyIntervalTicks) {
        if (ui::IsWindow(m_parent)) {
            ui::SendMessage(m_parent, ui::WM_KEYDOWN, direction.key, direction.lParam);
        }
        direction.lastSent = now;
        direction.sent = true;
    }
    ShowVolumeLevel();
}

bool CqurtPlayerView::KeptKey(ui::WParam key) const {
    switch (key) {
        case ui::VK_RETURN:
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN:
        case 'C':
        case 'F':
        case 'P':
        case 'Q':
        case 'R':
        case 'T':
        case 'U':
            return true;
        default:
            return false;
    }
}

void CqurtPlayerView::StepWithoutWindow(bool) {
    Notice(kNoticeNotAvailable);  // a live service: nothing to skip
}

std::vector<ui::Hwnd> CqurtPlayerView::CloseOrder() const {
    auto handle = [](const COSDWindow* window) {
        return window != nullptr ? window->m_hWnd : ui::kNoWindow;
    };
    // The loading window is named twice; the second close finds it gone.
    return {handle(m_osd.confirm),
            handle(m_osd.loading),
            handle(m_osd.shutDown),
            CVEMKMouseWindow::Get().m_hWnd,
            handle(m_osd.volumeLevel),
            handle(m_osd.volume),
            handle(m_osd.message),
            handle(m_osd.windowButton),
            handle(m_osd.controlBar),
            handle(m_osd.loading),
            m_guide.m_hWnd,
            m_window};
}
