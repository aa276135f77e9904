// The view's dispatcher: every message of the player's loop passes here
// first, whatever window it is for, the host's own included. Keys, the
// pointer and the view's own messages are acted on; the answer says whether
// the loop still translates and dispatches the message.
#include "common/event_queue.h"
#include "mouse_window.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player_messages.h"
#include "player_view.h"
#include "pointer_rule.h"

namespace ui = plat::ui;

namespace {

// These are the reasons sent with the exit request; the user's several ways to leave share one
// value.
constexpr int32_t kExitByUser = 1;  // Escape, right click, Alt+Shift+F3
constexpr int32_t kExitByF7 = 2;

bool Shown(const COSDWindow* window) {
    return window != nullptr && window->IsVisible();
}

}  // namespace

// Keys whose press stays with the player after the view messages; any
// other key that got that far also reaches the host.
bool CTunedeckView::KeptKey(ui::WParam key) const {
    // Consulted only after KeyDown answered false: listed keys stop here, and any other key
    // reaches the host.
    switch (key) {
        case ui::VK_RETURN:
        case ui::VK_SPACE:
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN:
        case 'C':
        case 'F':
        case 'M':
        case 'P':
        case 'R':
        case 'T':
        case 'U':
            return true;
        default:
            return false;
    }
}

// Each key's state is read at most once per ModifierKeys object; PreTranslateMessage makes one per
// message, so KeyDown and SystemKeyDown see the same answer.
bool ModifierKeys::Read(ui::VirtualKey key, std::optional<bool>& slot) {
    if (!slot) {
        slot = ui::GetKeyState(key) < 0;  // the high bit: held down
    }
    return *slot;
}

// Several tests below may act on one message; a right button release, for example, is acted on and
// still dispatched.
int32_t CTunedeckView::PreTranslateMessage(const ui::Msg& msg) {
    const ModifierKeys modifiers;

    if (msg.message == ui::WM_MOUSEMOVE) {
        PointerMove(msg);
    }
    if (msg.message == ui::WM_RBUTTONUP && ui::IsWindow(m_window)) {
        if (!HideShownWindows()) {
            RequestExit(kExitByUser);
        }
    }
    // A key KeyDown consumes returns 1 here; one it lets through falls to the key rule at the end.
    if (msg.message == ui::WM_KEYDOWN && KeyDown(msg, modifiers)) {
        return 1;
    }
    // Close ends here with 1; the other view messages are acted on and then still dispatched to
    // the view window.
    if (msg.message >= WM_PLAYER_CLOSE && msg.message <= WM_PLAYER_SEEK) {
        if (msg.message == WM_PLAYER_CLOSE) {
            Close(true);
            return 1;
        }
        ViewMessage(msg);
    }
    // A double click never reaches any window; with both windows present it gives the keyboard
    // focus back to the host.
    if (msg.message == ui::WM_LBUTTONDBLCLK) {
        if (ui::IsWindow(m_window) && ui::IsWindow(m_parent)) {
            ui::SetFocus(m_parent);
        }
        return 1;
    }
    if (msg.message == ui::WM_SYSKEYDOWN) {
        return SystemKeyDown(msg, modifiers) ? 1 : 0;
    }
    if (msg.message == ui::WM_KEYDOWN) {
        if (KeptKey(msg.wParam)) {
            return 1;
        }
        // Any other key goes to the host by SendMessage and, with 0, is dispatched to its own
        // window as well.
        ForwardToParent(msg);
    }
    return 0;
}

// True when the key is consumed here; false when it goes on to the view
// messages and the final key rule.
bool CTunedeckView::KeyDown(const ui::Msg& msg, const ModifierKeys& modifiers) {
    // Every key reaching the base handler hides the pointer first, whatever it then does.
    HidePlayerPointerForKey(m_window);
    switch (msg.wParam) {
        case ui::VK_RETURN:
            OnKeyEnter();
            return false;
        case ui::VK_ESCAPE:
            OnBack();
            return true;
        // Space posts a play or pause message back to the view window; both land in ViewMessage's
        // TogglePause on a later pass through this dispatcher.
        case ui::VK_SPACE:
            if (m_controlBar.live) {
                Notice(kNoticeNotAvailable);
            } else {
                Post(m_controlBar.playing() ? WM_PLAYER_PAUSE : WM_PLAYER_PLAY);
            }
            return false;
        case ui::VK_LEFT:
            OnKeyLeft();
            return false;
        case ui::VK_RIGHT:
            OnKeyRight();
            return false;
        case ui::VK_UP:
            OnKeyUp();
            return false;
        case ui::VK_DOWN:
            OnKeyDown();
            return false;
        case 'C':
        case 'P':
        case 'R':
        case 'T':
            Notice(kNoticeNotAvailable);
            return false;
        // F and these function keys only show the notice and are consumed, unlike C, P, R and T,
        // which go on to the key rule.
        case 'F':
        case ui::VK_F1:
        case ui::VK_F3:
        case ui::VK_F5:
        case ui::VK_F6:
        case ui::VK_F8:
        case ui::VK_F9:
        case ui::VK_F10:
        case ui::VK_F11:
            Notice(kNoticeNotAvailable);
            return true;
        case ui::VK_ADD:
        case ui::VK_OEM_PLUS:
            m_volume.KeyVolumeUp();
            ShowVolumeLevel();
            return true;
        case ui::VK_SUBTRACT:
        case ui::VK_OEM_MINUS:
            m_volume.KeyVolumeDown();
            ShowVolumeLevel();
            return true;
        case ui::VK_F2:
            m_volume.ToggleMute();
            ShowVolumeLevel();
            return true;
        // F4 moves the focus into the window-button bar, or else the control bar, when one is
        // shown, and returns false so the host gets F4 too; with neither shown it is consumed.
        case ui::VK_F4:
            if (Shown(m_osd.windowButton)) {
                if (m_osd.windowButton->FocusedItem() == nullptr) {
                    m_osd.windowButton->FocusFirst();
                    m_osd.windowButton->Refresh(255);
                }
                return false;
            }
            if (Shown(m_osd.controlBar)) {
                if (m_controlBar.FocusedItem() == nullptr) {
                    m_controlBar.FocusDefault();
                    m_controlBar.Refresh(255);
                }
                return false;
            }
            return true;
        case ui::VK_F7:
            RequestExit(kExitByF7);
            return true;
        case ui::VK_F12:
            m_windowButtons.ToggleTopMost();
            Notice(kNoticeTopMost);
            return true;
        // Unlisted keys are always consumed; the notice appears only when Control, Alt and Shift
        // are all up.
        default:
            if (!modifiers.control() && !modifiers.alt() && !modifiers.shift()) {
                Notice(kNoticeNotAvailable);
            }
            return true;
    }
}

bool CTunedeckView::SystemKeyDown(const ui::Msg& msg, const ModifierKeys& modifiers) {
    const bool alt = modifiers.alt();
    // Alt+Return shows the full-screen notice, goes to the host and is dispatched as well; Return
    // without Alt is consumed.
    if (msg.wParam == ui::VK_RETURN) {
        if (!alt) {
            return true;
        }
        Notice(kNoticeFullScreen);
        ForwardToParent(msg);
        return false;
    }
    if (!alt || !modifiers.shift()) {
        return true;  // Alt+F4 included: the host never sees it
    }
    // With Alt and Shift held, W, S, A, D, E and R stand in for the arrows, Enter and Back, and F3
    // asks to exit; any of them is consumed.
    switch (msg.wParam) {
        case 'W':
            OnKeyUp();
            break;
        case 'S':
            OnKeyDown();
            break;
        case 'A':
            OnKeyLeft();
            break;
        case 'D':
            OnKeyRight();
            break;
        case 'E':
            OnKeyEnter();
            break;
        case 'R':
            OnBack();
            break;
        case ui::VK_F3:
            RequestExit(kExitByUser);
            break;
        default:
            break;
    }
    return true;
}

void CTunedeckView::PointerMove(const ui::Msg& msg) {
    // A move to the same screen point as the last one is ignored, so repeated moves without motion
    // change nothing.
    if (msg.pt == m_lastPointer) {
        return;
    }
    m_lastPointer = msg.pt;
    if (!ui::IsWindow(m_window)) {
        return;
    }
    // The first move after the view appears leaves the pointer hidden, its
    // picture too.
    const bool pointerShown = m_firstMove;
    // Example: with m_firstMove false, a move only sets it; the next move shows the pointer and
    // lets the picture follow.
    if (m_firstMove) {
        ShowPlayerPointer();
    } else {
        m_firstMove = true;
    }
    // Bars are still raised on the first move; only the pointer and its picture wait.
    const bool raised = ShowByPointer(msg);
    if (pointerShown) {
        FollowPointer(msg.pt, raised);
    }
}

bool CTunedeckView::ShowByPointer(const ui::Msg& msg) {
    // Only over the host in front, and never over a question.
    if (ui::GetForegroundWindow() != m_parent || Shown(m_osd.confirm) || Shown(m_osd.shutDown)) {
        return false;
    }
    // raised tells FollowPointer that a bar came up during this move, so the pointer picture must
    // be put back in front.
    bool raised = false;
    if (m_windowButtons.HitZone(msg.pt, msg.hwnd)) {
        if (!m_windowButtons.IsVisible()) {
            raised = m_windowButtons.Show(2) == 0;
        }
    } else if (m_windowButtons.IsVisible()) {
        m_windowButtons.Hide();
    }
    if (m_controlBar.HitZone(msg.pt, msg.hwnd) && !m_controlBar.IsVisible()) {
        m_controlBar.ShowWithFocus(2);
        raised = raised || m_controlBar.IsVisible();
    }
    return raised;
}

void CTunedeckView::FollowPointer(ui::Point screen, bool raised) {
    ui::Rect view;
    if (!ui::IsWindowVisible(m_window) || !ui::GetWindowRect(m_window, &view) ||
        !view.Contains(screen)) {
        return;  // outside, the view's pointer timer hides the picture
    }
    CVEMKMouseWindow& pointer = CVEMKMouseWindow::Get();
    if (!pointer.IsVisible()) {
        pointer.Show(0);  // a window that appears comes in front
        return;
    }
    pointer.Place();
    if (raised) {
        // In front of the bar this move brought up.
        ui::WindowPos pos;
        pos.insertAfter = ui::HWND_TOP;
        pos.flags = ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE;
        ui::SetWindowPos(pointer.m_hWnd, pos);
    }
}

// The level window always shows; the volume window is repainted only when it is already visible.
void CTunedeckView::ShowVolumeLevel() {
    m_volumeLevel.Show(2);
    if (m_volume.IsVisible()) {
        m_volume.Paint(255);
    }
}

void CTunedeckView::ViewMessage(const ui::Msg& msg) {
    switch (msg.message) {
        case WM_PLAYER_PAUSE:
        case WM_PLAYER_PLAY:
            TogglePause();
            break;
        case WM_PLAYER_UPDATE_DURATION:
            m_controlBar.duration = GetDuration();
            break;
        case WM_PLAYER_UPDATE_POSITION:
            m_controlBar.position = GetPosition();
            break;
        case WM_PLAYER_SKIP_BACK:
            Skip(false);
            break;
        case WM_PLAYER_SKIP_FORWARD:
            Skip(true);
            break;
        case WM_PLAYER_SEEK:
            SeekToPercent(static_cast<uint32_t>(msg.wParam));
            break;
        default:
            break;
    }
}

int32_t CTunedeckView::RequestExit(int32_t reason) {
    // While the confirm is up, an exit request is dropped and 0 is returned; otherwise 1 is
    // returned even if the queue refused the message.
    if (Shown(m_osd.confirm)) {
        return 0;
    }
    QueueMsg message;
    message.event = MSG_EVE_PLAYER_EXIT;
    message.value = reason;
    CEventQueue::GetInstance().TrySend(message, 0);  // a full or missing queue loses it
    return 1;
}

bool CTunedeckView::HideShownWindows() {
    bool any = false;
    // Each shown window is hidden, not only the first, and any tells the caller whether Back or a
    // right click was spent on closing windows instead of exiting.
    for (COSDWindow* window : {m_osd.volume, m_osd.controlBar, m_osd.shutDown}) {
        if (Shown(window)) {
            window->Hide();
            any = true;
        }
    }
    if (Shown(m_osd.confirm)) {
        m_osd.confirm->Hide();
        any = true;
    }
    return any;
}

int32_t CTunedeckView::OnBack() {
    if (!ui::IsWindow(m_window)) {
        return 0;
    }
    if (!HideShownWindows()) {
        RequestExit(kExitByUser);
    }
    return 0;
}

void CTunedeckView::ForwardToParent(const ui::Msg& msg) {
    // A message already aimed at the host is not sent again, since the loop dispatches it there.
    if (ui::IsWindow(m_parent) && msg.hwnd != m_parent) {
        ui::SendMessage(m_parent, msg.message, msg.wParam, msg.lParam);
    }
}

// Posting to the view window routes the message back through this dispatcher; without the window
// it is dropped.
void CTunedeckView::Post(ui::MessageId message, ui::WParam wParam) {
    if (ui::IsWindow(m_window)) {
        ui::PostMessage(m_window, message, wParam, 0);
    }
}

void CTunedeckView::Notice(int32_t kind) {
    m_windowButtons.ShowNotice(kind, 0);
}
