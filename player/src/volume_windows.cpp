/*
 * Builds the three sound windows over the video and ties them to the host's volume through the
 * callback table, where state 3 is read as the volume on a 0 to 100 scale. The volume window
 * changes that volume in steps of 2, limited in rate, or sends plus and minus keys to the host in
 * the key mode, then repaints the level window that Link gave it. The level window reads the
 * volume again at each paint, forwards it to the player control and swaps its grounds at 0. The
 * mute mark is owned by the level window, which shows it at volume 0 unless HideMuteIndicator
 * suppressed it.
 */
#include "volume_windows.h"

#include <algorithm>

#include "mouse_window.h"
#include "osd_placement.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace {

// The sound windows stand at (34, 546) of the design space, the mute mark at
// (52, 222).
ui::Rect PlacedAt(const ui::Rect& view, float x, float y, int32_t width, int32_t height,
                  ViewScale scale) {
    // The design offset is scaled and added to the view's corner: for a view at left 100 with sx
    // 0.5, x 34 lands at 117, and the size is scaled by ScaledRect with the same scale.
    return ScaledRect(static_cast<float>(view.left) + x * scale.sx,
                      static_cast<float>(view.top) + y * scale.sy, width, height, scale);
}

double ProcessClockMs() {
    // Read from the platform tick count, in milliseconds like the step intervals it is compared
    // with.
    return static_cast<double>(plat::GetTickCount64());
}

}  // namespace

void ApplyToPlayerControl(const PlayerCallBackTable& callbacks, int32_t volume) {
    // Each callback is loaded once, so the pointer checked for null is the one that is called.
    const PlayerSetMuteFn setMute = callbacks.playerSetMute.load();
    const PlayerSetVolumeFn setVolume = callbacks.playerSetVolume.load();
    if (setMute != nullptr) {
        // Mute is written on every call, but the level only when it is above 0, so a muted control
        // keeps its last nonzero volume.
        setMute(volume == 0 ? 1 : 0);
    }
    if (volume != 0 && setVolume != nullptr) {
        setVolume(volume);
    }
}

void SetLevelFill(OSDImageItem* fill, float volume) {
    if (fill != nullptr && fill->visible && !fill->normalImage.empty()) {
        // Example: volume 50 on a 120-pixel image gives width 60, and volume 0 gives 0.
        fill->width = volume * static_cast<float>(fill->normalImage.Width()) / 100;
    }
}

// ---------------------------------------------------------------------------
// The mute mark.

void CVEMKMuteWindow::OnCreate() {
    // The mark's window takes its image's own size, and CalcRect scales it.
    const OSDImageItem& mark = AddImage(0, "volume_global\\mute.png", "", 0, 0);
    m_designWidth = mark.normalImage.Width();
    m_designHeight = mark.normalImage.Height();
}

void CVEMKMuteWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, false);
    *out = PlacedAt(view, 52, 222, m_designWidth, m_designHeight, scale);
}

// ---------------------------------------------------------------------------
// The level window.

CVEMKVolumeGlobalWindow::CVEMKVolumeGlobalWindow(const PlayerCallBackTable& callbacks)
    : m_callbacks(callbacks) {}

ui::Hwnd CVEMKVolumeGlobalWindow::Create(ui::Hwnd owner, const ui::Rect& rect, uint32_t style,
                                         uint32_t exStyle, ui::ShowCmd show) {
    // Reset at each creation, so a suppression from an earlier window does not carry over.
    m_muteSuppressed = 0;
    m_mute.Create(owner, rect, style, exStyle, show);
    // Without a getState callback the mark is left as Create made it, and AfterPaint leaves it
    // alone too.
    if (const CallBackGetState getState = m_callbacks.getState.load()) {
        if (getState(3) == 0) {
            m_mute.Show(0);
        } else {
            m_mute.Hide();
        }
    }
    return COSDWindow::Create(owner, rect, style, exStyle, show);
}

int32_t CVEMKVolumeGlobalWindow::HideMuteIndicator() {
    if (!ui::IsWindow(m_mute.m_hWnd)) {
        return -1;
    }
    // AfterPaint checks this flag; without it the mark would come back at volume 0 on the next
    // paint.
    m_muteSuppressed = 1;
    m_mute.Hide();
    return 0;
}

void CVEMKVolumeGlobalWindow::OnCreate() {
    // Ground and fill are display only; the muted ground starts hidden, and BeforePaint swaps the
    // two grounds by volume.
    AddImage(kGround, "volume_global\\ground.png", "", 0, 0).enabled = 0;
    OSDImageItem& muted = AddImage(kMutedGround, "volume_global\\ground2.png", "", 0, 0);
    muted.visible = 0;
    muted.enabled = 0;
    AddImage(kFill, "volume_global\\volume_progress.png", "", 41, 19).enabled = 0;
    // The muted ground's image, not the normal one, sets the design size.
    m_designWidth = muted.normalImage.Width() + (m_onlineTv ? 15 : 0);
    m_designHeight = muted.normalImage.Height() + (m_onlineTv ? 20 : 0);
}

void CVEMKVolumeGlobalWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, false);
    *out = PlacedAt(view, 34, 546, m_designWidth, m_designHeight, scale);
}

void CVEMKVolumeGlobalWindow::BeforePaint() {
    const CallBackGetState getState = m_callbacks.getState.load();
    if (getState == nullptr) {
        return;
    }
    const int32_t volume = getState(3);
    // A negative answer is taken as no volume: nothing is applied or redrawn from it.
    if (volume < 0) {
        return;
    }
    // The host's volume goes to the player control at every paint.
    ApplyToPlayerControl(m_callbacks, volume);
    OSDImageItem* fill = FindItem(kFill);
    // The ground swap waits on a visible fill with an image as well, so without one both grounds
    // keep their last visibility.
    if (fill != nullptr && fill->visible && !fill->normalImage.empty()) {
        if (OSDImageItem* ground = FindItem(kGround)) {
            ground->visible = volume != 0 ? 1 : 0;
        }
        if (OSDImageItem* muted = FindItem(kMutedGround)) {
            muted->visible = volume == 0 ? 1 : 0;
        }
        SetLevelFill(fill, static_cast<float>(volume));
    }
}

void CVEMKVolumeGlobalWindow::AfterPaint() {
    const CallBackGetState getState = m_callbacks.getState.load();
    if (getState == nullptr) {
        return;
    }
    // Any nonzero volume hides the mark, even a suppressed one; at 0 it is shown only while the
    // suppression is clear, which OnSize clears once the view has a size.
    if (getState(3) != 0) {
        m_mute.Hide();
    } else if (m_muteSuppressed == 0) {
        m_mute.Show(0);
    }
}

bool CVEMKVolumeGlobalWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                                   ui::LParam lParam, ui::LResult& result) {
    // The mark is a window of its own and is destroyed with the level window; the message still
    // goes on to the base handler.
    if (message == ui::WM_DESTROY && ui::IsWindow(m_mute.m_hWnd)) {
        ui::DestroyWindow(m_mute.m_hWnd);
    }
    return COSDWindow::ProcessWindowMessage(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// The volume window.

CVEMKVolumeWindow::CVEMKVolumeWindow(const PlayerCallBackTable& callbacks)
    : m_callbacks(callbacks) {}

void CVEMKVolumeWindow::Link(CVEMKVolumeGlobalWindow* level, ui::Hwnd host) {
    // The level window is repainted after each step through RepaintBoth, and the host gets the key
    // messages when steps are sent as keys.
    m_level = level;
    m_host = host;
}

void CVEMKVolumeWindow::OnCreate() {
    OSDImageItem& ground = AddImage(kGround, "volume\\volume_gd.png", "", 0, 0);
    ground.enabled = 0;
    OSDImageItem& minus =
        AddImage(kMinus, "volume\\volume_des.png", "volume\\volume_des_2.png", 11, 15);
    // Minus and plus start hidden; focus moves between minus, level bar and plus through the left
    // and right ids, while ground and fill are not enabled.
    minus.visible = 0;
    minus.enabled = 0;
    minus.rightId = kPlus;
    OSDImageItem& level = AddImage(kLevel, "", "volume\\volume_gd_1.png", 41, 19);
    level.leftId = kMinus;
    level.rightId = kPlus;
    // Drawn only while focused, but the pointer finds it by its bar's size.
    level.drawnWidth = static_cast<float>(level.focusImage.Width());
    level.drawnHeight = static_cast<float>(level.focusImage.Height());
    AddImage(kFill, "volume\\volume_gd_2.png", "volume\\volume_gd_2.png", 41, 19).enabled = 0;
    OSDImageItem& plus = AddImage(kPlus, "volume\\volume_add.png", "volume\\volume_add_2.png",
                                  static_cast<float>(ground.normalImage.Width()) - 40, 15);
    plus.visible = 0;
    plus.leftId = kMinus;
    m_designWidth = ground.normalImage.Width();
    m_designHeight = ground.normalImage.Height();
}

void CVEMKVolumeWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, false);
    *out = PlacedAt(view, 34, 546, m_designWidth, m_designHeight, scale);
}

void CVEMKVolumeWindow::Apply(int32_t volume) {
    const CallBackSetState setState = m_callbacks.setState.load();
    const PlayerSetMuteFn setMute = m_callbacks.playerSetMute.load();
    // Above 0 the control is unmuted before the host gets the value; at 0 the host is set to 0
    // first and the control muted after.
    if (volume != 0) {
        if (setMute != nullptr) {
            setMute(0);
        }
        if (setState != nullptr) {
            setState(3, static_cast<float>(volume));
        }
    } else {
        if (setState != nullptr) {
            setState(3, 0.0f);
        }
        if (setMute != nullptr) {
            setMute(1);
        }
    }
}

void CVEMKVolumeWindow::Step(int direction) {
    // Up and down keep separate last times, so an up right after a down is not refused.
    std::optional<double>& last = direction > 0 ? m_lastUp : m_lastDown;
    const double now = ProcessClockMs();
    // Example with the 200 ms interval: an up at 1000 ms is taken, another at 1150 is dropped, one
    // at 1200 is taken; a dropped step does not move the last time.
    if (last && now - *last < (m_stepsAsKeys ? kKeyStepIntervalMs : kStepIntervalMs)) {
        return;
    }
    // The time is kept before the key path checks the host, so a step that finds no host window
    // still starts the interval.
    last = now;
    if (m_stepsAsKeys) {
        // The host changes its own volume, as for its own key.
        if (ui::IsWindow(m_host)) {
            const ui::WParam key = direction > 0 ? ui::VK_OEM_PLUS : ui::VK_OEM_MINUS;
            const ui::LParam lParam = direction > 0 ? kPlusKeyLParam : kMinusKeyLParam;
            ui::SendMessage(m_host, ui::WM_KEYDOWN, key, lParam);
            ui::SendMessage(m_host, ui::WM_KEYUP, key, lParam);
        }
        return;
    }
    const CallBackGetState getState = m_callbacks.getState.load();
    // The host's answer is brought into range first: a step added to a huge
    // answer must not wrap round to silence.
    int32_t volume = getState != nullptr ? std::clamp(getState(3), 0, 100) : 100;
    // Without a getState callback the step starts from 100. Up: 97 becomes 99 and is raised to
    // 100, and 100 becomes 102 and is held at 100. Down: 3 becomes 1 and drops to 0, so no step
    // leaves the volume at 1 or 99.
    if (direction > 0) {
        volume += 2;
        volume = volume >= 99 ? 100 : volume;
    } else {
        volume -= 2;
        volume = volume <= 1 ? 0 : volume;
    }
    Apply(volume);
}

void CVEMKVolumeWindow::ToggleMute() {
    if (const CallBackSetState setState = m_callbacks.setState.load()) {
        // Only forwards state 4 with a 0 value to the host; nothing is repainted here.
        setState(4, 0.0f);
    }
}

void CVEMKVolumeWindow::RepaintBoth() {
    if (m_level != nullptr) {
        m_level->Paint(255);
    }
    Refresh(255);
}

void CVEMKVolumeWindow::VolumeUp() {
    // KeyVolumeUp steps the same way but repaints nothing.
    Step(+1);
    RepaintBoth();
}

void CVEMKVolumeWindow::VolumeDown() {
    Step(-1);
    RepaintBoth();
}

void CVEMKVolumeWindow::BeforePaint() {
    const CallBackGetState getState = m_callbacks.getState.load();
    if (getState == nullptr) {
        return;
    }
    const auto volume = static_cast<float>(getState(3));
    // Every paint writes the host's volume back, through Apply, or in the key mode only to the
    // player control, never through setState.
    if (volume >= 0) {
        if (m_stepsAsKeys) {
            ApplyToPlayerControl(m_callbacks, static_cast<int32_t>(volume));
        } else {
            Apply(static_cast<int32_t>(volume));
        }
        SetLevelFill(FindItem(kFill), volume);
    }
}

void CVEMKVolumeWindow::OnClick() {
    const OSDImageItem* focused = FocusedItem();
    // Only plus and minus step; a release with the level bar or nothing focused just repaints.
    if (focused != nullptr && focused->id == kPlus) {
        Step(+1);
    } else if (focused != nullptr && focused->id == kMinus) {
        Step(-1);
    }
    RepaintBoth();
}

void CVEMKVolumeWindow::LevelClick(int32_t clientX) {
    const OSDImageItem* level = FocusedItem();
    // Acts only when the level bar has focus, so OnClick, run after it, then only repaints.
    if (level == nullptr || level->id != kLevel) {
        return;
    }
    const float width = level->EffectiveWidth();
    if (width <= 0 || level->horizontalScale <= 0) {
        return;  // a bar without a size has no share to click
    }
    // Example: bar at x 41, scale 1, width 200, a release at 141 gives share 0.5, fill width 100
    // and volume 50.
    float share = (static_cast<float>(clientX) - level->x * level->horizontalScale) /
                  (level->horizontalScale * width);
    if (OSDImageItem* fill = FindItem(kFill)) {
        // The ends snap: above 0.97 gives full volume, and below 0.03, a release left of the bar
        // included, gives 0.01, so volume 1 rather than 0.
        share = share > 0.97f ? 1.0f : share < 0.03f ? 0.01f : share;
        fill->width = width * share;
    }
    if (const CallBackSetState setState = m_callbacks.setState.load()) {
        setState(3, share * 100);
    }
}

bool CVEMKVolumeWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                             ui::LParam lParam, ui::LResult& result) {
    if (message == ui::WM_LBUTTONUP) {
        // Unlike the other windows, a click here keeps the window up.
        LevelClick(ui::LoWord(static_cast<uintptr_t>(lParam)));
        OnClick();
        // Handled here: the base handler never sees the release.
        result = 1;
        return true;
    }
    if (message == ui::WM_TIMER) {
        // Only the auto-hide, which waits while the pointer rests on the
        // window.
        if (wParam == kAutoHideTimer) {
            if (!IsVisible()) {
                // A hidden window kills its own auto-hide timer instead of waiting.
                ui::KillTimer(m_hWnd, kAutoHideTimer);
            } else if (!CVEMKMouseWindow::Get().RestsOn(m_rect)) {
                Hide();
            }
        }
        result = 0;
        // Every timer message ends here, the auto-hide's or any other, and none reaches the base
        // handler.
        return true;
    }
    return COSDWindow::ProcessWindowMessage(message, wParam, lParam, result);
}
