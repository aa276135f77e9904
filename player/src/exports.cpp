// The 24 exports, compiled once per build with DECK_WORD naming it
// (Tunedeck, Castdeck): the version script of each build lists exactly its
// names. No exception leaves an export.
#include <memory>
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

CTunedeckView* View() {
    return Module().currentView;
}

ui::Hwnd WindowOf(const CTunedeckView* view) {
    return view != nullptr && ui::IsWindow(view->window()) ? view->window() : ui::kNoWindow;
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

int32_t PlayerSetMute(int32_t on) {
    if (CTunedeckView* view = View()) {
        view->SetMute(on);
    }
    return 0;
}

int32_t PlayerSetVolume(int32_t volume) {
    if (CTunedeckView* view = View()) {
        view->SetVolume(volume);
    }
    return 0;
}

// Clears the current view and its published window whatever way Show ends.
struct CurrentViewScope {
    explicit CurrentViewScope(CTunedeckView* view) { Module().currentView = view; }
    ~CurrentViewScope() {
        Module().viewWindow = 0;
        Module().currentView = nullptr;
    }
};

int32_t RunShow(DeckWindow parentValue, const char* channel, const char* url) {
    const ui::Hwnd parent{parentValue};
    const std::unique_ptr<CTunedeckView> made = MakeDeckView(Module().callbacks);
    CTunedeckView& view = *made;
    CurrentViewScope scope(&view);
    const uintptr_t id = static_cast<uintptr_t>(ui::GetDlgCtrlID(parent));
    Module().SetChannel(channel != nullptr ? channel : "");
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
    return Guarded<int32_t>(-1, [] {
        CTunedeckView* view = View();
        if (view == nullptr) {
            return -1;
        }
        view->StopPlay();
        return 0;
    });
}

DECK_API int32_t DECK_EXPORT(Play)(const char* url) {
    return Guarded<int32_t>(-1, [&] {
        CTunedeckView* view = View();
        if (view == nullptr) {
            return -1;
        }
        view->PlayUrl(url);
        return 0;
    });
}

DECK_API int32_t DECK_EXPORT(ShowWindow)(int32_t command) {
    CTunedeckView* view = View();
    if (view == nullptr) {
        return -1;
    }
    ui::ShowWindow(view->window(), static_cast<ui::ShowCmd>(command));
    return 0;
}

DECK_API int32_t DECK_EXPORT(SetPos)(int32_t /*unused*/, const DeckRect* rect) {
    return Guarded<int32_t>(-1, [&] {
        CTunedeckView* view = View();
        if (!WindowOf(view)) {
            return -1;
        }
        if (rect == nullptr) {
            return view->FitToParent();
        }
        return view->SetPos(ui::Rect{rect->left, rect->top, rect->right, rect->bottom});
    });
}

DECK_API DeckWindow DECK_EXPORT(GetWndHandle)() {
    const CTunedeckView* view = View();
    return view != nullptr ? view->window().value : 0;
}

DECK_API DeckWindow DECK_EXPORT(GetParentHandle)() {
    const CTunedeckView* view = View();
    return view != nullptr ? view->parent().value : 0;
}

DECK_API int32_t DECK_EXPORT(SetChannel)(const char* name) {
    return Guarded<int32_t>(0, [&] {
        Module().SetChannel(name != nullptr ? name : "");
        return 0;
    });
}

// The channel guide is the view's (it grows with the on-screen windows);
// without a view every one of these answers -1.
DECK_API int32_t DECK_EXPORT(EPGInit)(const char* text, int32_t seconds) {
    return Guarded<int32_t>(-1, [&] {
        CTunedeckView* view = View();
        return view != nullptr ? view->guide().Init(text, seconds) : -1;
    });
}

namespace {

// The channel guide of a view whose window exists; null otherwise.
CVEMKEPGWindow* Guide() {
    CTunedeckView* view = View();
    if (WindowOf(view) == ui::kNoWindow || !ui::IsWindow(view->guide().m_hWnd)) {
        return nullptr;
    }
    return &view->guide();
}

}  // namespace

DECK_API int32_t DECK_EXPORT(EPGShow)(const char* text, int32_t seconds) {
    return Guarded<int32_t>(-1, [&] {
        CVEMKEPGWindow* guide = Guide();
        return guide != nullptr ? guide->Show(text, seconds) : -1;
    });
}

DECK_API int32_t DECK_EXPORT(EPGReSetPos)() {
    return Guarded<int32_t>(-1, [] {
        CVEMKEPGWindow* guide = Guide();
        return guide != nullptr ? guide->Place() : -1;
    });
}

DECK_API int32_t DECK_EXPORT(EPGHide)() {
    return Guarded<int32_t>(-1, [] {
        CVEMKEPGWindow* guide = Guide();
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

DECK_API void DECK_EXPORT(InitMsgVctor)() {
    Guarded<int>(0, [] {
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
        return CLanguageTable::GetInstance().Load(plat::AnsiToUtf8(path));
    });
}

DECK_API int32_t DECK_IS_EXPORT(Msg)(int32_t /*unused*/, uint32_t message, uintptr_t wParam) {
    return Module().messageTable.Test(message, wParam);
}

DECK_API int32_t DECK_IS_EXPORT(Playing)() {
    return View() != nullptr ? 1 : 0;
}

DECK_API int32_t DECK_IS_EXPORT(Visible)() {
    const ui::Hwnd window = WindowOf(View());
    return window && ui::IsWindowVisible(window) ? 1 : 0;
}
