// The control bar: a full-view overlay with a top band (channel title,
// clock) and a bottom band (buttons, progress bar and times; for a live
// channel the programme guide instead). It follows the view's live flag at
// every paint.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "callback_table.h"
#include "osd_window.h"

class CVEMKVolumeWindow;
class CVEMKTopMessageWindow;

// What the bar shows of a live channel. The channel name and the clock are
// always written before they are shown; the programmes keep their last
// answer from the host (or the placeholder text until the first one).
struct ContrlGuideInfo {
    std::string channelName;
    std::string currentProgramme;
    std::string nextProgramme;
    std::string clockText;
    const PlayerCallBackTable* callbacks = nullptr;
};

class CVEMKContrlWindow : public COSDWindow {
public:
    static constexpr uintptr_t kFillTimer = 272;      // every 500 ms
    static constexpr uintptr_t kEndCheckTimer = 273;  // every second

    // Item ids.
    static constexpr int32_t kLiveGround = 4610;
    static constexpr int32_t kLiveStop = 4611;
    static constexpr int32_t kLiveVolume = 4612;
    static constexpr int32_t kLiveTop = 4609;
    static constexpr int32_t kTopBand = 4355;
    static constexpr int32_t kBottomBand = 4354;
    static constexpr int32_t kFill = 4353;
    static constexpr int32_t kProgress = 4352;
    static constexpr int32_t kSkipBack = 4104;
    static constexpr int32_t kStop = 4098;
    static constexpr int32_t kPlay = 4105;
    static constexpr int32_t kPause = 4112;
    static constexpr int32_t kSkipForward = 4113;
    static constexpr int32_t kVolume = 4099;
    // Text ids.
    static constexpr int32_t kLiveClockText = 8193;
    static constexpr int32_t kLiveChannelText = 8194;
    static constexpr int32_t kCurrentText = 8197;
    static constexpr int32_t kNextText = 8198;
    static constexpr int32_t kPositionText = 8200;
    static constexpr int32_t kDurationText = 8199;
    static constexpr int32_t kClockText = 8208;
    static constexpr int32_t kTitleText = 8201;

    // The online-TV build's bar: a bottom band with stop and volume, a top
    // band that may hold the focus, a picture-ratio button and label that
    // are never shown, and the guide texts; no progress, no timers of its
    // own, nothing posted to the view (control_bar_online.cpp).
    static constexpr int32_t kOnlineBottomBand = 4097;
    static constexpr int32_t kOnlineTopBand = 4103;
    static constexpr int32_t kRatio = 4101;
    static constexpr int32_t kRatioLabel = 4102;

    explicit CVEMKContrlWindow(const PlayerCallBackTable& callbacks);
    // Makes this the online-TV build's bar (before it is created).
    void UseOnlineTvItems() { m_onlineTv = true; }

    // The windows the bar works with (the view's).
    void Link(CVEMKVolumeWindow* volume, CVEMKTopMessageWindow* message, plat::ui::Hwnd host);

    // The playing flag flips when `state` equals it, and always at the
    // first call since the library was loaded.
    void SetPlayState(bool state);
    void FocusDefault();
    void ShowWithFocus(int32_t seconds);
    OSDImageItem* FocusVolumeButton();
    // 1 when the message is for the bar or the point lies in the top or the
    // bottom 15 % band of the bar's last placement.
    int32_t HitZone(plat::ui::Point screen, plat::ui::Hwnd messageWindow) const;
    // The timers' work, by id (257, 272, 273), as the window's clock runs it.
    void OnTimer(uintptr_t id);

    ContrlGuideInfo& guide() { return m_guide; }
    bool live = false;
    int32_t duration = 0;  // seconds
    int32_t position = 0;
    bool playing() const { return m_playing; }
    float progressLeft() const { return m_progressLeft; }
    float progressRight() const { return m_progressRight; }

    // "hh:mm:ss", hours unbounded.
    static std::string TimeText(int32_t seconds);

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override;
    void AfterPaint() override {}
    void OnClick() override;
    void OnCreate() override;
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;

private:
    // Where a text item sits in the 1280x720 design, with its look.
    struct TextLayout {
        int32_t id;
        float x, y, width, height, size;
        uint32_t colour;
    };
    void AddTexts(std::span<const TextLayout> texts);
    void CreateOnlineTv();
    void BeforePaintOnlineTv();
    void RefreshGuide();
    // The clock, the channel and the two programme lines of the guide.
    void WriteGuideTexts();
    void ShowLive();
    void ShowOnDemand();
    void SetText(int32_t id, std::string_view text);
    void SetShown(int32_t id, bool shown);
    // The progress fill at the share position / duration of the bar.
    void UpdateFill();
    void PostToView(plat::ui::MessageId message, plat::ui::WParam wParam = 0);
    void HideVolume();

    ContrlGuideInfo m_guide;
    CVEMKVolumeWindow* m_volume = nullptr;
    CVEMKTopMessageWindow* m_message = nullptr;
    plat::ui::Hwnd m_host;
    bool m_playing = true;
    float m_progressLeft = 0;
    float m_progressRight = 0;
    bool m_onlineTv = false;
};
