// The online-TV service's player control "NUVOLIX.QurtPlayerCtrl.1", as the
// Castdeck build sees it: numbered members over a simulated stream, and a
// worker thread that reports the stream's course as control events.
// Test equipment.
//
// Play (12) starts the stream of the address. Options in the address:
//   load=MS   the time the load progress takes from 0 to 100 % (default 1000)
//   hold=N    the progress stops at N % (below 100: the stream never plays)
//   end=MS    the stream ends MS after it started playing (default: never)
// The progress (property 7) rises on the platform clock. The worker fires,
// through the control's event source (so the events reach the thread that
// hosts the control): event 1 with the address, state 1 (opening), then for
// each new progress value state 3 (buffering) and event 3 with the value,
// state 5 (playing) with event 4, and at the end event 5 with two texts and
// state 7 (ended). Stop (13) ends the stream without an event.
//
// The window is black until the stream plays, and again once it ended.
// Every call is logged to the file VXT_QURT_LOG names, as the Vireon
// stand-in logs its calls; registration adds "registered <path>".
#include <atomic>
#include <string>
#include <thread>

#include "call_log.h"
#include "platform/clock.h"
#include "platform/com/control_base.h"
#include "platform/com/server.h"
#include "platform/com/variant.h"
#include "platform/library.h"
#include "platform/sync.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player/qurt_control.h"

using namespace plat;
using namespace plat::com;

namespace {

constexpr Clsid kQurtClsid = MakeGuid("{9E04B7C2-6D31-4A8F-B5E9-2C7F0A1D4E63}");
constexpr const char* kLog = "VXT_QURT_LOG";
constexpr uintptr_t kRepaintTimer = 1;
constexpr uint32_t kProgressStepMs = 100;
constexpr int32_t kStateOpening = 1;
constexpr int32_t kStateBuffering = 3;

ServerModule& Module();

// The stream's options, read from its address.
struct StreamOptions {
    int64_t loadMs = 1000;
    int32_t hold = 100;
    int64_t endMs = -1;

    static StreamOptions Of(const std::string& address) {
        StreamOptions options;
        auto number = [&](const char* name, int64_t fallback) {
            const std::string key = std::string(name) + "=";
            const size_t at = address.find(key);
            return at == std::string::npos ? fallback
                                           : std::atoll(address.c_str() + at + key.size());
        };
        options.loadMs = std::max<int64_t>(0, number("load", options.loadMs));
        options.hold = static_cast<int32_t>(std::clamp<int64_t>(number("hold", 100), 0, 100));
        options.endMs = number("end", -1);
        return options;
    }
};

enum class Phase { Stopped, Loading, Playing, Ended };

class QurtControl : public ControlBase {
public:
    QurtControl() : ControlBase(Options()) {
        for (const DispId flag : {qurt::kStartFlag1, qurt::kStartFlag3, qurt::kStartFlag5}) {
            dispatch().Property(
                flag, "", VT_BOOL,
                Logged(flag, [this, flag](const DispatchCall& c) { c.ReturnBool(flags_[flag]); }),
                Logged(flag, [this, flag](const DispatchCall& c) { flags_[flag] = c.Bool(0); }));
        }
        dispatch().Property(qurt::kProgress, "", VT_I2, Logged(qurt::kProgress, [this](auto& c) {
                                c.ReturnI2(static_cast<int16_t>(Progress()));
                            }));
        Method(qurt::kPlay, {VT_VARIANT}, [this](const DispatchCall& c) {
            ComVariant text;
            VariantChangeType(&text, &c[0], 0, VT_BSTR);
            Play(text.vt == VT_BSTR ? Utf16ToUtf8(BstrView(text.bstrVal)) : std::string());
            c.ReturnBool(true);
        });
        Method(qurt::kStop, {}, [this](const DispatchCall&) { Stop(); });
        Method(qurt::kVolume, {VT_I4}, [this](const DispatchCall& c) { volume_ = c.I4(0); });
        Method(qurt::kMute, {VT_I4}, [this](const DispatchCall& c) { mute_ = c.I4(0); });
    }

    ~QurtControl() override { Stop(); }

    HResult Close(uint32_t saveOption) override {
        Stop();
        return ControlBase::Close(saveOption);
    }

protected:
    void OnDraw(ui::Dc& dc, const ui::Rect& bounds) override {
        paintedPhase_ = phase_.load();
        if (paintedPhase_ != Phase::Playing) {
            ui::FillRect(dc, bounds, ui::Brush{ui::Rgb(0, 0, 0)});
            return;
        }
        // A calm picture of horizontal bands: plainly not black.
        static constexpr ui::ColorRef kBands[] = {ui::Rgb(24, 72, 120), ui::Rgb(32, 104, 150),
                                                  ui::Rgb(48, 136, 170), ui::Rgb(90, 160, 120),
                                                  ui::Rgb(150, 170, 90)};
        const int count = static_cast<int>(std::size(kBands));
        for (int i = 0; i < count; ++i) {
            const ui::Rect band{bounds.left, bounds.top + bounds.Height() * i / count, bounds.right,
                                bounds.top + bounds.Height() * (i + 1) / count};
            ui::FillRect(dc, band, ui::Brush{kBands[i]});
        }
    }

    ui::LResult WindowProc(ui::MessageId message, ui::WParam wParam, ui::LParam lParam) override {
        if (message == ui::WM_TIMER && wParam == kRepaintTimer) {
            if (phase_.load() != paintedPhase_) {
                ui::InvalidateRect(window(), nullptr, false);
            }
            return 0;
        }
        return BaseWindowProc(message, wParam, lParam);
    }

private:
    static ControlOptions Options() {
        ControlOptions options;
        options.clsid = kQurtClsid;
        options.module = &Module();
        options.events = {qurt::kEventsIid};
        return options;
    }

    // A member that logs itself and fails when the test asks.
    DispatchHandler Logged(DispId id, std::function<void(const DispatchCall&)> body) {
        return [id, body = std::move(body)](const DispatchCall& c) -> HResult {
            standin::LogDispatchCall(kLog, id, c);
            if (standin::MemberToldToFail("VXT_QURT_FAIL", id)) {
                return c.Fail(E_FAIL, "member told to fail");
            }
            body(c);
            return S_OK;
        };
    }
    void Method(DispId id, std::initializer_list<VarType> params,
                std::function<void(const DispatchCall&)> body) {
        dispatch().Method(id, "", params, Logged(id, std::move(body)));
    }

    int32_t Progress() const {
        switch (phase_.load()) {
            case Phase::Stopped:
                return 0;
            case Phase::Loading:
                return LoadProgress();
            default:
                return 100;
        }
    }
    // The progress since play, on the platform clock.
    int32_t LoadProgress() const {
        const int64_t elapsed = static_cast<int64_t>(GetTickCount64() - started_);
        const int64_t percent = options_.loadMs == 0 ? 100 : elapsed * 100 / options_.loadMs;
        return static_cast<int32_t>(std::min<int64_t>(percent, options_.hold));
    }

    void Play(const std::string& address) {
        Stop();
        options_ = StreamOptions::Of(address);
        started_ = GetTickCount64();
        phase_ = Phase::Loading;
        stop_.Reset();
        worker_ = std::thread([this, address] { RunStream(address); });
        if (window()) {
            ui::SetTimer(window(), kRepaintTimer, 50);
        }
    }

    void Stop() {
        stop_.Set();
        if (worker_.joinable()) {
            worker_.join();
        }
        phase_ = Phase::Stopped;
        if (window()) {
            ui::InvalidateRect(window(), nullptr, false);
        }
    }

    void Fire(DispId id, std::initializer_list<ComVariant> args) {
        std::vector<Variant> raw(args.begin(), args.end());
        FireEvent(id, raw);
    }

    // The worker: the stream's course as events, until it ends or is stopped.
    void RunStream(const std::string& address) {
        Fire(1, {ComVariant::Utf8(address)});
        Fire(qurt::kEventState, {ComVariant::I4(kStateOpening)});
        for (int32_t last = -1;;) {
            const int32_t progress = LoadProgress();
            if (progress != last) {
                last = progress;
                Fire(qurt::kEventState, {ComVariant::I4(kStateBuffering)});
                Fire(3, {ComVariant::I4(progress)});
            }
            if (progress >= 100) {
                break;
            }
            if (stop_.Wait(kProgressStepMs)) {
                return;
            }
        }
        phase_ = Phase::Playing;
        Fire(qurt::kEventState, {ComVariant::I4(qurt::kStatePlaying)});
        Fire(4, {ComVariant::Utf8("playing")});
        if (options_.endMs < 0 || stop_.Wait(static_cast<uint32_t>(options_.endMs))) {
            return;
        }
        phase_ = Phase::Ended;
        Fire(5, {ComVariant::Utf8("ended"), ComVariant::Utf8(address)});
        Fire(qurt::kEventState, {ComVariant::I4(qurt::kStateEnded)});
    }

    bool flags_[8] = {};
    int32_t volume_ = 100;
    int32_t mute_ = 0;
    StreamOptions options_;
    uint64_t started_ = 0;
    std::atomic<Phase> phase_{Phase::Stopped};
    Phase paintedPhase_ = Phase::Stopped;
    Event stop_;
    std::thread worker_;
};

ServerModule& Module() {
    static ServerModule module({[] {
        ClassEntry entry;
        entry.clsid = kQurtClsid;
        entry.progId = qurt::kProgId;
        entry.independentProgId = "NUVOLIX.QurtPlayerCtrl";
        entry.description = "Qurt player control (stand-in)";
        entry.control = true;
        entry.miscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        entry.create = [](const Iid& iid, void** object) {
            return CreateAndQuery(new QurtControl(), iid, object);
        };
        return entry;
    }()});
    return module;
}

}  // namespace

VXT_COM_EXPORT HResult DllRegisterServer() {
    const HResult result =
        Module().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
    standin::LogLine(kLog, "registered " + ModulePathOfAddress(
                                               reinterpret_cast<const void*>(&DllRegisterServer)));
    return result;
}

VXT_COM_EXPORT HResult DllGetClassObject(const Clsid& clsid, const Iid& iid, void** object) {
    return Module().GetClassObject(clsid, iid, object);
}

VXT_COM_EXPORT HResult DllCanUnloadNow() {
    return Module().CanUnloadNow();
}

VXT_COM_EXPORT HResult DllUnregisterServer() {
    return Module().UnregisterServer();
}
