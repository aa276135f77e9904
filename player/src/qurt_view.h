// The Castdeck build's view: it hosts the online-TV service's control
// instead of the video-on-demand vendor's. It registers that control on
// demand, follows the control's state events (loading, playing, ended),
// sends the volume keys to the host rather than setting the volume itself,
// and has no channel guide. Everything else is the Tunedeck view's.
#pragma once

#include "platform/com/event_sink.h"
#include "platform/ui/input.h"
#include "player_view.h"

class CqurtPlayerView : public CTunedeckView {
public:
    // Clock ticks that must pass before the next volume key goes to the host.
    static constexpr double kVolumeKeyIntervalTicks = 500;
    // The key messages sent to the host for plus and minus.
    static constexpr plat::ui::LParam kPlusKeyLParam = 0x000D0001;
    static constexpr plat::ui::LParam kMinusKeyLParam = 0x000C0001;

    explicit CqurtPlayerView(PlayerCallBackTable& callbacks);
    ~CqurtPlayerView() override;

    // Stops, plays the address as UTF-16 text and shows the loading window
    // until the control reports that it plays.
    void PlayUrl(const char* address) override;
    // Stops only; the control keeps its address.
    void StopPlay() override;
    void SetVolume(int32_t volume) override;
    void SetMute(int32_t on) override;
    // The view has no channel guide.
    void CreateGuide() override {}

    int32_t PreTranslateMessage(const plat::ui::Msg& msg) override;
    // The control's state event (event 2): 7 ends the view with result -1,
    // 5 brings the host's volume to the control, and the loading flag ends
    // when the control plays or has loaded 99 per cent.
    void OnControlState(int32_t state);
    bool sinkConnected() const { return m_sink && m_sink->connected(); }

protected:
    bool PrepareCreate() override;
    const char* ControlProgId() const override;
    void OnControlCreated() override;
    bool KeyDown(const plat::ui::Msg& msg, const ModifierKeys& modifiers) override;
    bool KeptKey(plat::ui::WParam key) const override;
    // The view's messages other than the close reach nothing here.
    void ViewMessage(const plat::ui::Msg&) override {}
    void StepWithoutWindow(bool forwards) override;
    std::vector<plat::ui::Hwnd> CloseOrder() const override;

private:
    // One volume direction: the key sent to the host and when it last went.
    struct VolumeKey {
        plat::ui::WParam key;
        plat::ui::LParam lParam;
        double lastSent = 0;
        bool sent = false;
    };
    void VolumeKeyPressed(VolumeKey& direction);
    void HideLoadingWhenPictured();
    int32_t Progress();

    plat::com::ComPtr<plat::com::DispatchEventSink> m_sink;
    VolumeKey m_plus{plat::ui::VK_OEM_PLUS, kPlusKeyLParam};
    VolumeKey m_minus{plat::ui::VK_OEM_MINUS, kMinusKeyLParam};
};
