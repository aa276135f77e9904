/*
 * Builds the message box's skin from nine images (background, OK, Cancel and two check images,
 * each button or check image with a focused variant) plus two text labels, and reacts to clicks.
 * OK and Cancel report a result and hide the box; a click on a check image turns the check over.
 * The check state lives in checked_ and is shown by keeping at most one of the two check images
 * visible, both under the lock. While the box is shown, it registers a prompt with the window
 * system giving its caption, message and visible buttons, and the prompt's answer comes back
 * through ActivateControl. Hiding the box unregisters the prompt, and text changes update it.
 */
#include "message_box.h"

#include "osd_constants.h"
#include "platform/ui/automation.h"

namespace osd {

namespace ui = plat::ui;

CWindowMessageBox::CWindowMessageBox(const Options& options, bool hasCheckBox)
    : COSDWindow(options), hasCheckBox_(hasCheckBox ? 1 : 0) {}

void CWindowMessageBox::BuildControls() {
    const ui::Image ground = LoadSkinImage("autoupdate\\messagebox\\ground.png");
    const ui::Image ok = LoadSkinImage("autoupdate\\messagebox\\ok.png");
    const ui::Image cancel = LoadSkinImage("autoupdate\\messagebox\\cancel.png");
    const ui::Image ok2 = LoadSkinImage("autoupdate\\messagebox\\ok2.png");
    const ui::Image cancel2 = LoadSkinImage("autoupdate\\messagebox\\cancel2.png");
    const ui::Image checkOff = LoadSkinImage("autoupdate\\messagebox\\check_box.png");
    const ui::Image checkOn = LoadSkinImage("autoupdate\\messagebox\\check_box_full.png");
    const ui::Image checkOff2 = LoadSkinImage("autoupdate\\messagebox\\check_box2.png");
    const ui::Image checkOn2 = LoadSkinImage("autoupdate\\messagebox\\check_box_full2.png");

    // The window's design size is the background image's size; if that is 0, CreateBoxWindow's 100
    // x 100 fallback stays in place.
    designWidth_ = ground.Width();
    designHeight_ = ground.Height();

    // Listed first, so it is drawn under everything else. It is not focusable, so FindControl and
    // focus movement never reach it.
    controls_.push_back(MakeControl(ground, {.focusable = 0}));
    // OK starts with the focus mark, so Return activates OK until focus is moved.
    controls_.push_back(
        MakeControl(ok, {.id = kControlOk, .focusImage = &ok2, .x = 20, .y = 230, .focusMark = 1}));
    controls_.push_back(
        MakeControl(cancel, {.id = kControlCancel, .focusImage = &cancel2, .x = 170, .y = 230}));
    // Both check images share one position. The on image starts hidden, so an unchecked box shows
    // the off image.
    controls_.push_back(MakeControl(
        checkOff, {.id = kControlCheckOff, .focusImage = &checkOff2, .x = 430, .y = 240}));
    controls_.push_back(MakeControl(
        checkOn,
        {.id = kControlCheckOn, .focusImage = &checkOn2, .x = 430, .y = 240, .visible = 0}));

    AddTitleAndMessageLabels(110);
}

void CWindowMessageBox::BeforePaint() {
    // checkRefreshPending_ starts at 1, so only the first paint applies hasCheckBox_; a box
    // without a check box hides both check images then, and later paints skip this.
    if (checkRefreshPending_ == 0) {
        return;
    }
    checkRefreshPending_ = 0;
    if (hasCheckBox_ != 0) {
        SetControlVisible(kControlCheckOff, checked_ == 0 ? 1 : 0);
        SetControlVisible(kControlCheckOn, checked_ != 0 ? 1 : 0);
    } else {
        SetControlVisible(kControlCheckOff, 0);
        SetControlVisible(kControlCheckOn, 0);
    }
}

void CWindowMessageBox::SetControlVisible(int id, int visible) {
    // FindControl only matches focusable controls, so the background can never be changed here.
    if (ControlRecord* control = FindControl(id)) {
        control->visible = visible;
    }
}

void CWindowMessageBox::OnMouseMove(int x, int y) {
    std::lock_guard lock(lock_);
    ControlRecord* under = ControlAt(x, y);
    // Off all controls the highlighted button stays highlighted.
    if (under != nullptr && under != FocusedControl()) {
        SetFocusTo(under);
        Paint();
    }
}

void CWindowMessageBox::OnClick() {
    // The focused id is read under the lock and the rest runs without it, so the click and result
    // callbacks are called unlocked.
    const std::optional<int> focusedId = FocusedControlId();
    if (!focusedId) {
        return;
    }
    const int id = *focusedId;
    // The click callback is called before the box acts, for every focused control, including the
    // check images.
    NotifyClick(id);
    switch (id) {
        case kControlOk:
            NotifyResult(kResultOk);
            Hide();
            break;
        case kControlCancel:
            NotifyResult(kResultCancel);
            Hide();
            break;
        case kControlCheckOff:
        case kControlCheckOn: {
            // Without a check box both check images are hidden, so they cannot be focused; this
            // guard ignores them anyway.
            if (hasCheckBox_ == 0) {
                break;
            }
            // Clicking the off image turns the check on. Focus then moves to the image now shown,
            // so a second Return turns it back off.
            const bool turnOn = id == kControlCheckOff;
            std::lock_guard lock(lock_);
            SetCheckLocked(turnOn ? 1 : 0);
            SetControlVisible(kControlCheckOff, turnOn ? 0 : 1);
            SetControlVisible(kControlCheckOn, turnOn ? 1 : 0);
            SetFocusTo(FindControl(turnOn ? kControlCheckOn : kControlCheckOff));
            Paint();
            break;
        }
        default:
            break;
    }
}

// Any value is stored as given, so SetCheck(5) makes GetCheck return 5; only zero or nonzero
// decides which image shows.
void CWindowMessageBox::SetCheckLocked(int checked) {
    checked_ = checked;
    SetControlVisible(kControlCheckOff, checked == 0 ? 1 : 0);
    SetControlVisible(kControlCheckOn, checked != 0 ? 1 : 0);
    Paint();
}

void CWindowMessageBox::SetCheck(int checked) {
    std::lock_guard lock(lock_);
    SetCheckLocked(checked);
}

int CWindowMessageBox::GetCheck() {
    std::lock_guard lock(lock_);
    return checked_;
}

void CWindowMessageBox::ApplyOK(int visible) {
    // Any nonzero value shows the button as 1.
    SetControlVisible(kControlOk, visible != 0 ? 1 : 0);
}

void CWindowMessageBox::ApplyCancel(int visible) {
    SetControlVisible(kControlCancel, visible != 0 ? 1 : 0);
}

void CWindowMessageBox::ApplyCheckBox(int visible) {
    if (visible != 0) {
        // Showing the check box shows the image that matches the current state, not always the off
        // image.
        SetControlVisible(kControlCheckOff, checked_ == 0 ? 1 : 0);
        SetControlVisible(kControlCheckOn, checked_ != 0 ? 1 : 0);
    } else {
        SetControlVisible(kControlCheckOff, 0);
        SetControlVisible(kControlCheckOn, 0);
    }
}

void CWindowMessageBox::OnShown() {
    // Runs at the end of Show, after the window is visible.
    RegisterAsPrompt();
}

void CWindowMessageBox::OnHidden() {
    const ui::Hwnd hwnd = GetHwnd();
    // exchange clears the flag, so a second Hide, such as the one Close makes after an earlier
    // Hide, does not unregister twice.
    if (hwnd && isPrompt_.exchange(false)) {
        ui::UnregisterPrompt(hwnd);
    }
}

void CWindowMessageBox::OnTextChanged() {
    const ui::Hwnd hwnd = GetHwnd();
    // Text set before the box is shown is not sent here; RegisterAsPrompt reads it when the box is
    // shown.
    if (!hwnd || !isPrompt_.load()) {
        return;
    }
    std::string caption;
    std::string text;
    {
        std::lock_guard lock(lock_);
        // Label 0 is the title and label 1 the message, in the order AddTitleAndMessageLabels adds
        // them. They are copied under the lock and sent after it is released.
        caption = labels_.size() > 0 ? labels_[0].text : std::string();
        text = labels_.size() > 1 ? labels_[1].text : std::string();
    }
    ui::UpdatePromptText(hwnd, caption, text);
}

void CWindowMessageBox::RegisterAsPrompt() {
    const ui::Hwnd hwnd = GetHwnd();
    if (!hwnd) {
        return;
    }
    ui::PromptRegistration prompt;
    prompt.window = hwnd;
    {
        std::lock_guard lock(lock_);
        // With fewer than two labels, the prompt keeps its default caption and text.
        if (labels_.size() >= 2) {
            prompt.caption = labels_[0].text;
            prompt.text = labels_[1].text;
        }
        // Buttons follow the order of the controls, so OK comes before Cancel, and only visible
        // ones are listed; the check images are never offered.
        for (const ControlRecord& control : controls_) {
            if (control.visible == 0) {
                continue;
            }
            if (control.id == kControlOk) {
                prompt.buttons.push_back({kControlOk, "OK"});
            } else if (control.id == kControlCancel) {
                prompt.buttons.push_back({kControlCancel, "Cancel"});
            }
        }
    }
    // With both buttons hidden, no prompt is registered and isPrompt_ stays false, so OnHidden and
    // OnTextChanged do nothing.
    if (prompt.buttons.empty()) {
        return;
    }
    // The default is OK when it is visible, otherwise Cancel.
    prompt.defaultButton = prompt.buttons.front().id;
    // A weak pointer keeps the registration from holding the box alive; an answer that arrives
    // after the box is gone does nothing.
    std::weak_ptr<CWindowBase> weak = weak_from_this();
    prompt.answer = [weak](int buttonId) {
        if (auto self = std::static_pointer_cast<CWindowMessageBox>(weak.lock())) {
            // ActivateControl focuses the button and runs OnClick, just as a user click would; a
            // hidden button is ignored there.
            self->ActivateControl(buttonId);
        }
    };
    ui::RegisterPrompt(std::move(prompt));
    isPrompt_.store(true);
}

}  // namespace osd
