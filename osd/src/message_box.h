// CWindowMessageBox: a title, a message, OK and Cancel and, for box type 1,
// a check box. OK and Cancel report through the result callback and hide the
// box. While shown it is a prompt of the window system, so automation and
// unattended runs can answer it.
#pragma once

#include <atomic>

#include "osd_window.h"

namespace osd {

class CWindowMessageBox : public COSDWindow {
public:
    CWindowMessageBox(const Options& options, bool hasCheckBox);

    void OnClick() override;
    void SetCheck(int checked) override;
    int GetCheck() override;

protected:
    void BuildControls() override;
    void OnMouseMove(int x, int y) override;
    void BeforePaint() override;
    void ApplyOK(int visible) override;
    void ApplyCancel(int visible) override;
    void ApplyCheckBox(int visible) override;
    void OnShown() override;
    void OnHidden() override;
    void OnTextChanged() override;

private:
    void SetControlVisible(int id, int visible);
    void SetCheckLocked(int checked);
    void RegisterAsPrompt();

    const int hasCheckBox_;
    int checked_ = 0;
    int checkRefreshPending_ = 1;
    std::atomic<bool> isPrompt_{false};
};

}  // namespace osd
