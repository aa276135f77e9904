// Arrows and Enter: each goes to the first shown window that takes it, in a
// fixed order (the questions, the window buttons, the control bar, the
// volume window), and otherwise steers the video: Left and Right skip, Up
// and Down change the volume, Enter brings up the control bar.
#include "player_messages.h"
#include "player_view.h"

namespace {

bool Shown(const COSDWindow* window) {
    return window != nullptr && window->IsVisible();
}

}  // namespace

// The question, shut-down or window-button window that takes arrows and
// Enter, when one is shown.
static COSDWindow* FocusOwner(CTunedeckView::OsdWindows& osd) {
    for (COSDWindow* window : {osd.confirm, osd.shutDown, osd.windowButton}) {
        if (Shown(window)) {
            return window;
        }
    }
    return nullptr;
}

int32_t CTunedeckView::OnKeyLeft() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusLeft();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
        m_controlBar.FocusLeft();
    } else if (Shown(m_osd.volume)) {
        m_volume.VolumeDown();
    } else {
        StepWithoutWindow(false);
    }
    return 0;
}

int32_t CTunedeckView::OnKeyRight() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusRight();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
        m_controlBar.FocusRight();
    } else if (Shown(m_osd.volume)) {
        m_volume.VolumeUp();
    } else {
        StepWithoutWindow(true);
    }
    return 0;
}

void CTunedeckView::StepWithoutWindow(bool forwards) {
    if (m_controlBar.live) {
        Notice(kNoticeNotAvailable);
    } else {
        Post(forwards ? WM_PLAYER_SKIP_FORWARD : WM_PLAYER_SKIP_BACK);
    }
}

int32_t CTunedeckView::OnKeyUp() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusUp();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
        // The bar's buttons are one row: nothing above them.
    } else if (Shown(m_osd.volume)) {
        m_volume.FocusLeft();
    } else {
        m_volume.VolumeUp();
        ShowVolumeLevel();
    }
    return 0;
}

int32_t CTunedeckView::OnKeyDown() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusDown();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
    } else if (Shown(m_osd.controlBar)) {
        m_volume.Hide();
        m_controlBar.FocusVolumeButton();
    } else {
        m_volume.VolumeDown();
        ShowVolumeLevel();
    }
    return 0;
}

int32_t CTunedeckView::OnKeyEnter() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->Click();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
        m_controlBar.Click();
    } else if (Shown(m_osd.controlBar)) {
        m_volume.Click();
    } else {
        m_controlBar.ShowWithFocus(2);
    }
    return 0;
}
