// The two question windows over the video: shut down the computer (the host
// carries it out) and a confirm with OK and Cancel. Both take the focus from
// the pointer only over a button.
#pragma once

#include <cstdint>

#include "callback_table.h"
#include "osd_window.h"

// What the two share: the placement below the top of the view, the hover.
class CQuestionWindow : public COSDWindow {
public:
    static constexpr int32_t kFirstButton = 4098;   // shut down, OK
    static constexpr int32_t kSecondButton = 4099;  // cancel

    // A click acts with the window left up (Cancel and OK hide it
    // themselves); the show message is left to the system.
    CQuestionWindow() {
        m_map.release = Release::kClickOnly;
        m_map.showWindow = false;
    }

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override {}
    void AfterPaint() override {}
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;
    // The background and the two buttons, the first focused.
    void AddButtons(const char* first, const char* firstFocus, float firstX, const char* second,
                    const char* secondFocus, float secondX, float y);
    int32_t FocusedId();
    // Texts are laid out with the view too (the confirm's).
    bool m_scaleTexts = false;
};

class CVEMKShutDownWindow : public CQuestionWindow {
public:
    explicit CVEMKShutDownWindow(const PlayerCallBackTable& callbacks) : m_callbacks(callbacks) {}

protected:
    void OnCreate() override;
    void OnClick() override;

private:
    const PlayerCallBackTable& m_callbacks;
};

class COSDConfirmWindow : public CQuestionWindow {
public:
    static constexpr int32_t kTitleText = 4100;
    static constexpr int32_t kMessageText = 4101;
    // The online-TV build writes both texts at 20 and in white (before the
    // window is created).
    void UseOnlineTvTexts() { m_onlineTv = true; }

protected:
    void OnCreate() override;
    void OnClick() override;

private:
    bool m_onlineTv = false;
};
