// The container's side of one hosted control: the site that a control is
// given (client site, in-place site for windowed and windowless controls,
// control site). The container window is the site's window: a windowed
// control makes its own child window in it; a windowless control draws into
// it through its view object, answers hit points and takes the container's
// window messages, and borrows the container's DC, invalidation, capture
// and focus through the site.
//
// A container may derive its own site: override DoVerb to run a step around
// the first activation, and QueryExtraInterface to offer more interfaces
// (a service provider). Sites are made with `new` and held in ComPtrs; a
// site lives on its container window's thread.
#pragma once

#include <optional>

#include "platform/com/object.h"
#include "platform/com/ole.h"

namespace plat::com {

class ControlSite : public ComObject<IOleClientSite, IOleInPlaceSiteWindowless, IOleControlSite> {
public:
    explicit ControlSite(ui::Hwnd container);

    // Creates the control of `clsid`, gives it this site and activates it in
    // place over `position` (client coordinates of the container). Fails
    // (and keeps no control) when the class cannot be created, is no
    // embeddable object, or does not activate.
    HResult CreateControl(const Clsid& clsid, const ui::Rect& position);

    // Runs a verb on the control in the container over the control's place.
    // Derived sites put their first-activation step here and then call this.
    virtual HResult DoVerb(int32_t verb);

    // Moves the control (SetObjectRects) and keeps its new place.
    HResult SetPosition(const ui::Rect& position);

    // Draws the control's `aspect` into `dc` within `bounds`; E_FAIL without
    // a view object.
    HResult Draw(ui::Dc& dc, const ui::Rect& bounds, uint32_t aspect = DVASPECT_CONTENT);
    // HTCLIENT when a point (container client coordinates) hits the control,
    // HTTRANSPARENT when it does not; nullopt when the control has no
    // IViewObjectEx or cannot tell.
    std::optional<ui::LResult> HitTest(ui::Point clientPoint);
    // Hands a container message to a windowless control; true (and the
    // answer in *result) when the control handled it.
    bool RouteWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                            ui::LResult* result);

    // Deactivates and closes the control and drops every reference to it.
    void Close();

    ui::Hwnd container() const { return container_; }
    const ui::Rect& position() const { return position_; }
    bool active() const { return active_; }
    bool windowless() const { return windowless_; }
    // Whether the control may activate without a window (default true).
    void SetWindowlessAllowed(bool allowed) { windowlessAllowed_ = allowed; }
    // The control's own window (windowed controls), else kNoWindow.
    ui::Hwnd ControlWindow() const;

    IUnknown* control() const { return control_.Get(); }
    IOleObject* oleObject() const { return oleObject_.Get(); }
    IViewObject* view() const { return view_.Get(); }
    IViewObjectEx* viewEx() const { return viewEx_.Get(); }
    IOleInPlaceObject* inPlaceObject() const { return inPlace_.Get(); }
    IOleInPlaceObjectWindowless* windowlessObject() const { return windowlessObject_.Get(); }
    HResult QueryControl(const Iid& iid, void** object) const;

    // IOleClientSite
    HResult SaveObject() override;
    HResult GetContainer(IUnknown** container) override;
    HResult ShowObject() override;
    HResult OnShowWindow(bool show) override;
    HResult RequestNewObjectLayout() override;
    // IOleWindow, IOleInPlaceSite, IOleInPlaceSiteEx
    HResult GetWindow(ui::Hwnd* window) override;
    HResult CanInPlaceActivate() override;
    HResult OnInPlaceActivate() override;
    HResult OnUIActivate() override;
    HResult GetWindowContext(ui::Rect* position, ui::Rect* clip) override;
    HResult OnUIDeactivate(bool undoable) override;
    HResult OnInPlaceDeactivate() override;
    HResult OnPosRectChange(const ui::Rect* position) override;
    HResult OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) override;
    HResult OnInPlaceDeactivateEx(bool noRedraw) override;
    HResult RequestUIActivate() override;
    // IOleInPlaceSiteWindowless
    HResult CanWindowlessActivate() override;
    HResult GetCapture() override;
    HResult SetCapture(bool capture) override;
    HResult GetFocus() override;
    HResult SetFocus(bool focus) override;
    HResult GetDC(const ui::Rect* rect, uint32_t flags, ui::Dc* dc) override;
    HResult ReleaseDC(ui::Dc& dc) override;
    HResult InvalidateRect(const ui::Rect* rect, bool erase) override;
    HResult OnDefWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                               ui::LResult* result) override;
    // IOleControlSite
    HResult OnControlInfoChanged() override;
    HResult LockInPlaceActive(bool lock) override;
    HResult OnFocus(bool gotFocus) override;
    HResult ShowPropertyFrame() override;

protected:
    ~ControlSite() override;

private:
    void CollectInterfaces();

    ui::Hwnd container_;
    ui::Rect position_;
    bool active_ = false;
    bool windowless_ = false;
    bool windowlessAllowed_ = true;
    bool captured_ = false;
    bool focused_ = false;
    ComPtr<IUnknown> control_;
    ComPtr<IOleObject> oleObject_;
    ComPtr<IViewObject> view_;
    ComPtr<IViewObjectEx> viewEx_;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IOleInPlaceObjectWindowless> windowlessObject_;
};

}  // namespace plat::com
