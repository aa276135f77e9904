// The vendor's player control "VIREON.VireonCtrl.1", as the player library
// sees it: numbered members over a simulated player. Test equipment.
//
// The simulated player takes its duration from the address ("dur=N", 0
// without), buffers for the first 500 ms after play, then counts its
// position in seconds on the platform clock; pause freezes it, seek moves
// it. The window paints black while stopped or buffering and colour bars
// while playing or paused.
//
// Every call is appended to the file VXT_VIREON_LOG names, one line each:
// "<number> <method|get|put>[ <type>:<value>]" (types I2, I4, BOOL, BSTR).
// VXT_VIREON_FAIL lists member numbers ("22,50") that fail with an error.
#include <string>

#include "call_log.h"
#include "platform/clock.h"
#include "platform/com/control_base.h"
#include "platform/com/server.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

using namespace plat;
using namespace plat::com;

namespace {

// Class id registered for the control and matched by the factory in Module.
constexpr Clsid kVireonClsid = MakeGuid("{6A1C2D80-51B7-4E0B-9A3C-7D1E5F2A9B40}");
// Length of the simulated buffering after Play, during which the position stays put and the window
// stays black.
constexpr uint32_t kBufferingMs = 500;
// Id of the timer that repaints the window during buffering.
constexpr uintptr_t kRepaintTimer = 1;

// Declared ahead because Options, inside the class, needs the module the class is registered in.
ServerModule& Module();

class VireonControl : public ControlBase {
public:
    VireonControl() : ControlBase(Options()) {
        // Member numbers are the dispatch ids callers use. Every handler goes through Wrap, so
        // each get, put and call is logged and can be made to fail.
        Text(1, "URL", &address_);
        Flag(2);
        Member(6, {}, [this](const DispatchCall& c) {
            Play();
            c.ReturnBool(true);
        });
        Member(7, {}, [this](const DispatchCall& c) {
            Stop();
            c.ReturnBool(true);
        });
        Member(10, {}, [this](const DispatchCall& c) { c.ReturnI4(Position()); });
        Member(13, {}, [this](const DispatchCall& c) { c.ReturnI4(Duration()); });
        Flag(20);
        Member(22, {}, [this](const DispatchCall& c) { c.ReturnI4(TogglePause()); });
        Number(23, VT_I2, &volume_);
        Flag(25);
        Number(28, VT_BOOL, &mute_);
        Flag(32);
        Flag(44);
        // Seek takes one I4 argument, the target position in seconds.
        Member(50, {VT_I4}, [this](const DispatchCall& c) { Seek(c.I4(0)); });
    }

protected:
    void OnDraw(ui::Dc& dc, const ui::Rect& bounds) override {
        // Black while stopped or still buffering; the seven bars cover playing and paused.
        if (!Showing()) {
            ui::FillRect(dc, bounds, ui::Brush{ui::Rgb(0, 0, 0)});
            return;
        }
        static constexpr ui::ColorRef kBars[] = {
            ui::Rgb(192, 192, 192), ui::Rgb(192, 192, 0), ui::Rgb(0, 192, 192), ui::Rgb(0, 192, 0),
            ui::Rgb(192, 0, 192),   ui::Rgb(192, 0, 0),   ui::Rgb(0, 0, 192)};
        const int count = static_cast<int>(std::size(kBars));
        for (int i = 0; i < count; ++i) {
            // Edges come from width * i / count, so rounding spreads over the bars and the last
            // bar ends at the right edge: a width of 703 gives edges 0, 100, 200, 301, 401, 502,
            // 602, 703.
            const ui::Rect bar{bounds.left + bounds.Width() * i / count, bounds.top,
                               bounds.left + bounds.Width() * (i + 1) / count, bounds.bottom};
            ui::FillRect(dc, bar, ui::Brush{kBars[i]});
        }
    }

    ui::LResult WindowProc(ui::MessageId message, ui::WParam wParam, ui::LParam lParam) override {
        if (message == ui::WM_TIMER && wParam == kRepaintTimer) {
            ui::InvalidateRect(window(), nullptr, false);
            // Each tick repaints. The timer stops once playback is stopped or paused or buffering
            // is over, so it runs through buffering plus one tick that paints the bars.
            if (state_ != State::Playing || Elapsed() >= kBufferingMs) {
                ui::KillTimer(window(), kRepaintTimer);
            }
            return 0;
        }
        return BaseWindowProc(message, wParam, lParam);
    }

private:
    enum class State { Stopped, Playing, Paused };

    static ControlOptions Options() {
        ControlOptions options;
        options.clsid = kVireonClsid;
        options.module = &Module();
        return options;
    }

    // A member that logs itself and fails when the test asks.
    void Member(DispId id, std::initializer_list<VarType> params,
                std::function<void(const DispatchCall&)> body) {
        dispatch().Method(id, "", params, Wrap(id, std::move(body)));
    }
    DispatchHandler Wrap(DispId id, std::function<void(const DispatchCall&)> body) {
        // Logging comes before the fail check, so a member told to fail still shows in the log;
        // the body runs only when it isn't told to fail.
        return [id, body = std::move(body)](const DispatchCall& c) -> HResult {
            standin::LogDispatchCall("VXT_VIREON_LOG", id, c);
            if (standin::MemberToldToFail("VXT_VIREON_FAIL", id)) {
                return c.Fail(E_FAIL, "member told to fail");
            }
            body(c);
            return S_OK;
        };
    }
    // Flags are plain BOOL properties stored in flags_ by id; the ids passed here all fit its 64
    // slots.
    void Flag(DispId id) { Number(id, VT_BOOL, &flags_[id]); }
    void Number(DispId id, VarType type, int32_t* field) {
        dispatch().Property(id, "", type,
                            Wrap(id,
                                 [field, type](const DispatchCall& c) {
                                     // Only VT_I2 is handled as a number; any other type is read
                                     // and written as a bool.
                                     if (type == VT_I2) {
                                         c.ReturnI2(static_cast<int16_t>(*field));
                                     } else {
                                         c.ReturnBool(*field != 0);
                                     }
                                 }),
                            Wrap(id, [field, type](const DispatchCall& c) {
                                *field = type == VT_I2 ? c.I2(0) : c[0].boolVal;
                            }));
    }
    // The name argument is unused; the property is registered without a name, like the others.
    void Text(DispId id, const char*, std::u16string* field) {
        dispatch().Property(
            id, "", VT_BSTR, Wrap(id, [field](const DispatchCall& c) { c.ReturnWide(*field); }),
            Wrap(id, [field](const DispatchCall& c) { *field = BstrView(c.Text(0)); }));
    }

    uint64_t Now() const { return GetTickCount64(); }
    uint64_t Elapsed() const { return Now() - started_; }
    bool Showing() const {
        return state_ == State::Paused || (state_ == State::Playing && Elapsed() >= kBufferingMs);
    }

    int32_t Duration() const {
        const std::string address = Utf16ToUtf8(address_);
        const size_t at = address.find("dur=");
        // The digits after the first "dur=" in the address: "...clip?dur=90" gives 90, and no
        // "dur=" gives 0.
        return at == std::string::npos ? 0 : std::atoi(address.c_str() + at + 4);
    }
    int32_t Position() const {
        int64_t position = base_;
        if (state_ == State::Playing && Elapsed() >= kBufferingMs) {
            // Whole seconds counted after the 500 ms of buffering: 2700 ms after Play gives (2700
            // - 500) / 1000 = 2.
            position += static_cast<int64_t>((Elapsed() - kBufferingMs) / 1000);
        }
        // Capped at the duration, so an address without "dur=" always reports position 0.
        return static_cast<int32_t>(std::min<int64_t>(position, Duration()));
    }

    void Repaint() {
        // Only with a window; a control without one just changes state.
        if (window()) {
            ui::InvalidateRect(window(), nullptr, false);
            ui::SetTimer(window(), kRepaintTimer, 100);
        }
    }
    void Play() {
        state_ = State::Playing;
        started_ = Now();
        // Play always starts from 0 and buffers again, even after a pause or seek.
        base_ = 0;
        Repaint();
    }
    void Stop() {
        state_ = State::Stopped;
        base_ = 0;
        Repaint();
    }
    // Non-zero after pausing, 0 after resuming (or when nothing plays).
    int32_t TogglePause() {
        if (state_ == State::Playing) {
            // Freezes the current position in base_; the clock is not read again until resume.
            base_ = Position();
            state_ = State::Paused;
            return 1;
        }
        if (state_ == State::Paused) {
            state_ = State::Playing;
            // Backdating the start by the buffering time resumes at once, counting on from base_
            // without buffering again.
            started_ = Now() - kBufferingMs;
        }
        return 0;
    }
    void Seek(int32_t position) {
        // Clamped to 0..Duration(); while playing, counting restarts from the new position without
        // buffering.
        base_ = std::max(0, std::min(position, Duration()));
        if (state_ == State::Playing) {
            started_ = Now() - kBufferingMs;
        }
    }

    std::u16string address_;
    int32_t volume_ = 100;
    int32_t mute_ = 0;
    int32_t flags_[64] = {};
    State state_ = State::Stopped;
    // Clock time of Play or of the last resume or seek, in the clock's milliseconds.
    uint64_t started_ = 0;
    // Position in seconds that the count starts from.
    int32_t base_ = 0;
};

ServerModule& Module() {
    // Built once on first use with a single class entry; the factory makes a new control for each
    // request and queries it for the requested interface.
    static ServerModule module({[] {
        ClassEntry entry;
        entry.clsid = kVireonClsid;
        entry.progId = "VIREON.VireonCtrl.1";
        entry.independentProgId = "VIREON.VireonCtrl";
        entry.description = "Vireon player control (stand-in)";
        entry.control = true;
        entry.miscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        entry.create = [](const Iid& iid, void** object) {
            return CreateAndQuery(new VireonControl(), iid, object);
        };
        return entry;
    }()});
    return module;
}

}  // namespace

int32_t RegisterVendorControl() {
    // Passes an address inside this library to RegisterServer. A failing result becomes 1 and
    // success 0, which DllRegisterServer in component.cpp turns into its own failure return.
    return Failed(Module().RegisterServer(reinterpret_cast<const void*>(&RegisterVendorControl)))
               ? 1
               : 0;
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
