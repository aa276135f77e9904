// The 24 exports, compiled once per build with DECK_WORD naming it
// (Tunedeck, Castdeck): the version script of each build lists exactly its
// names. No exception leaves an export.
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "common/language_table.h"
#include "deck_flavour.h"
#include "deck_module.h"
#include "online_control.h"
#include "platform/codepage.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player/deck_exports.h"
#include "player_messages.h"
#include "player_view.h"
#include "view_call.h"

namespace ui = plat::ui;

#define DECK_JOIN2(a, b) a##b
#define DECK_JOIN(a, b) DECK_JOIN2(a, b)
#define DECK_EXPORT(suffix) DECK_JOIN(DECK_WORD, suffix)
#define DECK_IS_EXPORT(suffix) DECK_JOIN(DECK_JOIN(is, DECK_WORD), suffix)
#define DECK_API extern "C" __attribute__((visibility("default")))

namespace {

CDeckModule& Module() {
    return CDeckModule::Get();
}

// Runs an export's body; anything thrown inside becomes `failure`.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Runs `body` with the current view on the view's own thread and gives its
// result, or `noView` when there is no view (or it went meanwhile). Called
// on the show thread (from the host's window procedures or a player
// callback) the body runs at once; from any other thread it is sent to the
// view window and runs when the view's loop serves it, so a view that is
// closing or freed is never touched from outside. The send waits for the
// answer, so the caller's texts stay valid meanwhile.
int32_t WithView(int32_t noView, std::function<int32_t(CTunedeckView&)> body) noexcept {
    return Guarded<int32_t>(noView, [&] {
        if (Module().showThread.load() == ui::GetCurrentThreadId()) {
            CTunedeckView* view = Module().currentView.load();
            return view != nullptr ? body(*view) : noView;
        }
        const ui::Hwnd window{Module().viewWindow.load()};
        if (!window) {
            return noView;
        }
        ViewCall call;
        call.body = std::move(body);
        ui::SendMessage(window, WM_PLAYER_CALL, 0, reinterpret_cast<ui::LParam>(&call));
        return call.ran ? call.result : noView;
    });
}

// The host's texts (channel names, guide texts) come in the ANSI code page;
// inside the library every text is UTF-8. Null is taken as empty.
std::string FromHost(const char* text) {
    return text != nullptr ? plat::AnsiToUtf8(text) : std::string();
}

ui::Hwnd WindowOf(const CTunedeckView& view) {
    return ui::IsWindow(view.window()) ? view.window() : ui::kNoWindow;
}

int32_t PlayerSetMute(int32_t on) {
    WithView(0, [&](CTunedeckView& view) {
        view.SetMute(on);
        return 0;
    });
    return 0;
}

int32_t PlayerSetVolume(int32_t volume) {
    WithView(0, [&](CTunedeckView& view) {
        view.SetVolume(volume);
        return 0;
    });
    return 0;
}

// Clears the current view and its published window whatever way Show ends.
struct CurrentViewScope {
    explicit CurrentViewScope(CTunedeckView* view) {
        Module().showThread = ui::GetCurrentThreadId();
        Module().currentView = view;
    }
    ~CurrentViewScope() {
        Module().viewWindow = 0;
        Module().currentView = nullptr;
        Module().showThread = 0;
    }
};

int32_t RunShow(DeckWindow parentValue, const char* channel, const char* url) {
    const ui::Hwnd parent{parentValue};
    const std::unique_ptr<CTunedeckView> made = MakeDeckView(Module().callbacks);
    CTunedeckView& view = *made;
    CurrentViewScope scope(&view);
    const uintptr_t id = static_cast<uintptr_t>(ui::GetDlgCtrlID(parent));
    Module().SetChannel(FromHost(channel));
    Module().callbacks.playerSetMute = PlayerSetMute;
    Module().callbacks.playerSetVolume = PlayerSetVolume;
    view.SetChannelName(Module().Channel());
    const ui::Hwnd window = view.Create(parent, ui::Rect{}, ui::WS_CHILD | ui::WS_VISIBLE,
                                        ui::WS_EX_NOPARENTNOTIFY, id);
    if (!window) {
        return -1;
    }
    Module().viewWindow = window.value;
    view.CreateGuide();
    view.FitToParent();
    if (url != nullptr) {
        view.PlayUrl(url);
    }
    ui::SetFocus(parent);
    return view.RunLoop();
}

}  // namespace

DECK_API int32_t DECK_EXPORT(Show)(DeckWindow parent, const char* channel, const char* url,
                                   const DeckRect* /*rect: not used*/) {
    if (parent == 0 || Module().busy.exchange(1) != 0) {
        return -1;
    }
    const int32_t result = Guarded<int32_t>(-1, [&] { return RunShow(parent, channel, url); });
    Module().busy = 0;
    return result;
}

DECK_API int32_t DECK_EXPORT(Destroy)() {
    // Any thread: only the published handle is read, never the view.
    const uint32_t window = Module().viewWindow.load();
    if (window == 0) {
        return -1;
    }
    ui::PostMessage(ui::Hwnd{window}, WM_PLAYER_CLOSE, 0, 0);
    return 0;
}

DECK_API int32_t DECK_EXPORT(Stop)() {
    return WithView(-1, [](CTunedeckView& view) {
        view.StopPlay();
        return 0;
    });
}

DECK_API int32_t DECK_EXPORT(Play)(const char* url) {
    return WithView(-1, [&](CTunedeckView& view) {
        view.PlayUrl(url);
        return 0;
    });
}

DECK_API int32_t DECK_EXPORT(ShowWindow)(int32_t command) {
    return WithView(-1, [&](CTunedeckView& view) {
        ui::ShowWindow(view.window(), static_cast<ui::ShowCmd>(command));
        return 0;
    });
}

DECK_API int32_t DECK_EXPORT(SetPos)(int32_t /*unused*/, const DeckRect* rect) {
    return WithView(-1, [&](CTunedeckView& view) {
        if (!WindowOf(view)) {
            return -1;
        }
        if (rect == nullptr) {
            return view.FitToParent();
        }
        return view.SetPos(ui::Rect{rect->left, rect->top, rect->right, rect->bottom});
    });
}

DECK_API DeckWindow DECK_EXPORT(GetWndHandle)() {
    return static_cast<DeckWindow>(
        WithView(0, [](CTunedeckView& view) { return static_cast<int32_t>(view.window().value); }));
}

DECK_API DeckWindow DECK_EXPORT(GetParentHandle)() {
    return static_cast<DeckWindow>(
        WithView(0, [](CTunedeckView& view) { return static_cast<int32_t>(view.parent().value); }));
}

DECK_API int32_t DECK_EXPORT(SetChannel)(const char* name) {
    return Guarded<int32_t>(0, [&] {
        Module().SetChannel(FromHost(name));
        return 0;
    });
}

namespace {

// The channel guide of a view whose window exists; null otherwise.
CVEMKEPGWindow* Guide(CTunedeckView& view) {
    if (!WindowOf(view) || !ui::IsWindow(view.guide().m_hWnd)) {
        return nullptr;
    }
    return &view.guide();
}

}  // namespace

// The channel guide is the view's (it grows with the on-screen windows);
// without a view every one of these answers -1.
DECK_API int32_t DECK_EXPORT(EPGInit)(const char* text, int32_t seconds) {
    const std::string utf8 = FromHost(text);
    return WithView(-1, [&](CTunedeckView& view) {
        return view.guide().Init(text != nullptr ? utf8.c_str() : nullptr, seconds);
    });
}

DECK_API int32_t DECK_EXPORT(EPGShow)(const char* text, int32_t seconds) {
    const std::string utf8 = FromHost(text);
    return WithView(-1, [&](CTunedeckView& view) {
        CVEMKEPGWindow* guide = Guide(view);
        return guide != nullptr ? guide->Show(text != nullptr ? utf8.c_str() : nullptr, seconds)
                                : -1;
    });
}

DECK_API int32_t DECK_EXPORT(EPGReSetPos)() {
    return WithView(-1, [](CTunedeckView& view) {
        CVEMKEPGWindow* guide = Guide(view);
        return guide != nullptr ? guide->Place() : -1;
    });
}

DECK_API int32_t DECK_EXPORT(EPGHide)() {
    return WithView(-1, [](CTunedeckView& view) {
        CVEMKEPGWindow* guide = Guide(view);
        return guide != nullptr ? guide->Hide() : -1;
    });
}

DECK_API int32_t DECK_EXPORT(RegisterCallBackGetState)(CallBackGetState callback) {
    Module().callbacks.getState = callback;
    return 0;
}

DECK_API int32_t DECK_EXPORT(RegisterCallBackSetState)(CallBackSetState callback) {
    Module().callbacks.setState = callback;
    return 0;
}

DECK_API int32_t DECK_EXPORT(RegisterCallBackGetEPG)(CallBackGetEPG callback) {
    Module().callbacks.getEpg = callback;
    return 0;
}

DECK_API int32_t DECK_EXPORT(ShowOSDWindow)(int32_t on) {
    Module().osdSwitch = on;
    return 0;
}

DECK_API int32_t DECK_EXPORT(IsOCXRegisted)() {
    return Guarded<int32_t>(0, [] { return IsOnlineControlRegistered() ? 1 : 0; });
}

namespace {

// The host may ask isMsg from one thread while another rebuilds the table:
// the questions share the table, a rebuild has it alone.
std::shared_mutex& MessageTableLock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace

DECK_API void DECK_EXPORT(InitMsgVctor)() {
    Guarded<int>(0, [] {
        const std::unique_lock<std::shared_mutex> alone(MessageTableLock());
        Module().messageTable.Rebuild();
        return 0;
    });
}

DECK_API void DECK_EXPORT(InitManagerVctor)() {}

DECK_API int32_t DECK_EXPORT(SetLocalizeStringPath)(const char* path) {
    return Guarded<int32_t>(-1, [&] {
        if (path == nullptr) {
            return -1;
        }
        const std::string utf8 = plat::AnsiToUtf8(path);
        const auto load = [&] { return CLanguageTable::GetInstance().Load(utf8); };
        // The view's windows read the table without a lock: while a view
        // runs, the load is done on its thread, between its messages.
        constexpr int32_t kNoView = INT32_MIN;
        const int32_t onView = WithView(kNoView, [&](CTunedeckView&) { return load(); });
        return onView != kNoView ? onView : load();
    });
}

DECK_API int32_t DECK_IS_EXPORT(Msg)(int32_t /*unused*/, uint32_t message, uintptr_t wParam) {
    const std::shared_lock<std::shared_mutex> shared(MessageTableLock());
    return Module().messageTable.Test(message, wParam);
}

DECK_API int32_t DECK_IS_EXPORT(Playing)() {
    return Module().currentView.load() != nullptr ? 1 : 0;
}

DECK_API int32_t DECK_IS_EXPORT(Visible)() {
    return WithView(0, [](CTunedeckView& view) {
        const ui::Hwnd window = WindowOf(view);
        return window && ui::IsWindowVisible(window) ? 1 : 0;
    });
}
