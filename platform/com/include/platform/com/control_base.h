// The base of the system's own controls (in-process servers that a host
// embeds): in-place activation with the control's window as a child of the
// site's window, drawing through the view object, the miscellaneous status
// bits, a dispatch table and events.
//
// A control derives from ControlBase, fills dispatch() in its constructor,
// handles its window's messages in WindowProc (what it does not handle goes
// to BaseWindowProc: WM_PAINT draws through OnDraw) and fires events with
// FireEvent. The control's window exists from the first in-place activation
// (DoVerb) until InPlaceDeactivate or Close; it belongs to the thread that
// activated the control.
//
// A window layer above this one (the framework's controls) takes the
// window over in OnWindowCreating: what its own procedure does not handle it
// passes on to the window's previous procedure, which is WindowProc here.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/connection.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/com/ole.h"
#include "platform/com/server.h"

namespace plat::com {

struct ControlOptions {
    Clsid clsid;
    uint32_t miscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                          OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    // Event interfaces; the first is the default one FireEvent uses.
    std::vector<Iid> events;
    // The server module whose live objects this control counts (may be null).
    ServerModule* module = nullptr;
    // Styles of the control's window (WS_CHILD and WS_VISIBLE are added).
    uint32_t windowStyle = 0;
};

class ControlBase : public TableDispatch<ComObject<IDispatch, IOleObject, IOleInPlaceObject,
                                                   IViewObjectEx, ConnectionPointContainerImpl>> {
public:
    explicit ControlBase(const ControlOptions& options);

    ui::Hwnd window() const { return window_; }
    IOleClientSite* clientSite() const { return site_.Get(); }

    // IOleObject
    HResult SetClientSite(IOleClientSite* site) override;
    HResult GetClientSite(IOleClientSite** site) override;
    HResult Close(uint32_t saveOption) override;
    HResult DoVerb(int32_t verb, const ui::Msg* message, IOleClientSite* site, ui::Hwnd parent,
                   const ui::Rect* position) override;
    HResult GetUserClassID(Clsid* clsid) override;
    HResult GetMiscStatus(uint32_t aspect, uint32_t* status) override;
    // IOleWindow, IOleInPlaceObject
    HResult GetWindow(ui::Hwnd* window) override;
    HResult InPlaceDeactivate() override;
    HResult UIDeactivate() override;
    HResult SetObjectRects(const ui::Rect* position, const ui::Rect* clip) override;
    // IViewObjectEx: the content and transparent aspects draw through OnDraw;
    // a point inside the bounds hits.
    HResult Draw(uint32_t aspect, ui::Dc& dc, const ui::Rect& bounds) override;
    HResult GetViewStatus(uint32_t* status) override;
    HResult QueryHitPoint(uint32_t aspect, const ui::Rect& bounds, ui::Point point,
                          int32_t closeHint, uint32_t* hit) override;

protected:
    ~ControlBase() override;

    DispatchTable& dispatch() { return table_; }
    // Fires event `id` of the default event interface (connection.h says
    // how other threads' events are delivered).
    HResult FireEvent(DispId id, std::span<const Variant> args);
    EventSource& events() { return events_; }

    // The control's window procedure; BaseWindowProc is the default.
    virtual ui::LResult WindowProc(ui::MessageId message, ui::WParam wParam, ui::LParam lParam);
    ui::LResult BaseWindowProc(ui::MessageId message, ui::WParam wParam, ui::LParam lParam);
    // Draws the control into `dc` within `bounds` (nothing by default).
    virtual void OnDraw(ui::Dc& dc, const ui::Rect& bounds);
    // Runs once per window, at its first message (window() is set), before
    // the window handles anything; nothing by default.
    virtual void OnWindowCreating(ui::Hwnd window);

private:
    static ui::LResult ControlWindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                         ui::LParam lParam);
    HResult InPlaceActivate(ui::Hwnd parent, const ui::Rect* position);

    ControlOptions options_;
    std::unique_ptr<ModuleReference> moduleReference_;
    EventSource events_;
    ComPtr<IOleClientSite> site_;
    ui::Hwnd window_;
};

}  // namespace plat::com
