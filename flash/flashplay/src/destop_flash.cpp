/*
 * Wraps one window of the Flash window class, made either as a hidden, layered, topmost pop-up
 * above the taskbar or as a visible child of a caller's window. CreateFlashControl then hosts the
 * Flash control in it and loads and plays movie. WindowProc finds the object through a window
 * property; after subclassing, FlashSubclassProc finds it through GWLP_USERDATA and handles clicks
 * before other input reaches the control. Clicks and FSCommands post to notifyWindow or
 * closeWindow and may open clickAddress. Paints are timed, and DestroyWindow, also run by the
 * destructor, undoes it all.
 */
#include "destop_flash.h"

#include <cstring>

#include "debug_log.h"
#include "glintcast_ids.h"
#include "platform/codepage.h"
#include "platform/com/control_host.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "settings_tools.h"
#include "url_opener.h"

namespace glintcast {

using namespace plat;
using namespace plat::com;

namespace {

// Window property holding the owning object, set at WM_NCCREATE so that messages sent during
// creation already find it.
constexpr char kObjectProperty[] = "CDestopFlash";
constexpr ui::ColorRef kWindowColor = 0xFFFFFF;
constexpr size_t kPaintsPerStatistic = 20;

// Whether this load of the library registered the window class.
bool g_classRegistered = false;

bool IsLeftButton(ui::MessageId message) {
    return message == ui::WM_LBUTTONDOWN || message == ui::WM_LBUTTONUP ||
           message == ui::WM_LBUTTONDBLCLK;
}

bool IsRightButton(ui::MessageId message) {
    return message == ui::WM_RBUTTONDOWN || message == ui::WM_RBUTTONUP ||
           message == ui::WM_RBUTTONDBLCLK;
}

CDestopFlash* ObjectOf(ui::Hwnd hwnd) {
    return reinterpret_cast<CDestopFlash*>(ui::GetProp(hwnd, kObjectProperty));
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

ui::Rect TaskbarRect() {
    ui::Rect rect;
    // With no taskbar window the rect stays empty, and the pop-up then sits on the screen's bottom
    // edge.
    if (const ui::Hwnd taskbar = ui::FindWindow(kTaskbarClass, ""); taskbar) {
        ui::GetWindowRect(taskbar, &rect);
    }
    return rect;
}

CDestopFlash::CDestopFlash() : notifyMessage(WM_FLASH_CLICKED) {}

CDestopFlash::~CDestopFlash() {
    DestroyWindow();
}

bool CDestopFlash::RegisterWindowClass() {
    // An existing class counts as success but leaves g_classRegistered unchanged, so
    // UnregisterWindowClass removes only a class this load registered.
    if (ui::ClassExists(kFlashWindowClass)) {
        return true;
    }
    ui::WindowClassOptions options;
    options.name = kFlashWindowClass;
    options.procedure = &CDestopFlash::WindowProc;
    options.style = ui::CS_HREDRAW | ui::CS_VREDRAW;
    options.background = kWindowColor;
    g_classRegistered = ui::RegisterClass(options) != 0;
    return g_classRegistered;
}

void CDestopFlash::UnregisterWindowClass() {
    if (g_classRegistered && ui::UnregisterClass(kFlashWindowClass)) {
        g_classRegistered = false;
    }
}

bool CDestopFlash::CreatePopup(ui::Hwnd owner) {
    RegisterWindowClass();
    const ui::Rect taskbar = TaskbarRect();
    const ui::Size screen = ui::GetScreenSize();
    ui::CreateWindowOptions options;
    options.className = kFlashWindowClass;
    options.exStyle = ui::WS_EX_NOACTIVATE | ui::WS_EX_LAYERED | ui::WS_EX_TOPMOST;
    options.style = ui::WS_POPUP | ui::WS_CLIPSIBLINGS;
    // Right-aligned and standing on the taskbar: with a 1920 x 1080 screen and a taskbar {0, 1040,
    // 1920, 1080}, y = 1080 + 1040 - 1080 - kPopupHeight, so the bottom edge is at 1040.
    options.x = screen.cx - kPopupWidth;
    options.y = screen.cy + taskbar.top - taskbar.bottom - kPopupHeight;
    options.width = kPopupWidth;
    options.height = kPopupHeight;
    options.parent = owner;
    options.createParam = this;
    m_hwnd = ui::CreateWindowEx(options);
    if (m_hwnd) {
        ui::WindowPos pos;
        // Re-asserts topmost order without moving, sizing or activating the window, which is
        // created without WS_VISIBLE.
        pos.insertAfter = ui::HWND_TOPMOST;
        pos.flags = ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE;
        ui::SetWindowPos(m_hwnd, pos);
    }
    return static_cast<bool>(m_hwnd);
}

bool CDestopFlash::CreateChild(int x, int y, int cx, int cy, ui::Hwnd parent) {
    RegisterWindowClass();
    m_hidden = false;
    ui::CreateWindowOptions options;
    options.className = kFlashWindowClass;
    options.style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS;
    options.x = x;
    options.y = y;
    options.width = cx;
    options.height = cy;
    options.parent = parent;
    options.createParam = this;
    m_hwnd = ui::CreateWindowEx(options);
    // The settings file beside the host's program, a full path.
    std::string folder;
    // The settings are read whenever the host folder is known, even if creation failed; the
    // debug-log switch is library-wide, so the last child made sets it for all.
    if (GetHostExeFolder(&folder)) {
        const std::string file = folder + "rarida_config.ini";
        SetDebugLogSwitch(GetProfileIntEx("debug", "open_log_fun", 0, file.c_str()));
        m_paintLog = GetProfileIntEx("debug", "flash_paint", 0, file.c_str());
    }
    return static_cast<bool>(m_hwnd);
}

bool CDestopFlash::CreateFlashControl() {
    if (!ui::IsWindow(m_hwnd)) {
        return false;
    }
    // Making the window layered is what CreateControlSite turns into a windowless site, for child
    // windows too.
    ui::SetWindowLongPtr(m_hwnd, ui::GWL_EXSTYLE,
                         ui::GetWindowLongPtr(m_hwnd, ui::GWL_EXSTYLE) | ui::WS_EX_LAYERED);
    // CreateControlSite builds a site only when this is set.
    m_customSite = true;
    ui::Rect client;
    ui::GetClientRect(m_hwnd, &client);
    CreateControlSite();
    // On failure the site is closed and the window hidden, and m_controlCreated false keeps
    // WM_SIZE and WM_DESTROY away from the control.
    if (!m_site || Failed(m_site->CreateControl(kFlashClsid, client))) {
        if (m_site) {
            m_site->Close();
            m_site.Reset();
        }
        m_controlCreated = false;
        ui::ShowWindow(m_hwnd, ui::SW_HIDE);
        return false;
    }
    ConnectEvents();
    // Subclassing comes only after the control exists; FlashSubclassProc finds this object through
    // GWLP_USERDATA set just below.
    m_previousProc = ui::SetWindowProc(m_hwnd, &CDestopFlash::FlashSubclassProc);
    ui::SetWindowLongPtr(m_hwnd, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    if (ComPtr<IDispatch> flash = QueryAs<IDispatch>(m_site->control())) {
        PutProperty(flash.Get(), dispid::kEmbedMovie, ComVariant::Bool(true));
        // LoadMovie gets layer 0 and the movie text, then Play starts it.
        const ComVariant load[] = {ComVariant::I4(0), ComVariant::Ansi(movie)};
        CallMethod(flash.Get(), dispid::kLoadMovie, Args(load));
        CallMethod(flash.Get(), dispid::kPlay, {});
    }
    m_controlCreated = true;
    return true;
}

void CDestopFlash::CreateControlSite() {
    if (!m_customSite) {
        return;
    }
    m_site = ComPtr<CFlashControlSite>(new CFlashControlSite(m_hwnd));
    const auto exStyle = static_cast<uint32_t>(ui::GetWindowLongPtr(m_hwnd, ui::GWL_EXSTYLE));
    const auto style = static_cast<uint32_t>(ui::GetWindowLongPtr(m_hwnd, ui::GWL_STYLE));
    // The site's modes follow the window's styles as they are now; it keeps pointers to m_hidden
    // and m_paintLog, so later changes to them reach it while this object lives.
    m_site->SetWindowless((exStyle & ui::WS_EX_LAYERED) != 0);
    m_site->SetChild((style & ui::WS_CHILD) != 0);
    m_site->SetHiddenFlag(&m_hidden);
    m_site->SetPaintLogFlag(&m_paintLog);
}

void CDestopFlash::ConnectEvents() {
    m_events = ComPtr<DispatchEventSink>(new DispatchEventSink(kFlashEventsIid));
    m_events->On(dispid::kFSCommand, [this](const DispatchArgs& args) {
        // Only a first argument of string type is read; the command is converted to an ANSI
        // string.
        if (args.size() >= 1 && args[0].vt == VT_BSTR) {
            OnFSCommand(BstrToAnsi(args[0].bstrVal));
        }
    });
    // OnProgress, OnReadyStateChange and FlashCall are answered and ignored.
    m_events->Connect(m_site->control());
}

void CDestopFlash::OnFSCommand(const std::string& command) {
    // Commands compare without case; any other command is ignored, and "Clicked" posts nothing
    // when there is no notify window.
    if (EqualsIgnoringCase(command, "quit")) {
        PostClose();
    } else if (EqualsIgnoringCase(command, "Clicked")) {
        if (notifyWindow) {
            ui::PostMessage(notifyWindow, notifyMessage, 0, 0);
        }
    }
}

void CDestopFlash::DestroyWindow() {
    // Events are disconnected first so the control calls nothing back during teardown; WM_DESTROY
    // then stops the movie while the site still exists, and the site is closed last. Clearing
    // m_hwnd leaves a second call, as from the destructor, nothing to do.
    if (m_events) {
        m_events->Disconnect();
        m_events.Reset();
    }
    if (ui::IsWindow(m_hwnd)) {
        ui::DestroyWindow(m_hwnd);
    }
    if (m_site) {
        m_site->Close();
        m_site.Reset();
    }
    m_hwnd = ui::kNoWindow;
}

// Messages ---------------------------------------------------------------------

ui::LResult CDestopFlash::WindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                     ui::LParam lParam) {
    if (message == ui::WM_NCCREATE) {
        const auto* create = reinterpret_cast<const ui::CreateStruct*>(lParam);
        ui::SetProp(hwnd, kObjectProperty, reinterpret_cast<uintptr_t>(create->createParam));
    }
    // The object is read before the property is removed, so WM_NCDESTROY itself still reaches
    // OnMessage.
    CDestopFlash* self = ObjectOf(hwnd);
    if (message == ui::WM_NCDESTROY) {
        ui::RemoveProp(hwnd, kObjectProperty);
    }
    if (self == nullptr) {
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (!self->m_hwnd) {
        self->m_hwnd = hwnd;  // messages sent during creation
    }
    return self->OnMessage(message, wParam, lParam);
}

ui::LResult CDestopFlash::OnMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    switch (message) {
        case ui::WM_ERASEBKGND:
            // Returning 1 reports the background as erased, leaving all drawing to OnPaint.
            return 1;
        case ui::WM_PAINT:
            OnPaint();
            return 0;
        case ui::WM_SIZE:
            if (m_controlCreated && m_site) {
                // The new client size comes packed in lParam, width in the low word and height in
                // the high word; e.g. 640 x 360 gives {0, 0, 640, 360}.
                const ui::Rect client{0, 0, ui::LoWord(lParam), ui::HiWord(lParam)};
                m_site->SetPosition(client);
                ui::InvalidateRect(m_hwnd, nullptr, true);
            }
            return ui::DefWindowProc(m_hwnd, message, wParam, lParam);
        case ui::WM_NCHITTEST: {
            ui::LResult answer = 0;
            if (HitTest(lParam, &answer)) {
                return answer;
            }
            return ui::DefWindowProc(m_hwnd, message, wParam, lParam);
        }
        case ui::WM_DESTROY:
            if (m_controlCreated && m_site) {
                if (ComPtr<IDispatch> flash = QueryAs<IDispatch>(m_site->control())) {
                    CallMethod(flash.Get(), dispid::kStop, {});
                }
            }
            return ui::DefWindowProc(m_hwnd, message, wParam, lParam);
        default:
            return ui::DefWindowProc(m_hwnd, message, wParam, lParam);
    }
}

ui::LResult CDestopFlash::FlashSubclassProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                            ui::LParam lParam) {
    auto* self = reinterpret_cast<CDestopFlash*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    if (self == nullptr) {
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    return self->OnSubclassMessage(message, wParam, lParam);
}

ui::LResult CDestopFlash::OnSubclassMessage(ui::MessageId message, ui::WParam wParam,
                                            ui::LParam lParam) {
    // Messages not answered here end in CallWindowProc below, which passes them to the procedure
    // replaced by the subclass, WindowProc, and so to OnMessage.
    if (message == ui::WM_NCHITTEST) {
        ui::LResult answer = 0;
        if (HitTest(lParam, &answer)) {
            return answer;
        }
    } else if (IsLeftButton(message) && !clickAddress.empty()) {
        if (message == ui::WM_LBUTTONDOWN && QueryClickHit(lParam)) {
            // In the close corner the click closes only when a close window is set; otherwise it
            // is treated as an ordinary click.
            if (InCloseCorner(lParam) && closeWindow) {
                PostClose();
            } else {
                NotifyAndOpen();
            }
        }
        return 0;
    } else if (IsRightButton(message)) {
        return 0;  // the control never shows its menu
    }
    // Remaining input goes to the windowless control, and an S_OK answer is returned as the
    // result.
    if (m_site && m_site->Windowless() != nullptr && com::IsWindowlessInput(message)) {
        ui::LResult result = 0;
        if (m_site->Windowless()->OnWindowMessage(message, wParam, lParam, &result) == S_OK) {
            return result;
        }
    }
    return ui::CallWindowProc(m_previousProc, m_hwnd, message, wParam, lParam);
}

bool CDestopFlash::PreTranslateMessage(const ui::Msg& message) {
    // True tells the message loop the message is consumed, so with a click address every
    // left-button message stops here. A close-corner click with no close window does nothing on
    // this path.
    if (!IsLeftButton(message.message) || clickAddress.empty()) {
        return false;
    }
    if (message.message == ui::WM_LBUTTONDOWN && QueryClickHit(message.lParam)) {
        if (InCloseCorner(message.lParam)) {
            PostClose();
        } else {
            NotifyAndOpen();
        }
    }
    return true;
}

// Clicks -------------------------------------------------------------------------

bool CDestopFlash::QueryHit(ui::LParam point, uint32_t* hit) {
    IViewObjectEx* view = m_site ? m_site->ViewEx() : nullptr;
    if (view == nullptr) {
        return false;
    }
    ui::Rect window;
    ui::GetWindowRect(m_hwnd, &window);
    const ui::Point at{ui::XFromLParam(point), ui::YFromLParam(point)};
    // The window rect is passed as the control's bounds and the point as given; a failed query
    // counts as no answer.
    return Succeeded(view->QueryHitPoint(DVASPECT_CONTENT, window, at, 1, hit));
}

bool CDestopFlash::HitTest(ui::LParam screenPoint, ui::LResult* answer) {
    uint32_t hit = HITRESULT_OUTSIDE;
    if (!QueryHit(screenPoint, &hit)) {
        return false;
    }
    *answer = hit != HITRESULT_OUTSIDE ? ui::HTCLIENT : ui::HTTRANSPARENT;
    return true;
}

// The click's hit test, asked with the click's client coordinates: only
// whether the control can answer matters.
bool CDestopFlash::QueryClickHit(ui::LParam clientPoint) {
    uint32_t hit = HITRESULT_OUTSIDE;
    return QueryHit(clientPoint, &hit);
}

bool CDestopFlash::InCloseCorner(ui::LParam clientPoint) {
    ui::Point point{ui::XFromLParam(clientPoint), ui::YFromLParam(clientPoint)};
    // The point is moved to screen coordinates to compare with the window rect; all four bounds
    // are strict, so the corner's edges do not count.
    ui::ClientToScreen(m_hwnd, &point);
    ui::Rect window;
    ui::GetWindowRect(m_hwnd, &window);
    return point.x > window.right - kCloseCornerWidth && point.x < window.right &&
           point.y > window.top && point.y < window.top + kCloseCornerHeight;
}

void CDestopFlash::PostClose() {
    if (closeWindow) {
        ui::PostMessage(closeWindow, WM_FLASH_CLOSE, 0, 0);
    }
}

void CDestopFlash::NotifyAndOpen() {
    if (notifyWindow) {
        ui::PostMessage(notifyWindow, notifyMessage, 0, 0);
    }
    CUrlOpener opener;
    // The notify message is already posted; the address goes to the preferred browser, or to
    // OpenLink when that fails.
    if (!opener.OpenWithPreferredBrowser(clickAddress.c_str(), ShowCommand::ShowNormal)) {
        opener.OpenLink(clickAddress.c_str());
    }
}

// Painting -------------------------------------------------------------------------

void CDestopFlash::OnPaint() {
    ui::PaintStruct ps;
    ui::Dc dc = ui::BeginPaint(m_hwnd, &ps);
    if (m_site) {
        CStopwatch stopwatch;
        stopwatch.Start();
        m_site->Paint(m_hwnd, &dc);
        // The paint time in milliseconds.
        RecordPaintTime(stopwatch.Elapsed() * 1000.0);
    }
    ui::EndPaint(m_hwnd, ps, dc);
}

void CDestopFlash::RecordPaintTime(double milliseconds) {
    // The check runs before this paint is added, so at the 21st call the 20 stored times are
    // averaged: sum * 0.05 is sum / 20, e.g. 130 ms in total writes 6 (6.5 cut to an int).
    if (m_paintTimes.size() >= kPaintsPerStatistic) {
        double sum = 0;
        for (const double t : m_paintTimes) {
            sum += t;
        }
        m_paintTimes.clear();
        const std::string mean = std::to_string(static_cast<int>(sum * 0.05));
        WriteProfileStringEx("vstat", "drawflashesp", mean.c_str(), "rvnetwork.ini");
    }
    const auto style = static_cast<uint32_t>(ui::GetWindowLongPtr(m_hwnd, ui::GWL_STYLE));
    // Only child windows with a control feed the statistic.
    if (m_controlCreated && (style & ui::WS_CHILD) != 0) {
        m_paintTimes.push_back(milliseconds);
    }
    if (m_paintLog != 0) {
        // The per-paint line goes to flash_paint.log with the time formatted by %7.2f, its text
        // converted from UTF-8 to ANSI.
        WriteDebugLog("flash_paint", Utf8ToAnsi("耗时:%7.2f 毫秒.").c_str(), milliseconds);
    }
}

}  // namespace glintcast
