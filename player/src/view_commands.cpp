// The view's commands to the hosted player control.
#include <cstring>

#include "control_members.h"
#include "platform/clock.h"
#include "platform/com/variant.h"
#include "player_view.h"

using namespace plat::com;

namespace {

// The live marker anywhere in an address: a live stream cannot be paused,
// sought or skipped.
constexpr const char* kLiveMarker = "zorbiant:";
// SeekTo drops a seek when this many clock ticks or fewer have passed since the last one it sent.
constexpr double kSeekIntervalTicks = 1000;
constexpr int32_t kMinimumSkip = 10;

// The value goes into the VT_BOOL field unchanged, cut to 16 bits, without mapping non-zero to a
// fixed true.
Variant Bool16(int32_t value) {
    Variant v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = static_cast<int16_t>(value);
    return v;
}

double ClockTicks() {
    return static_cast<double>(plat::GetTickCount64());
}

}  // namespace

void CTunedeckView::Call(DispId member) {
    CallMethod(m_control.Get(), member, {});
}

void CTunedeckView::Put(DispId member, const Variant& value) {
    PutProperty(m_control.Get(), member, value);
}

// Answers 0 without a control, when the call fails, or when its result cannot turn into a 32-bit
// integer.
int32_t CTunedeckView::CallForInt(DispId member) {
    if (!m_control) {
        return 0;
    }
    ComVariant result;
    if (plat::Failed(CallMethod(m_control.Get(), member, {}, &result)) ||
        plat::Failed(VariantChangeType(&result, &result, 0, VT_I4))) {
        return 0;
    }
    return result.lVal;
}

void CTunedeckView::PlayUrl(const char* address) {
    if (!m_control) {
        return;
    }
    const char* text = address != nullptr ? address : "";
    // The live flag is taken from this address before anything else, and it blocks SeekTo and
    // TogglePause until the next PlayUrl.
    m_controlBar.live = std::strstr(text, kLiveMarker) != nullptr;
    Call(vireon::kStop);
    for (const DispId member :
         {vireon::kPrePlay20, vireon::kPrePlay2, vireon::kPrePlay25, vireon::kPrePlay32}) {
        Put(member, ComVariant::Bool(false));
    }
    Put(vireon::kPrePlay44, ComVariant::Bool(true));
    Put(vireon::kAddress, ComVariant::Ansi(text));
    Call(vireon::kPlay);
}

void CTunedeckView::StopPlay() {
    if (!m_control) {
        return;
    }
    Call(vireon::kStop);
    Put(vireon::kAddress, ComVariant::Ansi(""));
}

int32_t CTunedeckView::GetDuration() {
    return CallForInt(vireon::kDuration);
}

int32_t CTunedeckView::GetPosition() {
    return CallForInt(vireon::kPosition);
}

void CTunedeckView::SeekTo(int32_t position) {
    if (!m_control || m_controlBar.live) {
        return;
    }
    // Example: a seek sent at tick 5000 drops one at 5800 and passes one at 6001; the first seek
    // always passes.
    if (m_seekSent && ClockTicks() - m_lastSeekTime <= kSeekIntervalTicks) {
        return;  // too close to the last one: dropped, not replayed
    }
    CallMethod(m_control.Get(), vireon::kSeek, Args(ComVariant::I4(position)));
    m_lastSeekTime = ClockTicks();
    m_seekSent = true;
}

void CTunedeckView::SeekToPercent(uint32_t percent) {
    // Example: a duration of 3600 at 25 percent seeks to 900; a failed duration read seeks to 0.
    const double target = GetDuration() * static_cast<double>(percent) * 0.01;
    SeekTo(static_cast<int32_t>(target));
}

void CTunedeckView::Skip(bool forwards) {
    // A duration of 0 or less, failed reads included, skips nothing.
    if (GetDuration() <= 0) {
        return;
    }
    const int32_t duration = GetDuration();
    const int32_t position = GetPosition();
    // The step is 2 per cent of the duration but at least 10: 3600 gives 72, and 300 gives 6,
    // raised to 10.
    int32_t step = static_cast<int32_t>(duration * 0.02);
    if (step < kMinimumSkip) {
        step = kMinimumSkip;
    }
    // Computed in 64 bits and clamped to 0..duration: position 3590 forward by 72 gives 3662,
    // clamped to 3600.
    int64_t target = forwards ? int64_t{position} + step : int64_t{position} - step;
    if (target < 0) {
        target = 0;
    }
    if (target > duration) {
        target = duration;
    }
    SeekTo(static_cast<int32_t>(target));
}

void CTunedeckView::TogglePause() {
    if (!m_control || m_controlBar.live) {
        return;
    }
    // The bar shows playing when the toggle call answers non-zero.
    m_controlBar.SetPlayState(CallForInt(vireon::kTogglePause) != 0);
}

void CTunedeckView::SetVolume(int32_t volume) {
    if (m_control) {
        Put(vireon::kVolume, ComVariant::I2(static_cast<int16_t>(volume)));
    }
}

void CTunedeckView::SetMute(int32_t on) {
    if (m_control) {
        Put(vireon::kMute, Bool16(on));
    }
}
