// Arrows and Enter: each goes to the first shown window that takes it, in a
// fixed order (the questions, the window buttons, the control bar), and
// otherwise steers the video.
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
        m_osd.controlBar->FocusLeft();
    } else if (Shown(m_osd.volume)) {
        // The volume window steps the volume itself once it exists.
    } else {
        StepWithoutWindow(false);
    }
    return 0;
}

int32_t CTunedeckView::OnKeyRight() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusRight();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
        m_osd.controlBar->FocusRight();
    } else if (Shown(m_osd.volume)) {
    } else {
        StepWithoutWindow(true);
    }
    return 0;
}

void CTunedeckView::StepWithoutWindow(bool forwards) {
    if (m_live) {
        Notice(kNoticeNotAvailable);
    } else {
        Post(forwards ? WM_PLAYER_SKIP_FORWARD : WM_PLAYER_SKIP_BACK);
    }
}

int32_t CTunedeckView::OnKeyUp() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusUp();
    } else if (Shown(m_osd.volume)) {
        m_osd.volume->FocusLeft();
    }
    // With the bar shown and no volume window, Up does nothing; without the
    // bar it changes the volume, which the volume windows carry out.
    return 0;
}

int32_t CTunedeckView::OnKeyDown() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->FocusDown();
    } else if (Shown(m_osd.controlBar) && Shown(m_osd.volume)) {
        m_osd.volume->Hide();
    }
    return 0;
}

int32_t CTunedeckView::OnKeyEnter() {
    if (COSDWindow* owner = FocusOwner(m_osd)) {
        owner->Click();
    } else if (Shown(m_osd.controlBar) && !Shown(m_osd.volume)) {
        m_osd.controlBar->Click();
    } else if (Shown(m_osd.controlBar) && Shown(m_osd.volume)) {
        m_osd.volume->Click();
    }
    return 0;
}
