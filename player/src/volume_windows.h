// The sound windows over the video: the volume window (a level bar with
// plus and minus) that changes the host's volume, the level window that
// shows the host's volume and applies it to the player control, and the
// mute mark the level window shows while the volume is 0.
#pragma once

#include <cstdint>
#include <optional>

#include "callback_table.h"
#include "osd_window.h"

class CVEMKMuteWindow : public COSDWindow {
public:
    CVEMKMuteWindow() { m_map = ShowOnlyMap(); }

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override {}
    void AfterPaint() override {}
    void OnClick() override {}
    void OnCreate() override;
};

class CVEMKVolumeGlobalWindow : public COSDWindow {
public:
    static constexpr int32_t kGround = 4113;
    static constexpr int32_t kMutedGround = 4114;
    static constexpr int32_t kFill = 4115;

    explicit CVEMKVolumeGlobalWindow(const PlayerCallBackTable& callbacks);
    // The online-TV build's level window is 15 wider and 20 taller than its
    // muted background (before it is created).
    void UseOnlineTvSize() { m_onlineTv = true; }
    // Makes the mute mark first, shown at once when the host's volume is 0,
    // then the level window itself.
    plat::ui::Hwnd Create(plat::ui::Hwnd owner, const plat::ui::Rect& rect, uint32_t style,
                          uint32_t exStyle, plat::ui::ShowCmd show);
    // Keeps the mute mark hidden until the suppression is cleared: 0, or -1
    // without a mark window.
    int32_t HideMuteIndicator();
    void ClearMuteSuppression() { m_muteSuppressed = 0; }
    CVEMKMuteWindow& muteMark() { return m_mute; }

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override;
    void AfterPaint() override;
    void OnClick() override {}
    void OnCreate() override;
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;

private:
    const PlayerCallBackTable& m_callbacks;
    CVEMKMuteWindow m_mute;
    int32_t m_muteSuppressed = 0;
    bool m_onlineTv = false;
};

class CVEMKVolumeWindow : public COSDWindow {
public:
    static constexpr int32_t kGround = 4113;
    static constexpr int32_t kMinus = 4117;
    static constexpr int32_t kLevel = 4114;
    static constexpr int32_t kFill = 4115;
    static constexpr int32_t kPlus = 4116;
    // Steps closer together than this are dropped (process clock, ms).
    static constexpr double kStepIntervalMs = 200;
    // The online-TV build's steps are keys to the host, one per direction
    // in this time, whether a key or a click asked for it.
    static constexpr double kKeyStepIntervalMs = 500;
    static constexpr plat::ui::LParam kPlusKeyLParam = 0x000D0001;
    static constexpr plat::ui::LParam kMinusKeyLParam = 0x000C0001;

    explicit CVEMKVolumeWindow(const PlayerCallBackTable& callbacks);
    void Link(CVEMKVolumeGlobalWindow* level, plat::ui::Hwnd host);
    // Makes the steps keys sent to the host, and the paint apply the host's
    // volume to the player control (before the window is used).
    void SendStepsAsKeys() { m_stepsAsKeys = true; }

    void KeyVolumeUp() { Step(+1); }
    void KeyVolumeDown() { Step(-1); }
    void ToggleMute();
    // A step, then the level window and this window repainted.
    void VolumeUp();
    void VolumeDown();

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override;
    void AfterPaint() override {}
    void OnClick() override;
    void OnCreate() override;
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;

private:
    // One step of 2 up (+1) or down (-1) from the host's volume.
    void Step(int direction);
    // Sets the host's volume, muting the control at 0 and unmuting above.
    void Apply(int32_t volume);
    void RepaintBoth();
    // A release over the level bar sets the volume at that share of it.
    void LevelClick(int32_t clientX);

    const PlayerCallBackTable& m_callbacks;
    CVEMKVolumeGlobalWindow* m_level = nullptr;
    plat::ui::Hwnd m_host;
    // Process-clock times of the last steps; none taken yet at first, so the
    // first step of each direction is never refused.
    std::optional<double> m_lastUp;
    std::optional<double> m_lastDown;
    bool m_stepsAsKeys = false;
};

// The width of a fill item at `volume` per cent of its image.
void SetLevelFill(OSDImageItem* fill, float volume);
// The host's volume to the player control: muted at 0, else unmuted and set.
void ApplyToPlayerControl(const PlayerCallBackTable& callbacks, int32_t volume);
