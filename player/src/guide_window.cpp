/*
 * Implements the channel guide pop-up. Its window class, named per build, is registered once, and
 * Create makes each guide as an owned tool window that never takes activation. Init and Show store
 * the text and set the auto-hide timer through SetAutoHide. Show also places the window over the
 * owner's lower band, repaints at once and shows it without activating it. The window procedure
 * starts a one-second redraw timer on creation, paints only the dark background in the erase step,
 * and hides the window when the auto-hide timer fires.
 */
#include "guide_window.h"

#include "deck_flavour.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "window_moves.h"

namespace ui = plat::ui;

namespace {

// The build's word keeps the classes of the two builds apart in one process, as in
// "TunedeckEPGWindow" beside "CastdeckEPGWindow".
std::string ClassName() {
    return std::string(ThisDeck().name) + "EPGWindow";
}

}  // namespace

void CVEMKEPGWindow::RegisterWindowClass() {
    ui::WindowClassOptions options;
    options.name = ClassName();
    options.procedure = WindowProc;
    ui::RegisterClass(options);
}

void CVEMKEPGWindow::UnregisterWindowClass() {
    ui::UnregisterClass(ClassName());
}

// A window the system has already destroyed is left alone, so destroying the object after its
// window went is harmless.
CVEMKEPGWindow::~CVEMKEPGWindow() {
    if (ui::IsWindow(m_hWnd)) {
        ui::DestroyWindow(m_hWnd);
    }
}

ui::Hwnd CVEMKEPGWindow::Create(ui::Hwnd owner, const ui::Rect& rect, ui::ShowCmd show) {
    ui::CreateWindowOptions options;
    options.className = ClassName();
    options.title = kTitle;
    options.style = ui::WS_POPUP;
    options.exStyle = ui::WS_EX_NOACTIVATE | ui::WS_EX_TOOLWINDOW;
    options.parent = owner;
    options.createParam = static_cast<CWindowBase*>(this);
    if (!ui::CreateWindowEx(options)) {
        return ui::kNoWindow;
    }
    m_owner = owner;
    MoveNoActivate(m_hWnd, rect);
    ui::ShowWindow(m_hWnd, show);
    // Hands the foreground back to the owner, so the host keeps the keyboard after the pop-up is
    // made.
    ui::SetForegroundWindow(owner);
    return m_hWnd;
}

// The text is kept even before the window exists, with null stored as empty; the timer can only be
// set once there is a window.
int32_t CVEMKEPGWindow::Init(const char* text, int32_t seconds) {
    m_text = text != nullptr ? text : "";
    if (ui::IsWindow(m_hWnd)) {
        SetAutoHide(seconds);
    }
    return 0;
}

int32_t CVEMKEPGWindow::SetAutoHide(int32_t seconds) {
    if (!ui::IsWindow(m_hWnd)) {
        return -1;
    }
    m_autoHide = seconds;
    // A positive count arms the timer in milliseconds, so 5 becomes 5000. Zero or a negative count
    // stops it, which leaves the guide shown until Hide.
    if (seconds > 0) {
        ui::SetTimer(m_hWnd, kAutoHideTimer, static_cast<uint32_t>(seconds) * 1000);
    } else {
        ui::KillTimer(m_hWnd, kAutoHideTimer);
    }
    return 0;
}

int32_t CVEMKEPGWindow::Show(const char* text, int32_t seconds) {
    if (!ui::IsWindow(m_hWnd)) {
        return -1;
    }
    // A null text keeps the text from the last Init or Show, so the host can reshow the guide
    // without resending it.
    if (text != nullptr) {
        m_text = text;  // kept as given: never a format
    }
    // A negative count leaves the running timer as it is; zero stops it.
    if (seconds >= 0) {
        SetAutoHide(seconds);
    }
    Place();
    RedrawNow();
    ui::ShowWindow(m_hWnd, ui::SW_SHOWNOACTIVATE);
    return 0;
}

int32_t CVEMKEPGWindow::Place() {
    if (!ui::IsWindow(m_hWnd)) {
        return -1;
    }
    ui::Rect rect;
    if (ui::IsWindow(m_owner)) {
        ui::Rect owner;
        ui::GetWindowRect(m_owner, &owner);
        const int width = owner.right - owner.left;
        const int height = owner.bottom - owner.top;
        // A band across the middle eight tenths of the owner's width, from a fifth to a twentieth
        // of its height above the bottom. For an owner at 0,0 sized 1280 by 720 this gives left
        // 128, top 576, right 1152, bottom 684.
        rect = {owner.left + width / 10, owner.bottom - height / 5, owner.right - width / 10,
                owner.bottom - height / 20};
    } else {
        // Without a live owner the window keeps its own rectangle and only has the no-activate
        // move applied again.
        ui::GetWindowRect(m_hWnd, &rect);
    }
    MoveNoActivate(m_hWnd, rect);
    return 0;
}

int32_t CVEMKEPGWindow::Hide() {
    if (!ui::IsWindow(m_hWnd)) {
        return -1;
    }
    ui::ShowWindow(m_hWnd, ui::SW_HIDE);
    return 0;
}

void CVEMKEPGWindow::RedrawNow() {
    ui::RedrawWindow(m_hWnd, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
}

bool CVEMKEPGWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                          ui::LParam /*lParam*/, ui::LResult& result) {
    result = 0;
    switch (message) {
        case ui::WM_CREATE:
            ui::SetTimer(m_hWnd, kRedrawTimer, 1000);
            return true;
        case ui::WM_DESTROY:
            ui::KillTimer(m_hWnd, kRedrawTimer);
            ui::PostQuitMessage(0);
            return true;
        case ui::WM_PAINT: {
            // Nothing is drawn but the background, which the paint's erase
            // gives.
            ui::PaintStruct paint;
            ui::Dc dc = ui::BeginPaint(m_hWnd, &paint);
            ui::EndPaint(m_hWnd, paint, dc);
            return true;
        }
        case ui::WM_ERASEBKGND: {
            // The erase message carries the device context in wParam; if it cannot be wrapped, the
            // default handling erases instead.
            ui::Dc* dc = ui::DcFromHandle(reinterpret_cast<ui::HDC>(wParam));
            if (dc == nullptr) {
                return false;
            }
            ui::Rect client;
            ui::GetClientRect(m_hWnd, &client);
            const ui::Brush previous = dc->SelectBrush(ui::Brush{kBackground});
            ui::Rectangle(*dc, client);
            dc->SelectBrush(previous);
            // A nonzero result tells the system the background is erased, so the paint step has
            // nothing left to clear.
            result = 1;
            return true;
        }
        case ui::WM_TIMER:
            // The timer keeps repeating. The first tick while shown hides the window, and the next
            // tick, now hidden, stops the timer.
            if (wParam == kAutoHideTimer) {
                if (ui::IsWindowVisible(m_hWnd)) {
                    ui::ShowWindow(m_hWnd, ui::SW_HIDE);
                } else {
                    ui::KillTimer(m_hWnd, kAutoHideTimer);
                }
            } else if (wParam == kRedrawTimer && ui::IsWindowVisible(m_hWnd)) {
                RedrawNow();
            }
            return true;
        default:
            return false;
    }
}
