// COSDWindow: the base of every dialog box. A layered pop-up owned by the
// library's main window, drawn entirely from its control and label records,
// laid out in a 1280 x 720 design space scaled to the screen size the box was
// made on.
//
// Locking: the records are guarded by the box's own (re-entrant) lock, which
// paints and setters take. No cross-thread window call (show, hide, move) and
// no callback runs under it, so a setter thread can never wait for the loop
// thread while the loop thread waits for the lock.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "callback_table.h"
#include "osd/panelkit.h"
#include "osd_records.h"
#include "platform/ui/gdi.h"
#include "window_base.h"

namespace osd {

class COSDWindow : public CWindowBase {
public:
    struct Options {
        PanelkitHandle handle = nullptr;
        PanelkitClickCallback onClick = nullptr;
        CallbackTable* callbacks = nullptr;
        plat::ui::Size screen;  // screen size when the box was made
    };
    explicit COSDWindow(const Options& options);
    ~COSDWindow() override = default;

    // Builds, lays out and paints the window, owned by `owner`, hidden.
    // 0 when the window exists, -1 otherwise.
    int CreateBoxWindow(plat::ui::Hwnd owner);
    // 0, or -1 when the box has no window.
    int Show();
    int Hide();
    void Paint();
    // Hides and destroys the window (on the owner thread; from another
    // thread the window is asked to close itself).
    void Close();

    virtual plat::ui::Rect CalcRect(const plat::ui::Rect& ownerRect);
    virtual void OnClick() = 0;
    void SetTitle(const char* text) { SetLabelText(0, text); }
    void SetMessage(const char* text) { SetLabelText(1, text); }
    virtual void SetProgress(int) {}
    virtual void SetCheck(int) {}
    virtual int GetCheck() = 0;

    void SetOKVisible(int visible) { SetRemembered(okVisible_, visible, &COSDWindow::ApplyOK); }
    void SetCancelVisible(int visible) {
        SetRemembered(cancelVisible_, visible, &COSDWindow::ApplyCancel);
    }
    void SetCheckBoxVisible(int visible) {
        SetRemembered(checkVisible_, visible, &COSDWindow::ApplyCheckBox);
    }

    // Keyboard focus movement (Left and Right); the focus does not wrap.
    void MoveFocusPrevious();
    void MoveFocusNext();
    // Focuses the control with `id` and activates it (prompt answers).
    void ActivateControl(int id);

    void BringToTop();
    bool IsVisible() const;
    void SetNotifyClicks(int notify) { notifyClicks_.store(notify); }
    PanelkitHandle Handle() const { return handle_; }

    // Guarded by the module's box-list lock, not by the box's lock.
    int stackNumber = 0;

protected:
    // WM_CREATE: fill the control and label lists.
    virtual void BuildControls() = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void BeforePaint() {}
    virtual void AfterPaint() {}
    virtual void ApplyOK(int) {}
    virtual void ApplyCancel(int) {}
    virtual void ApplyCheckBox(int) {}
    // Hooks around showing and hiding (message boxes register a prompt).
    virtual void OnShown() {}
    virtual void OnHidden() {}
    virtual void OnTextChanged() {}

    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;

    // Record helpers; call them with lock_ held.
    ControlRecord* FindControl(int id);
    ControlRecord* FocusedControl();
    ControlRecord* ControlAt(int px, int py);
    void SetFocusTo(ControlRecord* control);
    plat::ui::Image LoadSkinImage(const char* relativeName) const;
    // Where a control sits and how it takes focus; its size is its image's.
    struct ControlPlacement {
        int id = 0;
        const plat::ui::Image* focusImage = nullptr;
        float x = 0;
        float y = 0;
        int visible = 1;
        int focusable = 1;
        int focusMark = 0;
    };
    static ControlRecord MakeControl(const plat::ui::Image& normal,
                                     const ControlPlacement& placement);
    LabelRecord MakeLabel() const;
    // Both boxes carry the same two labels: the title line of the build and
    // the message below it, `messageHeight` high.
    void AddTitleAndMessageLabels(int messageHeight);

    // The id of the focused control, taken under lock_; none when nothing
    // has the focus.
    std::optional<int> FocusedControlId();

    // Callbacks: call them without lock_ held.
    void NotifyClick(int id);
    void NotifyResult(int result);
    // Posts a private message to the loop thread of the box's window.
    void PostToLoopThread(plat::ui::MessageId message);

    mutable std::recursive_mutex lock_;
    std::vector<ControlRecord> controls_;
    std::vector<LabelRecord> labels_;
    int designWidth_ = 0;
    int designHeight_ = 0;
    plat::ui::Size screen_;

private:
    void SetLabelText(size_t index, const char* text);
    void SetRemembered(int& remembered, int value, void (COSDWindow::*apply)(int));
    void DrawControl(plat::ui::Dc& dc, ControlRecord& control);
    void DrawLabel(plat::ui::Dc& dc, LabelRecord& label);
    void Reposition();
    void OnCreate();

    PanelkitHandle handle_;
    PanelkitClickCallback onClick_;
    CallbackTable* callbacks_;
    plat::ui::Hwnd owner_;
    plat::ui::UpdateLayeredWindowFunction updateLayered_ = nullptr;
    plat::ui::BlendFunction blend_;
    int paintWidth_ = 0;
    int paintHeight_ = 0;
    int okVisible_ = 1;
    int cancelVisible_ = 1;
    int checkVisible_ = 1;
    std::atomic<int> keepHidden_{0};
    std::atomic<int> notifyClicks_{0};
};

}  // namespace osd
