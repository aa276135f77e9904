// The Castdeck view: creation with the control registered on demand, the
// commands to the online-TV control and its state events.
#include "qurt_view.h"

#include "online_control.h"
#include "platform/com/variant.h"
#include "platform/ui/window.h"
#include "player/qurt_control.h"

namespace ui = plat::ui;
namespace com = plat::com;

CqurtPlayerView::CqurtPlayerView(PlayerCallBackTable& callbacks) : CTunedeckView(callbacks) {
    // The on-screen windows of this build: a reduced control bar, volume
    // steps as keys to the host, a larger level window, white confirm texts
    // and a shut-down question that follows the on-screen switch.
    m_controlBar.UseOnlineTvItems();
    m_volume.SendStepsAsKeys();
    m_volumeLevel.UseOnlineTvSize();
    m_confirm.UseOnlineTvTexts();
    m_shutDownFollowsSwitch = true;
}

CqurtPlayerView::~CqurtPlayerView() {
    if (m_sink) {
        m_sink->Disconnect();  // no event may reach a view that is gone
    }
}

bool CqurtPlayerView::PrepareCreate() {
    return EnsureOnlineControlRegistered();
}

const char* CqurtPlayerView::ControlProgId() const {
    return qurt::kProgId;
}

void CqurtPlayerView::OnControlCreated() {
    for (const com::DispId member : {qurt::kStartFlag1, qurt::kStartFlag5, qurt::kStartFlag3}) {
        Put(member, com::ComVariant::Bool(false));
    }
    m_sink = com::ComPtr<com::DispatchEventSink>(new com::DispatchEventSink(qurt::kEventsIid));
    m_sink->On(qurt::kEventState, [this](const com::DispatchArgs& args) {
        com::ComVariant state;
        if (args.size() >= 1 &&
            plat::Succeeded(com::VariantChangeType(&state, &args.Value(0), 0, com::VT_I4))) {
            OnControlState(state.lVal);
        }
    });
    m_sink->Connect(m_control.Get());
}

void CqurtPlayerView::PlayUrl(const char* address) {
    if (!m_control) {
        return;
    }
    Call(qurt::kStop);
    const com::ComVariant text = com::ComVariant::Ansi(address != nullptr ? address : "");
    CallMethod(m_control.Get(), qurt::kPlay, com::Args(text));
    m_loading = 1;
    if (m_osd.loading != nullptr) {
        m_osd.loading->Show(0);
    }
}

void CqurtPlayerView::StopPlay() {
    if (m_control) {
        Call(qurt::kStop);
    }
}

void CqurtPlayerView::SetVolume(int32_t volume) {
    if (m_control) {
        CallMethod(m_control.Get(), qurt::kVolume, com::Args(com::ComVariant::I4(volume)));
    }
}

void CqurtPlayerView::SetMute(int32_t on) {
    if (m_control) {
        CallMethod(m_control.Get(), qurt::kMute, com::Args(com::ComVariant::I4(on)));
    }
}

int32_t CqurtPlayerView::Progress() {
    com::ComVariant value;
    if (plat::Failed(com::GetProperty(m_control.Get(), qurt::kProgress, &value)) ||
        plat::Failed(com::VariantChangeType(&value, &value, 0, com::VT_I4))) {
        return 0;
    }
    return value.lVal;
}

void CqurtPlayerView::HideLoadingWhenPictured() {
    COSDWindow* loading = m_osd.loading;
    if (loading != nullptr && !loading->keepHidden() && m_blackScreen == 0) {
        loading->Hide();
    }
}

void CqurtPlayerView::OnControlState(int32_t state) {
    if (state == qurt::kStateEnded) {
        // The result holds even when a question on screen drops the request
        // and the view closes later by other means.
        m_closeResult = -1;
        RequestExit(0);
    }
    if (!ui::IsWindow(m_window)) {
        return;
    }
    HideLoadingWhenPictured();
    if (state == qurt::kStatePlaying) {
        if (const CallBackGetState getState = m_callbacks.getState.load()) {
            const int32_t volume = getState(3);
            if (volume == 0) {
                SetMute(1);
            } else {
                SetMute(0);
                SetVolume(volume);
            }
        }
        if (m_blackScreen == 0 && m_osd.loading != nullptr) {
            m_osd.loading->Hide();
        }
        m_loading = 0;
    } else if (Progress() >= 99) {
        m_loading = 0;
    }
}
