// The window-button bar along the top of the video (back, home, full screen
// or window mode, top-most on or off) and the notices it shows in the
// message strip. The buttons act through keys sent to the host window.
#pragma once

#include <cstdint>

#include "callback_table.h"
#include "message_window.h"
#include "osd_window.h"

class CVEMKGlobalWindow : public COSDWindow {
public:
    static constexpr int32_t kBack = 4097;
    static constexpr int32_t kHome = 4098;
    static constexpr int32_t kFullScreen = 4099;
    static constexpr int32_t kWindowMode = 4101;
    static constexpr int32_t kTopMost = 4102;
    static constexpr int32_t kEndTopMost = 4103;

    explicit CVEMKGlobalWindow(const PlayerCallBackTable& callbacks);
    void Link(CVEMKTopMessageWindow* message, plat::ui::Hwnd host);

    // Puts the notice's text into the message strip and shows it for three
    // seconds; the host's state of that kind is asked when it registered
    // its query, else `defaultState` holds.
    void ShowNotice(int32_t kind, int32_t defaultState);
    // 1 when the message is for the bar or the point lies in the bar's last
    // placement (edges included).
    int32_t HitZone(plat::ui::Point screen, plat::ui::Hwnd messageWindow) const;
    void ToggleTopMost();

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override;
    void AfterPaint() override {}
    void OnClick() override;
    void OnCreate() override;
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;

private:
    // WM_KEYDOWN and WM_KEYUP to the host window, sent and answered.
    void SendKeyToHost(plat::ui::WParam key, plat::ui::LParam lParam);
    void SwapWith(int32_t pressed, int32_t partner);

    const PlayerCallBackTable& m_callbacks;
    CVEMKTopMessageWindow* m_message = nullptr;
    plat::ui::Hwnd m_host;
};
