// The view's timers: the black-screen probe that shows the loading window
// over a black video (80), the pointer brought back outside the view (2) and
// hidden while it rests over the host (1).
#include "deck_module.h"
#include "mouse_window.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "player_view.h"
#include "pointer_rule.h"

namespace ui = plat::ui;

namespace {

bool Shown(const COSDWindow* window) {
    return window != nullptr && window->IsVisible();
}

}  // namespace

int32_t CTunedeckView::IsBlackScreen() {
    if (!ui::IsWindow(m_window) || !ui::IsWindowVisible(m_window)) {
        return 0;
    }
    ui::Dc screen = ui::GetDC(ui::kNoWindow);
    ui::Rect rect;
    ui::GetWindowRect(m_window, &rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // Rows at a quarter and three quarters; more columns on the old system,
    // whose overlay shows black until the first frame.
    const int columns = m_oldSystem ? 100 : 4;
    int32_t black = 1;
    for (int row : {1, 3}) {
        const int y = static_cast<int>(static_cast<float>(rect.top + h * row * 0.25));
        for (int j = 1; j < columns; ++j) {
            const int x = static_cast<int>(
                static_cast<float>(rect.left + static_cast<double>(w) * j / columns));
            if (ui::GetPixel(screen, x, y) != 0) {
                black = 0;
                break;
            }
        }
    }
    ui::ReleaseDC(ui::kNoWindow, screen);
    return black;
}

void CTunedeckView::ShowLoadingIfBlack() {
    COSDWindow* loading = m_osd.loading;
    const bool question = Shown(m_osd.shutDown) || Shown(m_osd.confirm);
    if (loading != nullptr && !loading->IsVisible() && m_blackScreen && !question) {
        loading->Show(0);
    }
    if (loading != nullptr && m_loading == 0 && loading->IsVisible() && !m_blackScreen) {
        loading->Hide();
    }
}

void CTunedeckView::OnTimer(uintptr_t id) {
    if (id == kProbeTimer) {
        m_blackScreen = IsBlackScreen();
        ShowLoadingIfBlack();
    } else if (id == kPointerBackTimer) {
        ui::Point cursor;
        ui::Rect rect;
        if (ui::GetCursorPos(&cursor) && ui::GetWindowRect(m_window, &rect) &&
            !rect.Contains(cursor)) {
            // Outside the view the picture goes and the real pointer shows.
            CVEMKMouseWindow::Get().HidePointer();
            ShowPlayerPointer();
        }
    }
    if (id == kPointerHideTimer && ui::IsWindowVisible(m_window)) {
        ui::Point cursor;
        ui::Rect parent;
        if (ui::GetCursorPos(&cursor) && ui::GetWindowRect(m_parent, &parent) &&
            cursor.x >= parent.left && cursor.x <= parent.right && cursor.y >= parent.top &&
            cursor.y <= parent.bottom) {
            HidePlayerPointer();
        }
    }
}

void CTunedeckView::OnSize(int32_t width, int32_t height) {
    if (!m_oldSystem) {
        return;
    }
    COSDWindow* loading = m_osd.loading;
    if (loading != nullptr) {
        if (IsBlackScreen()) {
            if (!Shown(m_osd.shutDown) && !Shown(m_osd.confirm)) {
                loading->Show(0);
            }
        } else if (m_loading == 0) {
            loading->Hide();
        }
    }
    if (width != 0 || height != 0) {
        m_volumeLevel.ClearMuteSuppression();
        return;
    }
    // Minimised or collapsed: nothing may float over an absent video, the
    // mute mark included until the view has a size again.
    for (COSDWindow* window : {m_osd.loading, m_osd.windowButton, m_osd.controlBar, m_osd.message,
                               m_osd.volumeLevel, m_osd.volume, m_osd.shutDown}) {
        if (window != nullptr && ui::IsWindow(window->m_hWnd)) {
            window->Hide();
        }
    }
    m_volumeLevel.HideMuteIndicator();
    if (m_osd.confirm != nullptr) {
        m_osd.confirm->Hide();
    }
}
