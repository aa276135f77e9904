/*
 * Builds a progress box from five skin images and keeps its fill control's width in step with the
 * percent. Pointer moves shift the highlight, and clicks act on whichever control has the focus.
 * SetProgress and OnMouseMove call Paint while holding lock_; the lock is re-entrant, so Paint can
 * take it again.
 */
#include "progress_box.h"

#include <algorithm>

#include "osd_constants.h"

namespace osd {

namespace ui = plat::ui;

CWindowProgressBox::CWindowProgressBox(const Options& options) : COSDWindow(options) {}

void CWindowProgressBox::BuildControls() {
    const ui::Image ground = LoadSkinImage("autoupdate\\messagebox\\ground.png");
    const ui::Image minimize = LoadSkinImage("autoupdate\\messagebox\\minimize.png");
    const ui::Image bar = LoadSkinImage("autoupdate\\messagebox\\processground.png");
    const ui::Image fill = LoadSkinImage("autoupdate\\messagebox\\process.png");
    const ui::Image minimize2 = LoadSkinImage("autoupdate\\messagebox\\minimize2.png");

    // The ground image's size becomes the design size that every other position is laid out in.
    designWidth_ = ground.Width();
    designHeight_ = ground.Height();

    controls_.push_back(MakeControl(ground, {.focusable = 0}));
    // The minimise button starts with its focus mark set, so it is highlighted when the box first
    // appears.
    controls_.push_back(MakeControl(
        minimize,
        {.id = kControlMinimize, .focusImage = &minimize2, .x = 420, .y = 230, .focusMark = 1}));
    controls_.push_back(MakeControl(bar, {.x = 20, .y = 150, .focusable = 0}));
    // The fill sits on the bar at the same point and starts at zero width.
    ControlRecord progress =
        MakeControl(fill, {.id = kControlProgress, .x = 20, .y = 150, .focusable = 0});
    progress.width = 0;  // 0 per cent
    controls_.push_back(progress);

    AddTitleAndMessageLabels(30);
}

void CWindowProgressBox::OnMouseMove(int x, int y) {
    std::lock_guard lock(lock_);
    ControlRecord* under = ControlAt(x, y);
    ControlRecord* focused = FocusedControl();
    if (under == focused) {
        return;
    }
    // Leaving every control removes the highlight.
    if (focused != nullptr) {
        focused->focusMark = 0;
    }
    if (under != nullptr) {
        under->focusMark = 1;
    }
    Paint();
}

void CWindowProgressBox::OnClick() {
    // The id is read under lock_, and the callbacks below run after the lock is released, as the
    // callbacks require.
    const std::optional<int> focusedId = FocusedControlId();
    if (!focusedId) {
        return;
    }
    const int id = *focusedId;
    NotifyClick(id);
    if (id == kControlMinimize) {
        PostToLoopThread(WM_OSD_MINIMIZE);
    } else if (id == kControlCancel) {
        // A progress box offers no Cancel of its own; a skin that adds one
        // gets the cancel answer without the box hiding itself.
        NotifyResult(kResultCancel);
    }
}

void CWindowProgressBox::SetProgress(int percent) {
    std::lock_guard lock(lock_);
    // Example: with a 400-wide fill image, 50 gives width 200, 150 is clamped to 100 and gives
    // 400, and -5 gives 0.
    percent_ = std::clamp(percent, 0, 100);
    // The fill is found among controls that take no focus.
    ControlRecord* fill = nullptr;
    for (ControlRecord& control : controls_) {
        if (control.id == kControlProgress) {
            fill = &control;
            break;
        }
    }
    // A hidden fill keeps its old width, but the clamped percent is still stored.
    if (fill == nullptr || fill->visible == 0) {
        return;
    }
    fill->width =
        static_cast<float>(percent_) * static_cast<float>(fill->normalImage.Width()) / 100.0f;
    Paint();
}

}  // namespace osd
