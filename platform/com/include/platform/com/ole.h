// The embedding interfaces between a control and its container (the site),
// with the ids and constants of the original platform. Parameters use the
// window system's own types: windows are ui::Hwnd, rectangles ui::Rect in
// the container window's client coordinates, device contexts ui::Dc.
// Members no caller of this system uses (undo, accelerators, extents in
// HIMETRIC, advise sinks of views, drop targets) are left out or answer
// E_NOTIMPL.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/types.h"

namespace plat::com {

// Verbs of IOleObject::DoVerb.
inline constexpr int32_t OLEIVERB_PRIMARY = 0;
inline constexpr int32_t OLEIVERB_SHOW = -1;
inline constexpr int32_t OLEIVERB_OPEN = -2;
inline constexpr int32_t OLEIVERB_HIDE = -3;
inline constexpr int32_t OLEIVERB_UIACTIVATE = -4;
inline constexpr int32_t OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr int32_t OLEIVERB_PROPERTIES = -7;

// IOleObject::Close options.
inline constexpr uint32_t OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr uint32_t OLECLOSE_NOSAVE = 1;

// Miscellaneous status bits of a control.
inline constexpr uint32_t OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr uint32_t OLEMISC_ONLYICONIC = 0x2;
inline constexpr uint32_t OLEMISC_INSERTNOTREPLACE = 0x4;
inline constexpr uint32_t OLEMISC_STATIC = 0x8;
inline constexpr uint32_t OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr uint32_t OLEMISC_CANLINKBYOLE1 = 0x20;
inline constexpr uint32_t OLEMISC_ISLINKOBJECT = 0x40;
inline constexpr uint32_t OLEMISC_INSIDEOUT = 0x80;
inline constexpr uint32_t OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr uint32_t OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
inline constexpr uint32_t OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr uint32_t OLEMISC_ALWAYSRUN = 0x800;
inline constexpr uint32_t OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr uint32_t OLEMISC_ACTSLIKELABEL = 0x2000;
inline constexpr uint32_t OLEMISC_NOUIACTIVATE = 0x4000;
inline constexpr uint32_t OLEMISC_ALIGNABLE = 0x8000;
inline constexpr uint32_t OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr uint32_t OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Drawing aspects.
inline constexpr uint32_t DVASPECT_CONTENT = 1;
inline constexpr uint32_t DVASPECT_THUMBNAIL = 2;
inline constexpr uint32_t DVASPECT_ICON = 4;
inline constexpr uint32_t DVASPECT_DOCPRINT = 8;
inline constexpr uint32_t DVASPECT_OPAQUE = 16;
inline constexpr uint32_t DVASPECT_TRANSPARENT = 32;

// Hit results of IViewObjectEx::QueryHitPoint.
inline constexpr uint32_t HITRESULT_OUTSIDE = 0;
inline constexpr uint32_t HITRESULT_TRANSPARENT = 1;
inline constexpr uint32_t HITRESULT_CLOSE = 2;
inline constexpr uint32_t HITRESULT_HIT = 3;

// View status bits.
inline constexpr uint32_t VIEWSTATUS_OPAQUE = 1;
inline constexpr uint32_t VIEWSTATUS_SOLIDBKGND = 2;
inline constexpr uint32_t VIEWSTATUS_DVASPECTOPAQUE = 4;
inline constexpr uint32_t VIEWSTATUS_DVASPECTTRANSPARENT = 8;

// IOleInPlaceSiteEx::OnInPlaceActivateEx flags.
inline constexpr uint32_t ACTIVATE_WINDOWLESS = 1;

class IOleClientSite;

class IOleWindow : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("00000114-0000-0000-C000-000000000046");
    using Base = IUnknown;
    virtual HResult GetWindow(ui::Hwnd* window) = 0;
};

class IOleObject : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("00000112-0000-0000-C000-000000000046");
    using Base = IUnknown;
    virtual HResult SetClientSite(IOleClientSite* site) = 0;
    virtual HResult GetClientSite(IOleClientSite** site) = 0;
    virtual HResult Close(uint32_t saveOption) = 0;
    // Runs a verb; in-place verbs activate the control in `parent` over
    // `position` (client coordinates of `parent`).
    virtual HResult DoVerb(int32_t verb, const ui::Msg* message, IOleClientSite* site,
                           ui::Hwnd parent, const ui::Rect* position) = 0;
    virtual HResult GetUserClassID(Clsid* clsid) = 0;
    virtual HResult GetMiscStatus(uint32_t aspect, uint32_t* status) = 0;
};

class IOleInPlaceObject : public IOleWindow {
public:
    static constexpr Iid kIid = MakeGuid("00000113-0000-0000-C000-000000000046");
    using Base = IOleWindow;
    virtual HResult InPlaceDeactivate() = 0;
    virtual HResult UIDeactivate() = 0;
    virtual HResult SetObjectRects(const ui::Rect* position, const ui::Rect* clip) = 0;
};

class IOleInPlaceObjectWindowless : public IOleInPlaceObject {
public:
    static constexpr Iid kIid = MakeGuid("1C2056CC-5EF4-101B-8BC8-00AA003E3B29");
    using Base = IOleInPlaceObject;
    // S_OK with *result when the control handled the message, S_FALSE when
    // the container should handle it.
    virtual HResult OnWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                                    ui::LResult* result) = 0;
};

class IViewObject : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("0000010D-0000-0000-C000-000000000046");
    using Base = IUnknown;
    // Draws `aspect` into `dc` within `bounds` (the DC's coordinates).
    // DV_E_DVASPECT for an aspect the object does not draw.
    virtual HResult Draw(uint32_t aspect, ui::Dc& dc, const ui::Rect& bounds) = 0;
};

class IViewObject2 : public IViewObject {
public:
    static constexpr Iid kIid = MakeGuid("00000127-0000-0000-C000-000000000046");
    using Base = IViewObject;
};

class IViewObjectEx : public IViewObject2 {
public:
    static constexpr Iid kIid = MakeGuid("3AF24292-0C96-11CE-A0CF-00AA00600AB8");
    using Base = IViewObject2;
    virtual HResult GetViewStatus(uint32_t* status) = 0;
    // Whether `point` hits the object drawn in `bounds` (same coordinates);
    // `closeHint` is how near counts as HITRESULT_CLOSE.
    virtual HResult QueryHitPoint(uint32_t aspect, const ui::Rect& bounds, ui::Point point,
                                  int32_t closeHint, uint32_t* hit) = 0;
};

class IOleClientSite : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("00000118-0000-0000-C000-000000000046");
    using Base = IUnknown;
    virtual HResult SaveObject() = 0;
    virtual HResult GetContainer(IUnknown** container) = 0;
    virtual HResult ShowObject() = 0;
    virtual HResult OnShowWindow(bool show) = 0;
    virtual HResult RequestNewObjectLayout() = 0;
};

class IOleInPlaceSite : public IOleWindow {
public:
    static constexpr Iid kIid = MakeGuid("00000119-0000-0000-C000-000000000046");
    using Base = IOleWindow;
    virtual HResult CanInPlaceActivate() = 0;
    virtual HResult OnInPlaceActivate() = 0;
    virtual HResult OnUIActivate() = 0;
    // The control's place in the site's window.
    virtual HResult GetWindowContext(ui::Rect* position, ui::Rect* clip) = 0;
    virtual HResult OnUIDeactivate(bool undoable) = 0;
    virtual HResult OnInPlaceDeactivate() = 0;
    virtual HResult OnPosRectChange(const ui::Rect* position) = 0;
};

class IOleInPlaceSiteEx : public IOleInPlaceSite {
public:
    static constexpr Iid kIid = MakeGuid("9C2CAD80-3424-11CF-B670-00AA004CD6D8");
    using Base = IOleInPlaceSite;
    virtual HResult OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) = 0;
    virtual HResult OnInPlaceDeactivateEx(bool noRedraw) = 0;
    virtual HResult RequestUIActivate() = 0;
};

class IOleInPlaceSiteWindowless : public IOleInPlaceSiteEx {
public:
    static constexpr Iid kIid = MakeGuid("922EADA0-3424-11CF-B670-00AA004CD6D8");
    using Base = IOleInPlaceSiteEx;
    // S_OK when the control may run without a window of its own.
    virtual HResult CanWindowlessActivate() = 0;
    virtual HResult GetCapture() = 0;  // S_OK while the control has the mouse
    virtual HResult SetCapture(bool capture) = 0;
    virtual HResult GetFocus() = 0;  // S_OK while the control has the keyboard
    virtual HResult SetFocus(bool focus) = 0;
    // A DC of the site's window for drawing within `rect` (nullptr: the
    // control's whole place), clipped to it.
    virtual HResult GetDC(const ui::Rect* rect, uint32_t flags, ui::Dc* dc) = 0;
    virtual HResult ReleaseDC(ui::Dc& dc) = 0;
    virtual HResult InvalidateRect(const ui::Rect* rect, bool erase) = 0;
    // The container's default handling of a message the control passes on.
    virtual HResult OnDefWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                                       ui::LResult* result) = 0;
};

class IOleControlSite : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("B196B289-BAB4-101A-B69C-00AA00341D07");
    using Base = IUnknown;
    virtual HResult OnControlInfoChanged() = 0;
    virtual HResult LockInPlaceActive(bool lock) = 0;
    virtual HResult OnFocus(bool gotFocus) = 0;
    virtual HResult ShowPropertyFrame() = 0;
};

class IServiceProvider : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("6D5140C1-7436-11CE-8034-00AA006009FA");
    using Base = IUnknown;
    virtual HResult QueryService(const Guid& service, const Iid& iid, void** object) = 0;
};

}  // namespace plat::com
