// The one-line message strip along the top of the video, and the notices
// shown in it for three seconds (a key the player does not offer, the
// top-most state, the full-screen hint).
#pragma once

#include <string>

#include "osd_window.h"

class CVEMKTopMessageWindow : public COSDWindow {
public:
    static constexpr int32_t kTextId = 257;

    CVEMKTopMessageWindow() { m_map = ShowOnlyMap(); }

    void SetText(std::string_view text);

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override {}
    void AfterPaint() override {}
    void OnClick() override {}
    void OnCreate() override;
};

// The notice kinds.
inline constexpr int32_t kNoticeTopMost = 1;
inline constexpr int32_t kNoticeFullScreen = 2;
inline constexpr int32_t kNoticeNotAvailable = 256;

// The text of a notice from the language table; empty for an unknown kind.
// `state` is the host's state of that kind (top-most on or off).
std::string NoticeText(int32_t kind, int32_t state);
