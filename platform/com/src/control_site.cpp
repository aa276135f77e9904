/*
 * Hosts one OLE control inside a container window. CreateControl creates the object, gives it this
 * site as its client site, activates it in place, and then caches the view, hit-test and
 * windowless interfaces the control offers. The host drives the control through SetPosition, Draw,
 * HitTest and RouteWindowMessage. The control calls back into the site methods below to learn its
 * window and rectangles and to borrow the container's capture, focus, device context and
 * invalidation. The activation callbacks set active_ and windowless_, which decide whether
 * messages are routed and whether ControlWindow reports a window. CreateControl refuses to run
 * while a control is held, so Close must come first.
 */
#include "platform/com/control_site.h"

#include "platform/com/activation.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/window.h"

namespace plat::com {

ControlSite::ControlSite(ui::Hwnd container) : container_(container) {}

ControlSite::~ControlSite() = default;

HResult ControlSite::CreateControl(const Clsid& clsid, const ui::Rect& position) {
    // A site holds at most one control, so Close must run before another control can be created on
    // it.
    if (control_) {
        return E_UNEXPECTED;
    }
    // Stored before activation because DoVerb passes &position_, and the control may call
    // GetWindowContext during activation, which reads it.
    position_ = position;
    ComPtr<IUnknown> control;
    HResult hr = CoCreateInstance(clsid, &control);
    if (Failed(hr)) {
        return hr;
    }
    control_ = control;
    oleObject_ = QueryAs<IOleObject>(control_.Get());
    // Close releases control_ here so that a later CreateControl is not refused with E_UNEXPECTED.
    if (!oleObject_) {
        Close();
        return E_NOINTERFACE;
    }
    // Activation is attempted only after SetClientSite succeeds. A failure in either step closes
    // the control, which deactivates it and clears its client site.
    hr = oleObject_->SetClientSite(this);
    if (Succeeded(hr)) {
        hr = DoVerb(OLEIVERB_INPLACEACTIVATE);
    }
    if (Failed(hr)) {
        Close();
        return hr;
    }
    // Queried only after activation succeeds. Any interface the control lacks stays null, and the
    // method that needs it returns its fallback.
    CollectInterfaces();
    return S_OK;
}

HResult ControlSite::DoVerb(int32_t verb) {
    if (!oleObject_) {
        return E_UNEXPECTED;
    }
    // Sends no message, names this site, uses the container as parent, and passes the current
    // position rectangle.
    return oleObject_->DoVerb(verb, nullptr, this, container_, &position_);
}

void ControlSite::CollectInterfaces() {
    viewEx_ = QueryAs<IViewObjectEx>(control_.Get());
    view_ = QueryAs<IViewObject>(control_.Get());
    windowlessObject_ = QueryAs<IOleInPlaceObjectWindowless>(control_.Get());
    inPlace_ = QueryAs<IOleInPlaceObject>(control_.Get());
}

HResult ControlSite::SetPosition(const ui::Rect& position) {
    // The position is kept even when the control is not in-place active, so a later activation or
    // GetWindowContext uses it.
    position_ = position;
    if (!inPlace_) {
        return OLE_E_NOT_INPLACEACTIVE;
    }
    ui::Rect clip;
    // The clip rectangle is always the container's whole client area.
    ui::GetClientRect(container_, &clip);
    return inPlace_->SetObjectRects(&position_, &clip);
}

HResult ControlSite::Draw(ui::Dc& dc, const ui::Rect& bounds, uint32_t aspect) {
    if (!view_) {
        return E_FAIL;
    }
    // Without IViewObject this reports E_FAIL and the caller must paint the area itself.
    return view_->Draw(aspect, dc, bounds);
}

std::optional<ui::LResult> ControlSite::HitTest(ui::Point clientPoint) {
    if (!viewEx_) {
        return std::nullopt;
    }
    // A nullopt result tells the caller to do its own hit testing. Outside maps to HTTRANSPARENT
    // so the point passes to what lies below, and every other hit result maps to HTCLIENT.
    uint32_t hit = HITRESULT_OUTSIDE;
    if (Failed(viewEx_->QueryHitPoint(DVASPECT_CONTENT, position_, clientPoint, 1, &hit))) {
        return std::nullopt;
    }
    return hit == HITRESULT_OUTSIDE ? ui::HTTRANSPARENT : ui::HTCLIENT;
}

bool ControlSite::RouteWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                                     ui::LResult* result) {
    // Only a control activated windowless receives messages here; a windowed control gets them
    // through its own window.
    if (!windowless_ || !windowlessObject_) {
        return false;
    }
    ui::LResult answer = 0;
    // Only S_OK counts as handled. S_FALSE or an error returns false so the caller does default
    // processing.
    if (windowlessObject_->OnWindowMessage(message, wParam, lParam, &answer) != S_OK) {
        return false;
    }
    if (result != nullptr) {
        *result = answer;
    }
    return true;
}

void ControlSite::Close() {
    // Both pointers are moved out first, so re-entrant calls during deactivation, such as
    // OnPosRectChange reaching SetPosition, already see no in-place object.
    ComPtr<IOleObject> object = std::move(oleObject_);
    ComPtr<IOleInPlaceObject> inPlace = std::move(inPlace_);
    if (inPlace) {
        // The order is: deactivate in place, close without saving, then detach the client site.
        inPlace->InPlaceDeactivate();
    }
    if (object) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    // Drops any mouse capture the control took through SetCapture, so the container does not keep
    // it.
    if (captured_) {
        SetCapture(false);
    }
    view_.Reset();
    viewEx_.Reset();
    windowlessObject_.Reset();
    control_.Reset();
    // windowless_ is left as it is; the next activation callback sets it again.
    active_ = false;
}

ui::Hwnd ControlSite::ControlWindow() const {
    ui::Hwnd window;
    // A windowless control has no window of its own. kNoWindow is also returned when the control
    // is not active or GetWindow fails.
    if (windowless_ || !inPlace_ || Failed(inPlace_->GetWindow(&window))) {
        return ui::kNoWindow;
    }
    return window;
}

HResult ControlSite::QueryControl(const Iid& iid, void** object) const {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!control_) {
        return E_NOINTERFACE;
    }
    return control_->QueryInterface(iid, object);
}

// IOleClientSite -------------------------------------------------------------

HResult ControlSite::SaveObject() {
    // Nothing is persisted, but the save is reported as done.
    return S_OK;
}

HResult ControlSite::GetContainer(IUnknown** container) {
    if (container != nullptr) {
        *container = nullptr;
    }
    // No container object is offered to the control.
    return E_NOINTERFACE;
}

HResult ControlSite::ShowObject() {
    return S_OK;
}

HResult ControlSite::OnShowWindow(bool) {
    return S_OK;
}

HResult ControlSite::RequestNewObjectLayout() {
    return E_NOTIMPL;
}

// IOleInPlaceSite and IOleInPlaceSiteEx ----------------------------------------

HResult ControlSite::GetWindow(ui::Hwnd* window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = container_;
    return S_OK;
}

HResult ControlSite::CanInPlaceActivate() {
    return S_OK;
}

HResult ControlSite::OnInPlaceActivate() {
    // Activation through the plain in-place site interface is always windowed.
    active_ = true;
    windowless_ = false;
    return S_OK;
}

HResult ControlSite::OnUIActivate() {
    return S_OK;
}

HResult ControlSite::GetWindowContext(ui::Rect* position, ui::Rect* clip) {
    if (position != nullptr) {
        *position = position_;
    }
    if (clip != nullptr) {
        // The clip rectangle matches the one SetPosition passes to SetObjectRects.
        ui::GetClientRect(container_, clip);
    }
    return S_OK;
}

HResult ControlSite::OnUIDeactivate(bool) {
    return S_OK;
}

HResult ControlSite::OnInPlaceDeactivate() {
    active_ = false;
    return S_OK;
}

HResult ControlSite::OnPosRectChange(const ui::Rect* position) {
    // A null rectangle is rejected; otherwise the control's requested rectangle goes through the
    // same path as a host move.
    if (position == nullptr) {
        return E_POINTER;
    }
    return SetPosition(*position);
}

HResult ControlSite::OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) {
    if (noRedraw != nullptr) {
        *noRedraw = false;
    }
    active_ = true;
    // Windowless only when the control asks and the site allows it. For example, flags containing
    // ACTIVATE_WINDOWLESS with windowlessAllowed_ false give a windowed activation.
    windowless_ = (flags & ACTIVATE_WINDOWLESS) != 0 && windowlessAllowed_;
    return S_OK;
}

HResult ControlSite::OnInPlaceDeactivateEx(bool) {
    return OnInPlaceDeactivate();
}

HResult ControlSite::RequestUIActivate() {
    return S_OK;
}

// IOleInPlaceSiteWindowless: the container window's services ---------------

HResult ControlSite::CanWindowlessActivate() {
    return windowlessAllowed_ ? S_OK : S_FALSE;
}

HResult ControlSite::GetCapture() {
    // S_OK only when the site believes it holds capture and the system agrees, since another
    // window may have taken capture meanwhile.
    return captured_ && ui::GetCapture() == container_ ? S_OK : S_FALSE;
}

HResult ControlSite::SetCapture(bool capture) {
    if (capture) {
        ui::SetCapture(container_);
    } else if (captured_ && ui::GetCapture() == container_) {
        ui::ReleaseCapture();
    }
    captured_ = capture;
    return S_OK;
}

HResult ControlSite::GetFocus() {
    return focused_ && ui::GetFocus() == container_ ? S_OK : S_FALSE;
}

HResult ControlSite::SetFocus(bool focus) {
    if (focus) {
        // Losing focus only clears the flag; system focus is not moved away from the container.
        ui::SetFocus(container_);
    }
    focused_ = focus;
    return S_OK;
}

HResult ControlSite::GetDC(const ui::Rect* rect, uint32_t, ui::Dc* dc) {
    if (dc == nullptr) {
        return E_POINTER;
    }
    *dc = ui::GetDC(container_);
    if (!*dc) {
        return E_FAIL;
    }
    // Clipped to the requested rectangle, or to the control's position when none is given. The DC
    // must be returned through ReleaseDC.
    dc->IntersectClipRect(rect != nullptr ? *rect : position_);
    return S_OK;
}

HResult ControlSite::ReleaseDC(ui::Dc& dc) {
    ui::ReleaseDC(container_, dc);
    return S_OK;
}

HResult ControlSite::InvalidateRect(const ui::Rect* rect, bool erase) {
    // A null rectangle invalidates only the control's own area, not the whole container.
    return ui::InvalidateRect(container_, rect != nullptr ? rect : &position_, erase) ? S_OK
                                                                                      : E_FAIL;
}

HResult ControlSite::OnDefWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                                        ui::LResult* result) {
    // Messages the windowless control leaves unhandled get the container window's default
    // processing.
    const ui::LResult answer = ui::DefWindowProc(container_, message, wParam, lParam);
    if (result != nullptr) {
        *result = answer;
    }
    return S_OK;
}

// IOleControlSite -------------------------------------------------------------

HResult ControlSite::OnControlInfoChanged() {
    return S_OK;
}

HResult ControlSite::LockInPlaceActive(bool) {
    return S_OK;
}

HResult ControlSite::OnFocus(bool) {
    return S_OK;
}

HResult ControlSite::ShowPropertyFrame() {
    // No property frame is offered.
    return E_NOTIMPL;
}

}  // namespace plat::com
