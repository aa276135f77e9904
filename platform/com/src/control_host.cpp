// The control-host window: the control from the window text, the host's
// procedure in front of the window's own, the control's lifetime tied to
// the window's.
#include "platform/com/control_host.h"

#include <mutex>

#include "platform/com/activation.h"
#include "platform/registry.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_ids.h"

namespace plat::com {
namespace {

// Window properties holding the site pointer and the replaced window procedure. Both are removed
// at WM_NCDESTROY.
constexpr char kSiteProperty[] = "vxt.com.host.site";
constexpr char kPreviousProperty[] = "vxt.com.host.previous";

bool IsLayered(ui::Hwnd window) {
    return (ui::GetWindowLongPtr(window, ui::GWL_EXSTYLE) & ui::WS_EX_LAYERED) != 0;
}

ui::Rect ClientOf(ui::Hwnd window) {
    ui::Rect client;
    ui::GetClientRect(window, &client);
    return client;
}

// Runs in front of the window's own procedure once it hosts a control.
ui::LResult HostFrontProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                          ui::LParam lParam) {
    // Both properties are read before the switch because WM_NCDESTROY removes them while
    // `previous` is still needed for forwarding.
    ControlSite* site = GetHostSite(hwnd);
    const auto previous = reinterpret_cast<ui::WindowProc>(ui::GetProp(hwnd, kPreviousProperty));
    // Only windowless controls need the host to paint, hit-test and route input for them.
    const bool windowless = site != nullptr && site->windowless();
    switch (message) {
        case ui::WM_SIZE:
            if (site != nullptr) {
                // WM_SIZE packs the client width in the low word and the height in the high word.
                // For example, 0x00C80190 gives width 400 and height 200, so the site is placed at
                // {0,0,400,200}.
                site->SetPosition(ui::Rect{0, 0, ui::LoWord(static_cast<uintptr_t>(lParam)),
                                           ui::HiWord(static_cast<uintptr_t>(lParam))});
            }
            break;
        case ui::WM_ERASEBKGND:
            if (windowless && IsLayered(hwnd)) {
                return 1;  // a layered host shows only what the control draws
            }
            break;
        case ui::WM_PAINT:
            if (windowless) {
                ui::PaintStruct ps;
                ui::Dc dc = ui::BeginPaint(hwnd, &ps);
                if (IsLayered(hwnd)) {
                    // Redrawn whole on a clear surface, so nothing old stays.
                    dc.SelectClipRegion(nullptr);
                    dc.target()->Fill(0);
                }
                // Draws at the site's stored position, which WM_SIZE keeps at the client area.
                site->Draw(dc, site->position(), DVASPECT_CONTENT);
                ui::EndPaint(hwnd, ps, dc);
                return 0;
            }
            break;
        case ui::WM_NCHITTEST:
            if (windowless) {
                ui::Point point{ui::XFromLParam(lParam), ui::YFromLParam(lParam)};
                ui::ScreenToClient(hwnd, &point);
                // When HitTest gives no value, the previous procedure does the hit testing.
                if (std::optional<ui::LResult> hit = site->HitTest(point)) {
                    return *hit;
                }
            }
            break;
        case ui::WM_DESTROY:
            if (site != nullptr) {
                site->Close();  // before the control's own windows go
            }
            break;
        case ui::WM_NCDESTROY:
            if (site != nullptr) {
                // Restores the window's own procedure and drops the reference HostControl took for
                // the window. After this the host no longer sees the window's messages.
                ui::RemoveProp(hwnd, kSiteProperty);
                ui::RemoveProp(hwnd, kPreviousProperty);
                ui::SetWindowProc(hwnd, previous);
                site->Release();
            }
            break;
        default:
            // A windowless control is offered its input first. Messages it does not handle
            // continue to the previous procedure.
            if (windowless && IsWindowlessInput(message)) {
                ui::LResult result = 0;
                if (site->RouteWindowMessage(message, wParam, lParam, &result)) {
                    return result;
                }
            }
            break;
    }
    // Everything not answered above goes to the procedure the window had before hosting.
    return ui::CallWindowProc(previous, hwnd, message, wParam, lParam);
}

// The class the window text names: a registered programmatic id, or a class
// id the classes root knows. False when it names none.
bool ClassOfText(const std::string& text, Clsid* clsid) {
    if (text.empty()) {
        return false;
    }
    const WString wide = Utf8ToUtf16(text);
    // Text not starting with '{' is treated as a programmatic id. Braced text must parse and must
    // also have a key under CLSID, which is opened only to test that it exists.
    if (text.front() != '{') {
        return Succeeded(CLSIDFromProgID(wide, clsid));
    }
    HKey key;
    if (Failed(CLSIDFromString(wide, clsid)) ||
        RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\" + wide, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

}  // namespace

bool IsWindowlessInput(ui::MessageId message) {
    switch (message) {
        case ui::WM_SETCURSOR:
        case ui::WM_KEYDOWN:
        case ui::WM_KEYUP:
        case ui::WM_CHAR:
        case ui::WM_MOUSEMOVE:
        case ui::WM_LBUTTONDOWN:
        case ui::WM_LBUTTONUP:
        case ui::WM_LBUTTONDBLCLK:
        case ui::WM_RBUTTONDOWN:
        case ui::WM_RBUTTONUP:
        case ui::WM_RBUTTONDBLCLK:
        case ui::WM_MBUTTONDOWN:
        case ui::WM_MBUTTONUP:
        case ui::WM_MBUTTONDBLCLK:
        case ui::WM_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

bool RegisterControlHostClass() {
    static std::once_flag once;
    // Registration runs once per process. The existence check is repeated on every call, so a
    // failed registration shows each time.
    std::call_once(once, [] {
        ui::WindowClassOptions options;
        options.name = kControlHostClassName;
        options.procedure = ControlHostProc;
        options.background = ui::Rgb(255, 255, 255);
        ui::RegisterClass(options);
    });
    return ui::ClassExists(kControlHostClassName);
}

ui::LResult ControlHostProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                            ui::LParam lParam) {
    // Runs only on WM_CREATE of a window that hosts nothing yet. Returning -1 from WM_CREATE makes
    // the window's creation fail.
    if (message == ui::WM_CREATE && GetHostSite(hwnd) == nullptr) {
        Clsid clsid;
        if (!ClassOfText(ui::GetWindowText(hwnd), &clsid)) {
            return 0;  // a host without control
        }
        ComPtr<ControlSite> site(new ControlSite(hwnd));
        // On success the window holds its own reference to the site, and the local pointer's
        // reference goes on return.
        return Succeeded(HostControl(hwnd, clsid, site.Get())) ? 0 : -1;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

HResult HostControl(ui::Hwnd window, const Clsid& clsid, ControlSite* site) {
    if (site == nullptr) {
        return E_POINTER;
    }
    if (!ui::IsWindow(window)) {
        return E_INVALIDARG;
    }
    // A window hosts at most one control.
    if (GetHostSite(window) != nullptr) {
        return E_UNEXPECTED;
    }
    // The control is created first, so a failure leaves the window unchanged.
    const HResult hr = site->CreateControl(clsid, ClientOf(window));
    if (Failed(hr)) {
        return hr;
    }
    site->AddRef();  // the window's reference, dropped at WM_NCDESTROY
    // The site property is set before the procedure is replaced, so HostFrontProc finds the site
    // from its first message.
    ui::SetProp(window, kSiteProperty, reinterpret_cast<uintptr_t>(site));
    const ui::WindowProc previous = ui::SetWindowProc(window, HostFrontProc);
    ui::SetProp(window, kPreviousProperty, reinterpret_cast<uintptr_t>(previous));
    if (site->windowless()) {
        // A windowless control has no window to paint itself, so the whole client area is
        // invalidated for the host to draw it.
        ui::InvalidateRect(window, nullptr, true);
    }
    return S_OK;
}

HResult GetHostedControl(ui::Hwnd window, const Iid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    ControlSite* site = GetHostSite(window);
    // Also fails when the site exists but holds no control.
    if (site == nullptr || site->control() == nullptr) {
        return E_FAIL;
    }
    return site->QueryControl(iid, object);
}

ControlSite* GetHostSite(ui::Hwnd window) {
    // Reads back the site pointer that HostControl stored as a window property.
    return reinterpret_cast<ControlSite*>(ui::GetProp(window, kSiteProperty));
}

}  // namespace plat::com
