/*
 * Base of every box: an owned popup layered window drawn from controls_ and labels_, placed in
 * design pixels and scaled to the screen. CreateBoxWindow makes the window hidden; its WM_CREATE
 * runs OnCreate, which has the subclass build its records and then paints. Show places and shows
 * the window and starts a timer that keeps it in front; Hide and Close undo this. Paint draws
 * every record into a memory bitmap and pushes it with UpdateLayeredWindow, and subclass hooks add
 * the behaviour around painting, showing, hiding, text changes and clicks. lock_ guards the
 * records, the focus marks and the design size; focus is the first visible, focusable control
 * whose focusMark is set.
 */
#include "osd_window.h"

#include <algorithm>
#include <cstring>

#include "build_flavour.h"
#include "dialog_strings.h"
#include "osd_constants.h"
#include "platform/ui/display.h"
#include "platform/ui/image.h"
#include "platform/ui/message.h"
#include "utf8_text.h"

namespace osd {

namespace ui = plat::ui;

namespace {

// Pointers below this value name string resources; the library has none.
constexpr uintptr_t kFirstTextPointer = 0x10000;

// A stop of keyboard focus movement.
bool TakesFocus(const ControlRecord& control) {
    // Only the value 1 counts, for both fields.
    return control.visible == 1 && control.focusable == 1;
}

}  // namespace

COSDWindow::COSDWindow(const Options& options)
    : screen_(options.screen),
      handle_(options.handle),
      onClick_(options.onClick),
      callbacks_(options.callbacks) {
    blend_.blendOp = ui::AC_SRC_OVER;
    blend_.blendFlags = 0;
    blend_.constantAlpha = 255;
    blend_.alphaFormat = ui::AC_SRC_ALPHA;
}

int COSDWindow::CreateBoxWindow(ui::Hwnd owner) {
    {
        std::lock_guard lock(lock_);
        // This runs before the window exists, so before BuildControls (called on WM_CREATE) sets
        // the design size. A size of 0 or less becomes 100 x 100, which BuildControls may then
        // replace.
        if (designWidth_ <= 0 || designHeight_ <= 0) {
            designWidth_ = 100;
            designHeight_ = 100;
        }
    }
    if (!owner) {
        return -1;
    }
    owner_ = owner;
    ui::CreateWindowOptions options;
    options.title = kBoxTitle;
    // A popup given a parent is owned by it, so it stays above the owner and goes with it when the
    // owner is minimised. It starts at 0 x 0; Show gives it its size.
    options.style = ui::WS_POPUP;
    options.exStyle = ui::WS_EX_NOPARENTNOTIFY;
    options.parent = owner;
    options.x = 0;
    options.y = 0;
    options.width = 0;
    options.height = 0;
    const ui::Hwnd hwnd = CreateBaseWindow(options);
    if (!hwnd) {
        return -1;
    }
    ui::ShowWindow(hwnd, ui::SW_HIDE);
    std::lock_guard lock(lock_);
    // Only run to stamp the current scale onto the records; the rectangle it returns is not used.
    CalcRect(ui::Rect{0, 0, 100, 100});
    return 0;
}

ui::Rect COSDWindow::CalcRect(const ui::Rect& ownerRect) {
    std::lock_guard lock(lock_);
    const float sx = static_cast<float>(screen_.cx / kDesignWidth);
    const float sy = static_cast<float>(screen_.cy / kDesignHeight);
    // The smaller ratio keeps the aspect. On a 1920 x 1200 screen, sx is 1.5 and sy is about 1.67,
    // so the scale is 1.5, and a 100 x 100 design becomes 150 x 150.
    const float scale = std::min(sx, sy);
    for (ControlRecord& control : controls_) {
        control.scale = scale;
    }
    for (LabelRecord& label : labels_) {
        label.scale = scale;
    }
    // The box's top-left corner is put at the owner's top-left corner; it is not centred on the
    // owner.
    return ui::Rect{ownerRect.left, ownerRect.top,
                    static_cast<int>(scale * designWidth_ + ownerRect.left),
                    static_cast<int>(scale * designHeight_ + ownerRect.top)};
}

void COSDWindow::Reposition() {
    const ui::Hwnd hwnd = GetHwnd();
    ui::Rect ownerRect;
    ui::GetWindowRect(owner_, &ownerRect);
    const ui::Rect rect = CalcRect(ownerRect);
    ui::WindowPos pos;
    pos.insertAfter = ui::HWND_TOP;
    pos.x = rect.left;
    pos.y = rect.top;
    pos.cx = rect.Width();
    pos.cy = rect.Height();
    // SWP_SHOWWINDOW makes the box visible here already, before Show's own ShowWindow call.
    pos.flags = ui::SWP_SHOWWINDOW;
    ui::SetWindowPos(hwnd, pos);
    Paint();
}

int COSDWindow::Show() {
    const ui::Hwnd hwnd = GetHwnd();
    if (!hwnd) {
        return -1;
    }
    // Cleared first, so that no show of this call is taken back.
    keepHidden_.store(0);
    Reposition();
    ui::RedrawWindow(hwnd, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
    // Timer 258 fires every 3000 ms while the window lives. Setting it again on a later Show
    // replaces the running timer rather than adding a second one.
    ui::SetTimer(hwnd, kToFrontTimerId, kToFrontTimerMs);
    ui::ShowWindow(hwnd, ui::SW_SHOWNORMAL);
    OnShown();
    return 0;
}

int COSDWindow::Hide() {
    const ui::Hwnd hwnd = GetHwnd();
    if (!hwnd) {
        return -1;
    }
    // The timer is stopped before hiding, so no front request follows a hidden box.
    ui::KillTimer(hwnd, kToFrontTimerId);
    const bool wasVisible = ui::ShowWindow(hwnd, ui::SW_HIDE);
    if (!wasVisible) {
        // A box hidden while already out of sight (for instance while the
        // main window is minimised) must not come back with the main window.
        keepHidden_.store(1);
    }
    // The hook runs whether or not the box was visible.
    OnHidden();
    return 0;
}

void COSDWindow::Close() {
    // Hide first, so the timer is stopped and the subclass's hide hook runs before the window
    // goes.
    Hide();
    const ui::Hwnd hwnd = GetHwnd();
    if (!hwnd) {
        return;
    }
    // DestroyWindow only works on the thread that owns the window; from any other thread WM_CLOSE
    // is posted so that the owning thread's loop closes it.
    if (ui::GetWindowThreadProcessId(hwnd) == ui::GetCurrentThreadId()) {
        ui::DestroyWindow(hwnd);
    } else {
        ui::PostMessage(hwnd, ui::WM_CLOSE, 0, 0);
    }
}

bool COSDWindow::IsVisible() const {
    const ui::Hwnd hwnd = GetHwnd();
    return hwnd && ui::IsWindowVisible(hwnd);
}

void COSDWindow::BringToTop() {
    const ui::Hwnd hwnd = GetHwnd();
    if (!hwnd) {
        return;
    }
    ui::WindowPos pos;
    pos.insertAfter = ui::HWND_TOP;
    // Only the z-order changes; position and size stay as they are.
    pos.flags = ui::SWP_NOMOVE | ui::SWP_NOSIZE;
    ui::SetWindowPos(hwnd, pos);
}

void COSDWindow::Paint() {
    std::lock_guard lock(lock_);
    // BeforePaint runs under the lock before anything is drawn, even when no window exists yet, so
    // subclasses can adjust records first.
    BeforePaint();
    const ui::Hwnd hwnd = GetHwnd();
    ui::Rect rect;
    if (hwnd && ui::GetWindowRect(hwnd, &rect)) {
        paintWidth_ = rect.Width();
        paintHeight_ = rect.Height();
        // Every paint uses constant alpha 254, not the 255 set at construction and on creation.
        blend_.constantAlpha = 254;
        ui::Dc memory = ui::CreateCompatibleDC(nullptr);
        // A window of zero size, as created, gets no bitmap and draws nothing.
        ui::BitmapPtr bitmap = paintWidth_ > 0 && paintHeight_ > 0
                                   ? ui::CreateCompatibleBitmap(memory, paintWidth_, paintHeight_)
                                   : nullptr;
        if (bitmap) {
            ui::BitmapPtr previous = memory.SelectBitmap(bitmap);
            // Controls are drawn in list order, so the background comes first and later controls
            // cover it; labels are drawn over all controls.
            for (ControlRecord& control : controls_) {
                DrawControl(memory, control);
            }
            for (LabelRecord& label : labels_) {
                DrawLabel(memory, label);
            }
            const intptr_t exStyle = ui::GetWindowLongPtr(hwnd, ui::GWL_EXSTYLE);
            // UpdateLayeredWindow needs WS_EX_LAYERED, so the style is added on the first paint
            // that lacks it.
            if ((exStyle & ui::WS_EX_LAYERED) == 0) {
                ui::SetWindowLongPtr(hwnd, ui::GWL_EXSTYLE, exStyle | ui::WS_EX_LAYERED);
            }
            // Looked up in OnCreate; when the lookup found nothing, the drawing is never pushed to
            // the screen.
            if (updateLayered_ != nullptr) {
                ui::LayeredUpdate update;
                update.position = ui::Point{rect.left, rect.top};
                update.size = ui::Size{paintWidth_, paintHeight_};
                update.source = &memory;
                update.sourceOrigin = ui::Point{0, 0};
                update.blend = blend_;
                update.flags = ui::ULW_ALPHA;
                updateLayered_(hwnd, update);
            }
            // The previous bitmap is selected back before the memory context goes out of scope.
            memory.SelectBitmap(previous);
        }
    }
    AfterPaint();
}

void COSDWindow::DrawControl(ui::Dc& dc, ControlRecord& control) {
    if (control.visible == 0) {
        return;
    }
    const ui::Image& image = control.focusMark != 0 && control.focusImage.has_value()
                                 ? *control.focusImage
                                 : control.normalImage;
    // The drawn size is stored before the empty check, so it is recorded even for an image that
    // failed to load. A negative width or height means the image's own size.
    control.drawnWidth = control.width >= 0 ? control.width : static_cast<float>(image.Width());
    control.drawnHeight = control.height >= 0 ? control.height : static_cast<float>(image.Height());
    if (image.empty()) {
        return;
    }
    ui::Graphics graphics(dc);
    const float s = control.scale;
    // Every coordinate is multiplied by the scale: a control at x 20 is drawn at x 30 when the
    // scale is 1.5.
    graphics.DrawImage(image, ui::RectF{control.x * s, control.y * s, control.drawnWidth * s,
                                        control.drawnHeight * s});
}

void COSDWindow::DrawLabel(ui::Dc& dc, LabelRecord& label) {
    ui::FontFamily face(label.fontFace);
    ui::FontFamily arial("Arial");
    const ui::FontFamily* family = &face;
    // A font face that is missing falls back to Arial, and the label is switched to bold in its
    // stored record, so it stays bold from then on.
    if (!face.IsAvailable()) {
        family = &arial;
        label.fontStyle = 1;
    }
    // The point size is scaled too: 22 pt at scale 1.5 becomes 33 pt.
    ui::Font font(*family, label.fontSize * label.scale, ui::FontStyleFromInt(label.fontStyle),
                  ui::FontUnit::Point);
    ui::Graphics graphics(dc);
    graphics.SetTextRenderingHint(label.renderingHint);
    ui::StringFormat format;
    format.flags = label.formatFlags;
    format.trimming = label.trimming;
    const float s = label.scale;
    graphics.DrawString(std::string_view(label.text), font,
                        ui::RectF{label.x * s, label.y * s, label.width * s, label.height * s},
                        format, ui::Color::FromArgb(label.colour));
}

void COSDWindow::SetLabelText(size_t index, const char* text) {
    std::string value;
    // Pointer values below 0x10000, NULL among them, leave the value empty, so the label is
    // cleared.
    if (reinterpret_cast<uintptr_t>(text) >= kFirstTextPointer) {
        const size_t length = std::strlen(text);
        std::lock_guard lock(lock_);
        // An index past the last label uses the limit 1024; the later check then drops the text.
        const size_t maxLength = index < labels_.size() ? labels_[index].maxTextLength : 1024;
        if (length > maxLength) {
            // Cut by characters, never inside one.
            value = Utf8Prefix(std::string_view(text, length), maxLength - 4);
        } else {
            value.assign(text, length);
        }
    }
    {
        std::lock_guard lock(lock_);
        // The label list is checked again under a second lock, because it was released after
        // measuring.
        if (index >= labels_.size()) {
            return;
        }
        labels_[index].text = std::move(value);
        Paint();
    }
    // Called outside the lock, so the hook can take the lock itself, as the message box's hook
    // does.
    OnTextChanged();
}

void COSDWindow::SetRemembered(int& remembered, int value, void (COSDWindow::*apply)(int)) {
    std::lock_guard lock(lock_);
    // Setting the value it already holds does nothing, with no repaint. The value is compared
    // exactly, so 2 followed by 1 applies both times.
    if (remembered == value) {
        return;
    }
    remembered = value;
    (this->*apply)(value);
    Paint();
}

ControlRecord* COSDWindow::FindControl(int id) {
    for (ControlRecord& control : controls_) {
        // Only focusable controls match, so the background is never found, but a hidden control
        // can be.
        if (control.id == id && control.focusable == 1) {
            return &control;
        }
    }
    return nullptr;
}

ControlRecord* COSDWindow::FocusedControl() {
    for (ControlRecord& control : controls_) {
        if (control.visible != 0 && control.focusable != 0 && control.focusMark != 0) {
            return &control;
        }
    }
    return nullptr;
}

ControlRecord* COSDWindow::ControlAt(int px, int py) {
    for (ControlRecord& control : controls_) {
        if (control.visible == 0 || control.focusable == 0) {
            continue;
        }
        const float s = control.scale;
        // The hit box uses width and height, not the drawn size, and its edges count as inside;
        // the first match in list order wins. For example, a control at x 20 and 40 wide, at scale
        // 1.5, covers px from 30 to 90.
        if (s * control.x <= px && px <= s * (control.x + control.width) && s * control.y <= py &&
            py <= s * (control.y + control.height)) {
            return &control;
        }
    }
    return nullptr;
}

std::optional<int> COSDWindow::FocusedControlId() {
    std::lock_guard lock(lock_);
    // The lock is released on return, so focus may change before the caller acts on the id.
    const ControlRecord* focused = FocusedControl();
    if (focused == nullptr) {
        return std::nullopt;
    }
    return focused->id;
}

void COSDWindow::SetFocusTo(ControlRecord* control) {
    // Only the first marked control is cleared; passing nullptr just removes focus.
    if (ControlRecord* focused = FocusedControl()) {
        focused->focusMark = 0;
    }
    if (control != nullptr) {
        control->focusMark = 1;
    }
}

void COSDWindow::MoveFocusPrevious() {
    std::lock_guard lock(lock_);
    // Searched backwards from the focused control, or from the end.
    size_t end = controls_.size();
    if (ControlRecord* focused = FocusedControl()) {
        // The position is found again through FindControl by id, that is, the first focusable
        // control with that id.
        end = static_cast<size_t>(FindControl(focused->id) - controls_.data());
    }
    // Counts from end - 1 down to 0 with no wrap-around. With the message box's controls and focus
    // on Cancel, OK is chosen; with focus on OK, only the background lies before it, so focus
    // stays on OK.
    for (size_t i = end; i-- > 0;) {
        if (TakesFocus(controls_[i])) {
            SetFocusTo(&controls_[i]);
            Paint();
            return;
        }
    }
}

void COSDWindow::MoveFocusNext() {
    std::lock_guard lock(lock_);
    size_t start = 0;
    if (ControlRecord* focused = FocusedControl()) {
        // With no focus the search starts at index 0. From the last stop there is nothing further
        // and focus stays where it is.
        start = static_cast<size_t>(FindControl(focused->id) - controls_.data()) + 1;
    }
    for (size_t i = start; i < controls_.size(); ++i) {
        if (TakesFocus(controls_[i])) {
            SetFocusTo(&controls_[i]);
            Paint();
            return;
        }
    }
}

void COSDWindow::ActivateControl(int id) {
    {
        std::lock_guard lock(lock_);
        ControlRecord* control = FindControl(id);
        // A hidden control is ignored, so a prompt answer for a hidden button does nothing.
        if (control == nullptr || control->visible == 0) {
            return;
        }
        SetFocusTo(control);
    }
    // OnClick runs outside the lock and acts on whatever has focus at that moment.
    OnClick();
}

ui::Image COSDWindow::LoadSkinImage(const char* relativeName) const {
    // The path is built from the string table's resource folder at load time.
    const std::string path = CDialogStrings::GetInstance().ResourcePath(relativeName);
    return ui::Image::FromFileUtf8(path);
}

ControlRecord COSDWindow::MakeControl(const ui::Image& normal, const ControlPlacement& placement) {
    ControlRecord record;
    record.id = placement.id;
    record.normalImage = normal;
    if (placement.focusImage != nullptr) {
        record.focusImage = *placement.focusImage;
    }
    record.x = placement.x;
    record.y = placement.y;
    // The size comes from the normal image, so the focus image is drawn in the same box.
    record.width = static_cast<float>(normal.Width());
    record.height = static_cast<float>(normal.Height());
    record.visible = placement.visible;
    record.focusable = placement.focusable;
    record.focusMark = placement.focusMark;
    return record;
}

LabelRecord COSDWindow::MakeLabel() const {
    LabelRecord label;
    // The face is string 70047 of the string table, empty when that string was never loaded.
    label.fontFace = CDialogStrings::GetInstance().GetFontFace();
    return label;
}

void COSDWindow::AddTitleAndMessageLabels(int messageHeight) {
    const TitleLineStyle titleStyle = BuildTitleLineStyle();
    LabelRecord title = MakeLabel();
    title.x = titleStyle.x;
    title.y = titleStyle.y;
    title.width = 560;
    title.height = 60;
    title.fontSize = 22;
    title.fontStyle = 1;
    title.colour = titleStyle.colour;
    // The title must be label 0 and the message label 1: text setters and the message box's prompt
    // address them by index.
    labels_.push_back(title);

    LabelRecord message = MakeLabel();
    message.x = 15;
    message.y = 100;
    message.width = 560;
    message.height = messageHeight;
    message.fontSize = 18;
    message.fontStyle = 0;
    message.colour = 0xFFE3E3E3;
    labels_.push_back(message);
}

void COSDWindow::NotifyClick(int id) {
    // Sent only once ShowWindow has enabled click notices and an onClick callback was given.
    if (notifyClicks_.load() != 0 && onClick_ != nullptr) {
        onClick_(id);
    }
}

void COSDWindow::NotifyResult(int result) {
    // Loaded fresh each time, so a callback registered after the box was made is still used; no
    // callback means no report.
    if (PanelkitResultCallback callback = callbacks_->result.load()) {
        callback(handle_, result);
    }
}

void COSDWindow::PostToLoopThread(ui::MessageId message) {
    const ui::Hwnd hwnd = GetHwnd();
    if (hwnd) {
        // A thread message has no window, so it reaches only the loop's filter, which handles
        // WM_OSD_TOFRONT there.
        ui::PostThreadMessage(ui::GetWindowThreadProcessId(hwnd), message, 0, 0);
    }
}

void COSDWindow::OnCreate() {
    {
        std::lock_guard lock(lock_);
        // Runs during WM_CREATE, inside CreateBaseWindow.
        BuildControls();
    }
    // Looked up by name at run time; if it is not found, Paint skips pushing the drawing.
    updateLayered_ = ui::LookupUpdateLayeredWindow("User32.DLL", "UpdateLayeredWindow");
    {
        std::lock_guard lock(lock_);
        blend_.blendOp = ui::AC_SRC_OVER;
        blend_.blendFlags = 0;
        blend_.constantAlpha = 255;
        blend_.alphaFormat = ui::AC_SRC_ALPHA;
    }
    // The window is 0 x 0 at this point, so nothing is drawn, but BeforePaint still runs, which
    // uses up the message box's one pending check-image refresh.
    Paint();
}

bool COSDWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                                      ui::LResult& result) {
    result = 0;
    switch (message) {
        case ui::WM_CREATE:
            OnCreate();
            return true;
        case ui::WM_DESTROY: {
            std::lock_guard lock(lock_);
            // Destroying any box posts WM_QUIT to the destroying thread, which ends RunDialogLoop
            // when that thread is the loop thread.
            controls_.clear();
            ui::PostQuitMessage(0);
            return true;
        }
        case ui::WM_SHOWWINDOW:
            // While keepHidden_ is set, a show is reversed and a hide is treated as handled.
            if (keepHidden_.load() != 0) {
                if (wParam != 0) {
                    // Taking a show back cancels it.
                    ui::ShowWindow(GetHwnd(), ui::SW_HIDE);
                }
                return true;
            }
            return false;
        case ui::WM_TIMER:
            // Ticks of any other timer are also marked handled, without acting.
            if (wParam == kToFrontTimerId && IsVisible()) {
                PostToLoopThread(WM_OSD_TOFRONT);
            }
            return true;
        case ui::WM_MOUSEMOVE:
            // The low and high words give client coordinates and are read as unsigned, so
            // positions left of or above the window come in as large numbers.
            OnMouseMove(ui::LoWord(static_cast<uintptr_t>(lParam)),
                        ui::HiWord(static_cast<uintptr_t>(lParam)));
            return true;
        case ui::WM_LBUTTONDOWN:
        case ui::WM_LBUTTONDBLCLK:
            // Pressing the button only moves keyboard focus to the owner; the box acts when the
            // button is released.
            ui::SetFocus(owner_);
            return true;
        case ui::WM_LBUTTONUP: {
            bool hit = false;
            {
                std::lock_guard lock(lock_);
                // This is a hit test only. OnClick acts on the focused control, which the message
                // box's mouse-move handler has already moved to the control under the pointer.
                hit = ControlAt(ui::LoWord(static_cast<uintptr_t>(lParam)),
                                ui::HiWord(static_cast<uintptr_t>(lParam))) != nullptr;
            }
            if (hit) {
                OnClick();
            }
            return true;
        }
        default:
            // Messages not handled here go on to default processing.
            return false;
    }
}

}  // namespace osd
