#include "player_view.h"

#include "common/event_queue.h"
#include "control_members.h"
#include "deck_flavour.h"
#include "deck_module.h"
#include "osd_window.h"
#include "platform/com/control_host.h"
#include "platform/ui/window.h"
#include "player_messages.h"

namespace ui = plat::ui;
namespace com = plat::com;

namespace {

constexpr const char* kViewProperty = "deck.view";

CTunedeckView* ViewOf(ui::Hwnd hwnd) {
    return reinterpret_cast<CTunedeckView*>(ui::GetProp(hwnd, kViewProperty));
}

}  // namespace

CTunedeckView::CTunedeckView(PlayerCallBackTable& callbacks) : m_callbacks(callbacks) {}

CTunedeckView::~CTunedeckView() {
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
}

void CTunedeckView::UnregisterWindowClasses() {
    ui::UnregisterClass(DeckViewClassName());
    COSDWindow::UnregisterWindowClass();
}

ui::Hwnd CTunedeckView::Create(ui::Hwnd parent, const ui::Rect& rect, uint32_t style,
                               uint32_t exStyle, uintptr_t id) {
    ui::CreateWindowOptions options;
    options.className = DeckViewClassName();
    options.title = ThisDeck().controlProgId;  // the host class creates this control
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
    ui::SetProp(m_window, kViewProperty, reinterpret_cast<uintptr_t>(this));
    m_control = com::GetHostedControl<com::IDispatch>(m_window);
    m_parent = parent;

    // Every view starts with a new, empty queue: a close event left from an
    // earlier view never reaches this one.
    CEventQueue& queue = CEventQueue::GetInstance();
    queue.SetName(kPlayerQueueName);
    queue.Create(CEventQueue::kMaxMessages);
    m_playerThread.SetTarget(m_window);
    m_playerThread.Start();
    return m_window;
}

int32_t CTunedeckView::RunLoop() {
    ui::Msg msg;
    while (ui::GetMessage(&msg)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
    return m_closeResult;
}

int32_t CTunedeckView::SetPos(const ui::Rect& rect) {
    if (ui::IsWindow(m_window)) {
        ui::WindowPos pos;
        pos.x = rect.left;
        pos.y = rect.top;
        pos.cx = rect.Width();
        pos.cy = rect.Height();
        pos.flags = ui::SWP_NOZORDER | ui::SWP_NOACTIVATE;
        ui::SetWindowPos(m_window, pos);
    }
    return 0;
}

int32_t CTunedeckView::FitToParent() {
    ui::Rect client;
    if (ui::IsWindow(m_parent) && ui::GetClientRect(m_parent, &client)) {
        SetPos(client);
    }
    return 0;
}

void CTunedeckView::Close(bool destroyWindow) {
    if (m_closed) {
        return;
    }
    m_closed = true;
    Call(vireon::kStop);
    m_playerThread.Stop();
    if (destroyWindow && ui::IsWindow(m_window)) {
        ui::DestroyWindow(m_window);
    }
    ui::PostQuitMessage(0);
}

ui::LResult CTunedeckView::HandleMessage(ui::MessageId message, ui::WParam wParam,
                                         ui::LParam lParam) {
    switch (message) {
        case WM_PLAYER_CLOSE:
            Close(true);
            return 0;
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
    CTunedeckView* view = ViewOf(hwnd);
    if (view == nullptr) {
        return com::ControlHostProc(hwnd, message, wParam, lParam);
    }
    return view->HandleMessage(message, wParam, lParam);
}
