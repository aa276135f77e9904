/*
 * Runs one player view: creation, the message loop, placement, the close sequence and the view
 * window's procedure. Create makes the view window, refuses it when no control was hosted, stores
 * the view's address as a window property, then creates the hidden on-screen windows, starts three
 * timers, makes a new player queue and starts the player thread. ViewProc finds the view through
 * that property and hands messages to HandleMessage; without it they go straight to the control
 * host's procedure. Close runs once, stops play and the thread, posts close and destroy to each
 * window in CloseOrder and posts the quit that ends RunLoop.
 */
#include "player_view.h"

#include "adsys_cache.h"
#include "common/event_queue.h"
#include "control_members.h"
#include "deck_flavour.h"
#include "deck_module.h"
#include "message_filter.h"
#include "mouse_window.h"
#include "osd_window.h"
#include "platform/com/control_host.h"
#include "platform/os_version.h"
#include "platform/ui/window.h"
#include "player_messages.h"
#include "pointer_rule.h"
#include "view_call.h"
#include "window_moves.h"

namespace ui = plat::ui;
namespace com = plat::com;

namespace {

// The window property that holds the view's address; Create sets it and both the destructor and
// WM_DESTROY remove it.
constexpr const char* kViewProperty = "deck.view";

// A missing window becomes kNoWindow, so CloseOrder can list every slot and Close skips it through
// IsWindow.
ui::Hwnd Handle(const COSDWindow* window) {
    return window != nullptr ? window->m_hWnd : ui::kNoWindow;
}

// Null before Create sets the property and after it is removed, which sends ViewProc to the
// control host instead.
CTunedeckView* ViewOf(ui::Hwnd hwnd) {
    return reinterpret_cast<CTunedeckView*>(ui::GetProp(hwnd, kViewProperty));
}

}  // namespace

CTunedeckView::CTunedeckView(PlayerCallBackTable& callbacks)
    : m_callbacks(callbacks),
      m_oldSystem(plat::GetOsVersion().value_or(plat::OsVersion{}).major <= 5),
      m_windowButtons(callbacks),
      m_controlBar(callbacks),
      m_volume(callbacks),
      m_volumeLevel(callbacks),
      m_shutDown(callbacks) {
    // Every slot points at one of the view's own members, so no slot of this view is null.
    m_osd = OsdWindows{&m_confirm,       &m_shutDown,      &m_volumeLevel, &m_volume,
                       &m_messageWindow, &m_windowButtons, &m_controlBar,  &m_loadingWindow};
}

CTunedeckView::~CTunedeckView() {
    // The property goes before the window, so messages sent during DestroyWindow reach the control
    // host rather than a view being destroyed.
    if (ui::IsWindow(m_window)) {
        ui::RemoveProp(m_window, kViewProperty);
        ui::DestroyWindow(m_window);
    }
    // The player thread's own destructor joins it if it still runs.
}

void CTunedeckView::RegisterWindowClasses() {
    ui::WindowClassOptions options;
    options.name = DeckViewClassName();
    options.procedure = ViewProc;
    ui::RegisterClass(options);
    COSDWindow::RegisterWindowClass();
    CVEMKEPGWindow::RegisterWindowClass();
}

void CTunedeckView::UnregisterWindowClasses() {
    ui::UnregisterClass(DeckViewClassName());
    COSDWindow::UnregisterWindowClass();
    CVEMKEPGWindow::UnregisterWindowClass();
}

// The guide takes the view's screen rectangle but is owned by the parent, and it starts hidden.
void CTunedeckView::CreateGuide() {
    ui::Rect screen;
    ui::GetWindowRect(m_window, &screen);
    HidePlayerPointer();
    m_guide.Create(m_parent, screen, ui::SW_HIDE);
}

bool CTunedeckView::PrepareCreate() {
    // Only a video-on-demand deck clears the ad cache; the result is always true, so this build
    // never refuses a view here.
    if (ThisDeck().videoOnDemand) {
        ClearAdsysCache();
    }
    return true;
}

const char* CTunedeckView::ControlProgId() const {
    return ThisDeck().controlProgId;
}

ui::Hwnd CTunedeckView::Create(ui::Hwnd parent, const ui::Rect& rect, uint32_t style,
                               uint32_t exStyle, uintptr_t id) {
    if (!PrepareCreate()) {
        return ui::kNoWindow;
    }
    ui::CreateWindowOptions options;
    options.className = DeckViewClassName();
    options.title = ControlProgId();  // the host class creates this control
    options.style = style;
    options.exStyle = exStyle;
    options.x = rect.left;
    options.y = rect.top;
    options.width = rect.Width();
    options.height = rect.Height();
    options.parent = parent;
    options.id = id;
    m_window = ui::CreateWindowEx(options);
    if (!m_window) {
        return ui::kNoWindow;
    }
    // A window whose control could not be made (its class is not registered)
    // would only ever show the loading animation: refuse the view so the host
    // learns of it.
    m_control = com::GetHostedControl<com::IDispatch>(m_window);
    // Without a dispatch interface the window is destroyed and the view reports null, as for a
    // failed window.
    if (!m_control) {
        ui::DestroyWindow(m_window);
        m_window = ui::kNoWindow;
        return ui::kNoWindow;
    }
    // Set only after the control check, so every message up to here, creation included, went to
    // the control host.
    ui::SetProp(m_window, kViewProperty, reinterpret_cast<uintptr_t>(this));
    m_parent = parent;
    OnControlCreated();
    // OnTimer serves all three: every 3 s, every 200 ms and every second.
    ui::SetTimer(m_window, kPointerHideTimer, 3000);
    ui::SetTimer(m_window, kPointerBackTimer, 200);
    ui::SetTimer(m_window, kProbeTimer, 1000);

    // The on-screen windows: hidden pop-ups over the view, owned by it. The
    // window buttons and the shut-down question are never offered here.
    const int32_t osdSwitch = CDeckModule::Get().osdSwitch.load();
    for (COSDWindow* window :
         {static_cast<COSDWindow*>(&m_loadingWindow), static_cast<COSDWindow*>(&m_messageWindow),
          static_cast<COSDWindow*>(&m_controlBar), static_cast<COSDWindow*>(&m_volume),
          static_cast<COSDWindow*>(&m_volumeLevel), static_cast<COSDWindow*>(&m_confirm)}) {
        // The module's switch is read once, so a later change of it does not reach an existing
        // view.
        window->SetEnabled(osdSwitch);
    }
    m_windowButtons.SetEnabled(0);
    // m_shutDownFollowsSwitch starts false, so here the shut-down question stays disabled unless a
    // build sets it before Create.
    m_shutDown.SetEnabled(m_shutDownFollowsSwitch ? osdSwitch : 0);
    // The links are made before the windows are created, so each window knows its partners from
    // its first message.
    m_windowButtons.Link(&m_messageWindow, parent);
    m_controlBar.Link(&m_volume, &m_messageWindow, parent);
    m_volume.Link(&m_volumeLevel, parent);
    ui::Rect screen;
    ui::GetWindowRect(m_window, &screen);
    const auto make = [&](COSDWindow& window) {
        window.Create(m_window, screen, ui::WS_POPUP, ui::WS_EX_NOPARENTNOTIFY, ui::SW_HIDE);
    };
    m_loadingWindow.Create(m_window, screen, ui::WS_POPUP, ui::WS_EX_NOPARENTNOTIFY, ui::SW_HIDE);
    make(m_windowButtons);
    make(m_controlBar);
    make(m_messageWindow);
    m_volumeLevel.Create(m_window, screen, ui::WS_POPUP, ui::WS_EX_NOPARENTNOTIFY, ui::SW_HIDE);
    make(m_volume);
    make(m_shutDown);
    make(m_confirm);
    // The pointer's picture never takes the pointer's own input.
    CVEMKMouseWindow::Get().Create(m_window, screen, ui::WS_POPUP,
                                   ui::WS_EX_NOPARENTNOTIFY | ui::WS_EX_TRANSPARENT, ui::SW_HIDE);
    // The name is copied once; a SetChannelName after Create does not reach the bar.
    m_controlBar.guide().channelName = m_channelName;

    // Every view starts with a new, empty queue: a close event left from an
    // earlier view never reaches this one.
    CEventQueue& queue = CEventQueue::GetInstance();
    // Recreated for each view so a close event meant for an earlier view is not delivered to this
    // one.
    queue.SetName(kPlayerQueueName);
    queue.Create(CEventQueue::kMaxMessages);
    // The target is set before Start, so the thread's first close event already has a window to
    // post to.
    m_playerThread.SetTarget(m_window);
    m_playerThread.Start();
    return m_window;
}

int32_t CTunedeckView::RunLoop() {
    ui::Msg msg;
    // GetMessage gives false on the quit that Close posts.
    while (ui::GetMessage(&msg)) {
        if (!CDeckMessageFilter::PreTranslateMessage(this, msg)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
        // Checked after dispatch, so the view's own WM_DESTROY handling has run before the loop
        // ends.
        if (msg.message == ui::WM_DESTROY) {
            break;  // a posted destroy ends the loop as the quit does
        }
    }
    return m_closeResult;
}

int32_t CTunedeckView::SetPos(const ui::Rect& rect) {
    if (ui::IsWindow(m_window)) {
        MoveNoActivate(m_window, rect);
        // Only the loading window follows the view here; FitToParent places the others.
        m_loadingWindow.Place();
    }
    return 0;
}

int32_t CTunedeckView::FitToParent() {
    ui::Rect client;
    if (ui::IsWindow(m_parent) && ui::GetClientRect(m_parent, &client)) {
        SetPos(client);
    }
    // The loading window is left out because SetPos already placed it when the parent was valid.
    for (COSDWindow* window : {m_osd.confirm, m_osd.shutDown, m_osd.volumeLevel, m_osd.controlBar,
                               m_osd.windowButton, m_osd.message, m_osd.volume}) {
        if (ui::IsWindow(window->m_hWnd)) {
            window->Place();
        }
    }
    return 0;
}

void CTunedeckView::Close(bool destroyWindow) {
    if (m_closed) {
        return;
    }
    // Set first, so a close message or destroy arriving during the sequence returns at once.
    m_closed = true;
    if (ui::IsWindow(m_window)) {
        ui::ShowWindow(m_window, ui::SW_HIDE);
        StopPlay();
        ShowPlayerPointer();
    }
    // Waits at most 100 ms and its result is ignored; a thread still running is joined by its
    // destructor.
    m_playerThread.Stop();
    if (destroyWindow) {
        // Each window goes when the loop dispatches its close; the destroy
        // posted after it is dropped with the window.
        for (const ui::Hwnd window : CloseOrder()) {
            if (ui::IsWindow(window)) {
                ui::PostMessage(window, ui::WM_CLOSE, 0, 0);
                ui::PostMessage(window, ui::WM_DESTROY, 0, 0);
            }
        }
    }
    if (ui::IsWindow(m_parent)) {
        ui::SetFocus(m_parent);
    }
    ui::PostQuitMessage(0);
}

std::vector<ui::Hwnd> CTunedeckView::CloseOrder() const {
    return {Handle(m_osd.confirm),
            Handle(m_osd.shutDown),
            CVEMKMouseWindow::Get().m_hWnd,
            Handle(m_osd.volumeLevel),
            Handle(m_osd.volume),
            Handle(m_osd.message),
            Handle(m_osd.windowButton),
            Handle(m_osd.controlBar),
            Handle(m_osd.loading),
            m_guide.m_hWnd,
            m_window};
}

ui::LResult CTunedeckView::HandleMessage(ui::MessageId message, ui::WParam wParam,
                                         ui::LParam lParam) {
    switch (message) {
        // Low word is the width, high word the height: lParam 0x02D00500 gives 1280 by 720.
        case ui::WM_SIZE:
            OnSize(ui::LoWord(static_cast<uintptr_t>(lParam)),
                   ui::HiWord(static_cast<uintptr_t>(lParam)));
            return 1;
        case ui::WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_PLAYER_CLOSE:
            Close(true);
            return 0;
        // The call is sent, so the ViewCall still lives on the caller's stack while this runs;
        // once closed it is left as the caller set it.
        case WM_PLAYER_CALL: {
            // A view that has begun to close takes no more work from other
            // threads: to them it is already gone.
            ViewCall& call = *reinterpret_cast<ViewCall*>(lParam);
            if (m_closed) {
                return 0;
            }
            // An exception from the body is kept from the window procedure and reported through
            // ran.
            try {
                call.result = call.body(*this);
                call.ran = true;
            } catch (...) {
                call.ran = false;  // answered as without a view
            }
            return 0;
        }
        // Close(false) stops play and the thread without posting to windows already being torn
        // down; the property goes so later messages reach the control host.
        case ui::WM_DESTROY: {
            // Destroyed by other means (the host destroyed its window): no
            // thread or playing control outlives the view.
            const ui::Hwnd window = m_window;
            Close(false);
            ui::RemoveProp(window, kViewProperty);
            return com::ControlHostProc(window, message, wParam, lParam);
        }
        default:
            return com::ControlHostProc(m_window, message, wParam, lParam);
    }
}

ui::LResult CTunedeckView::ViewProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                    ui::LParam lParam) {
    // Messages before Create sets the property, and after it is removed, are left to the control
    // host.
    CTunedeckView* view = ViewOf(hwnd);
    if (view == nullptr) {
        return com::ControlHostProc(hwnd, message, wParam, lParam);
    }
    return view->HandleMessage(message, wParam, lParam);
}
