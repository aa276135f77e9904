/*
 * Provides a base for in-place controls. It holds the client site, and activation creates a child
 * window of the container at the site's rectangle. That window's messages are routed back to the
 * object bound to it, and OnDraw serves both window painting and IViewObjectEx::Draw.
 * InPlaceDeactivate or the destructor destroys the window, and ControlWindowProc unbinds it at
 * WM_NCDESTROY. Events go through the event source built at construction.
 */
#include "platform/com/control_base.h"

#include <mutex>

#include "platform/ui/message_ids.h"
#include "platform/ui/window.h"

namespace plat::com {
namespace {

constexpr char kControlWindowClass[] = "VxtControlWindow";

}  // namespace

// A module reference is held only when the options name a module. The event source is registered
// with SetEventSource so that events fired through FireEvent reach its connections.
ControlBase::ControlBase(const ControlOptions& options)
    : options_(options),
      moduleReference_(
          options.module != nullptr ? std::make_unique<ModuleReference>(*options.module) : nullptr),
      events_(Identity(), options.events) {
    SetEventSource(&events_);
}

ControlBase::~ControlBase() {
    // The window is destroyed only when the calling thread owns it. Event sinks are disconnected
    // in either case.
    if (window_ && ui::GetWindowThreadProcessId(window_) == ui::GetCurrentThreadId()) {
        ui::DestroyWindow(window_);
    }
    events_.DisconnectAll();
}

HResult ControlBase::FireEvent(DispId id, std::span<const Variant> args) {
    return events_.Fire(id, args);
}

// IOleObject ------------------------------------------------------------------

HResult ControlBase::SetClientSite(IOleClientSite* site) {
    // Replaces any held site with a new reference of its own; null clears it.
    site_ = ComPtr<IOleClientSite>(site);
    return S_OK;
}

HResult ControlBase::GetClientSite(IOleClientSite** site) {
    return site_.CopyTo(site);
}

HResult ControlBase::Close(uint32_t) {
    return InPlaceDeactivate();
}

HResult ControlBase::DoVerb(int32_t verb, const ui::Msg*, IOleClientSite* site, ui::Hwnd parent,
                            const ui::Rect* position) {
    // A site passed to DoVerb is taken only when no site is held yet.
    if (site != nullptr && !site_) {
        SetClientSite(site);
    }
    // All four activating verbs perform the same in-place activation.
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return InPlaceActivate(parent, position);
        case OLEIVERB_HIDE:
            if (window_) {
                ui::ShowWindow(window_, ui::SW_HIDE);
            }
            return S_OK;
        default:
            return E_NOTIMPL;
    }
}

HResult ControlBase::InPlaceActivate(ui::Hwnd parent, const ui::Rect* position) {
    // When already active, the window is only moved (if a rectangle is given) and shown without
    // activation.
    if (window_) {
        if (position != nullptr) {
            ui::MoveWindow(window_, *position, true);
        }
        ui::ShowWindow(window_, ui::SW_SHOWNA);
        return S_OK;
    }
    ComPtr<IOleInPlaceSite> site = QueryAs<IOleInPlaceSite>(site_.Get());
    if (!site) {
        return E_NOINTERFACE;
    }
    // Anything other than exactly S_OK, including S_FALSE, refuses activation.
    if (site->CanInPlaceActivate() != S_OK) {
        return E_FAIL;
    }
    ui::Hwnd container;
    // Falls back to `parent` when the site gives no window.
    if (Failed(site->GetWindow(&container)) || !container) {
        container = parent;
    }
    ui::Rect place;
    if (position != nullptr) {
        place = *position;
    } else {
        // The result of GetWindowContext is not checked, so `place` stays default-built if the
        // call fails.
        site->GetWindowContext(&place, nullptr);
    }
    // The window class is registered once per process, on the first activation of any control.
    static std::once_flag once;
    std::call_once(once, [] {
        ui::WindowClassOptions options;
        options.name = kControlWindowClass;
        options.procedure = ControlWindowProc;
        ui::RegisterClass(options);
    });
    // The site is told before the window exists, and the notice is undone with OnInPlaceDeactivate
    // if creation fails.
    site->OnInPlaceActivate();
    ui::CreateWindowOptions create;
    create.className = kControlWindowClass;
    create.style = options_.windowStyle | ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS;
    create.x = place.left;
    create.y = place.top;
    create.width = place.Width();
    create.height = place.Height();
    create.parent = container;
    // Lets ControlWindowProc bind the new window to this object during WM_NCCREATE.
    create.createParam = this;
    window_ = ui::CreateWindowEx(create);
    if (!window_) {
        site->OnInPlaceDeactivate();
        return E_FAIL;
    }
    return S_OK;
}

HResult ControlBase::GetUserClassID(Clsid* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = options_.clsid;
    return S_OK;
}

HResult ControlBase::GetMiscStatus(uint32_t, uint32_t* status) {
    if (status == nullptr) {
        return E_POINTER;
    }
    *status = options_.miscStatus;
    return S_OK;
}

// IOleInPlaceObject -----------------------------------------------------------

HResult ControlBase::GetWindow(ui::Hwnd* window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = window_;
    // *window receives the current value even when there is no window, together with E_FAIL.
    return window_ ? S_OK : E_FAIL;
}

HResult ControlBase::InPlaceDeactivate() {
    if (!window_) {
        return S_OK;
    }
    ui::DestroyWindow(window_);  // the window's WM_NCDESTROY forgets it
    window_ = ui::kNoWindow;
    // The site is told only after the window is gone. A site without IOleInPlaceSite gets no
    // notice.
    if (ComPtr<IOleInPlaceSite> site = QueryAs<IOleInPlaceSite>(site_.Get())) {
        site->OnInPlaceDeactivate();
    }
    return S_OK;
}

HResult ControlBase::UIDeactivate() {
    return S_OK;
}

HResult ControlBase::SetObjectRects(const ui::Rect* position, const ui::Rect*) {
    if (position == nullptr) {
        return E_POINTER;
    }
    if (!window_) {
        return OLE_E_NOT_INPLACEACTIVE;
    }
    return ui::MoveWindow(window_, *position, true) ? S_OK : E_FAIL;
}

// IViewObjectEx ---------------------------------------------------------------

HResult ControlBase::Draw(uint32_t aspect, ui::Dc& dc, const ui::Rect& bounds) {
    // Draw accepts the content and transparent aspects, while QueryHitPoint below accepts only
    // content.
    if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_TRANSPARENT) {
        return DV_E_DVASPECT;
    }
    OnDraw(dc, bounds);
    return S_OK;
}

HResult ControlBase::GetViewStatus(uint32_t* status) {
    if (status == nullptr) {
        return E_POINTER;
    }
    *status = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    return S_OK;
}

HResult ControlBase::QueryHitPoint(uint32_t aspect, const ui::Rect& bounds, ui::Point point,
                                   int32_t, uint32_t* hit) {
    if (hit == nullptr) {
        return E_POINTER;
    }
    if (aspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    *hit = bounds.Contains(point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

// The control's window ------------------------------------------------------------

void ControlBase::OnDraw(ui::Dc&, const ui::Rect&) {}

void ControlBase::OnWindowCreating(ui::Hwnd) {}

// Derived controls override this and pass unhandled messages to BaseWindowProc.
ui::LResult ControlBase::WindowProc(ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    return BaseWindowProc(message, wParam, lParam);
}

ui::LResult ControlBase::BaseWindowProc(ui::MessageId message, ui::WParam wParam,
                                        ui::LParam lParam) {
    // Painting draws the whole client area through OnDraw, the same hook that Draw uses.
    if (message == ui::WM_PAINT) {
        ui::PaintStruct ps;
        ui::Dc dc = ui::BeginPaint(window_, &ps);
        ui::Rect client;
        ui::GetClientRect(window_, &client);
        OnDraw(dc, client);
        ui::EndPaint(window_, ps, dc);
        return 0;
    }
    return ui::DefWindowProc(window_, message, wParam, lParam);
}

ui::LResult ControlBase::ControlWindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                           ui::LParam lParam) {
    // Binds the window to the control before WM_CREATE. Messages that arrive before this binding
    // find no user data and go to DefWindowProc.
    if (message == ui::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const ui::CreateStruct*>(lParam);
        auto* control = static_cast<ControlBase*>(cs->createParam);
        control->window_ = hwnd;
        ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(control));
        control->OnWindowCreating(hwnd);
    }
    auto* control = reinterpret_cast<ControlBase*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    // A window whose control is bound to another window, or to none, gets only default handling.
    if (control == nullptr || control->window_ != hwnd) {
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    const ui::LResult result = control->WindowProc(message, wParam, lParam);
    // Unbinds after the control has handled WM_NCDESTROY, so no later message reaches the object
    // through this window.
    if (message == ui::WM_NCDESTROY) {
        ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, 0);
        control->window_ = ui::kNoWindow;
    }
    return result;
}

}  // namespace plat::com
