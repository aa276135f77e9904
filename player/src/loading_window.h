// The loading animation shown over a black video: the frames 01.png,
// 02.png ... of the skin's loading folder, one visible at a time, centred
// in the view at the view's scale.
#pragma once

#include "osd_window.h"

class CVEMKLoadingWindow : public COSDWindow {
public:
    static constexpr uintptr_t kAnimationTimer = 258;  // every 100 ms

    CVEMKLoadingWindow() { m_map = ShowOnlyMap(0); }

    plat::ui::Hwnd Create(plat::ui::Hwnd owner, const plat::ui::Rect& rect, uint32_t style,
                          uint32_t exStyle, plat::ui::ShowCmd show);
    // Shows the frame after the visible one (the first after the last).
    void NextFrame();

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override {}
    void AfterPaint() override {}
    void OnClick() override {}
    void OnCreate() override;
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;
};
