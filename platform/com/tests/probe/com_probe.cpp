// ComProbe.dll: test equipment for the component layer. An in-process
// server with three classes (a dispatch object with events, a windowed
// control on the control base, a windowless control), registered by its
// own DllRegisterServer.
#include <thread>

#include "com_probe_ids.h"
#include "platform/com/control_base.h"
#include "platform/com/object.h"
#include "platform/com/server.h"
#include "platform/ui/message_ids.h"

using namespace plat;
using namespace plat::com;

namespace {

// Declared ahead because the constructors below call it, while its definition needs those classes
// complete to build the class list.
ServerModule& Module();

class ProbeObject : public TableDispatch<ComObject<IDispatch, ConnectionPointContainerImpl>> {
public:
    // reference_ is declared before events_, so it is built first; events_ takes this object's
    // identity and offers the single event interface kEventsIid.
    ProbeObject() : reference_(Module()), events_(Identity(), {probe::kEventsIid}) {
        // Hands the base the event source, so that connection-point requests reach events_.
        SetEventSource(&events_);
        table_
            .Method(probe::kAdd, "Add", {VT_I4, VT_I4},
                    [](const DispatchCall& c) {
                        // Arguments are read by position: Add(3, 4) reads 3 and 4 and returns 7.
                        c.ReturnI4(c.I4(0) + c.I4(1));
                        return S_OK;
                    })
            .Property(
                probe::kValue, "Value", VT_I4,
                [this](const DispatchCall& c) {
                    c.ReturnI4(value_);
                    return S_OK;
                },
                [this](const DispatchCall& c) {
                    // The put only stores the value. The callback passed after this handler
                    // increments changes_, which Changes reports.
                    value_ = c.I4(0);
                    return S_OK;
                },
                [this] { ++changes_; })
            .Method(probe::kTwice, "Twice", {VT_I4},
                    [](const DispatchCall& c) {
                        c.ReturnI4(c.I4(0) * 2);
                        return S_OK;
                    })
            .Method(probe::kEcho, "Echo", {VT_BSTR},
                    [](const DispatchCall& c) {
                        c.ReturnWide(BstrView(c.Text(0)));
                        return S_OK;
                    })
            .Method(probe::kFail, "Fail", {},
                    [](const DispatchCall& c) { return c.Fail(E_FAIL, "probe failure"); })
            .Method(probe::kFireFromWorker, "FireFromWorker", {VT_I4},
                    [this](const DispatchCall& c) {
                        // The count is read on the calling thread, and the worker captures it by
                        // value.
                        const int count = c.I4(0);
                        // Fires from a thread other than the caller's. The join keeps the call
                        // from returning until every Tick has been fired.
                        std::thread([this, count] {
                            // Sequence numbers start at 1, so a count of 3 fires Tick(1), Tick(2),
                            // Tick(3); a count of 0 or less fires nothing.
                            for (int i = 1; i <= count; ++i) {
                                const ComVariant seq = ComVariant::I4(i);
                                events_.Fire(probe::kTick, Args(seq));
                            }
                        }).join();
                        // Returns S_OK whatever the fires returned, because each Fire result is
                        // dropped.
                        return S_OK;
                    })
            .Property(probe::kChanges, "Changes", VT_I4,
                      [this](const DispatchCall& c) {
                          // No setter is given, so the property is read-only.
                          c.ReturnI4(changes_);
                          return S_OK;
                      })
            .Method(probe::kFireNow, "FireNow", {VT_I4}, [this](const DispatchCall& c) -> HResult {
                // Fires one Tick with the caller's number on the calling thread and returns Fire's
                // result to the caller.
                const ComVariant seq = ComVariant::I4(c.I4(0));
                return events_.Fire(probe::kTick, Args(seq));
            });
    }

private:
    // Built from Module() and held for the object's whole life.
    ModuleReference reference_;
    EventSource events_;
    int32_t value_ = 0;
    int32_t changes_ = 0;
};

// A windowed control: its window fills with one colour.
class WindowedControl : public ControlBase {
public:
    // Options() is static because it runs in the base initializer, before any member exists.
    WindowedControl() : ControlBase(Options()) {}

protected:
    // Fills the whole bounds, unlike the windowless control, which fills only the middle half.
    void OnDraw(ui::Dc& dc, const ui::Rect& bounds) override {
        ui::FillRect(dc, bounds, ui::Brush{probe::kWindowedColor});
    }

private:
    static ControlOptions Options() {
        ControlOptions options;
        options.clsid = probe::kWindowedClsid;
        options.module = &Module();
        return options;
    }
};

// A windowless control: draws a square in the middle half of its place
// (nothing elsewhere), is hit only there, and counts mouse moves.
class WindowlessControl
    : public TableDispatch<
          ComObject<IDispatch, IOleObject, IOleInPlaceObjectWindowless, IViewObjectEx>> {
public:
    WindowlessControl() : reference_(Module()) {
        // getter binds to a member by reference and returns a handler that reads it when called.
        // Each property therefore shows the member's current value, not a copy taken at
        // construction.
        auto getter = [](const int32_t& field) {
            return [&field](const DispatchCall& c) {
                c.ReturnI4(field);
                return S_OK;
            };
        };
        table_.Property(probe::kMouseMoves, "MouseMoves", VT_I4, getter(moves_))
            .Property(probe::kLastX, "LastX", VT_I4, getter(lastX_))
            .Property(probe::kLastY, "LastY", VT_I4, getter(lastY_));
    }

    // IOleObject
    HResult SetClientSite(IOleClientSite* site) override {
        site_ = ComPtr<IOleClientSite>(site);
        return S_OK;
    }
    HResult GetClientSite(IOleClientSite** site) override { return site_.CopyTo(site); }
    // Closing deactivates in place, which tells the site only if the control was active.
    HResult Close(uint32_t) override { return InPlaceDeactivate(); }
    HResult DoVerb(int32_t, const ui::Msg*, IOleClientSite*, ui::Hwnd,
                   const ui::Rect* position) override {
        // The site stored by SetClientSite is used here; the site passed to DoVerb is ignored.
        ComPtr<IOleInPlaceSiteWindowless> site = QueryAs<IOleInPlaceSiteWindowless>(site_.Get());
        // Returns E_FAIL when the site lacks the windowless site interface or answers anything but
        // S_OK.
        if (!site || site->CanWindowlessActivate() != S_OK) {
            return E_FAIL;  // this probe only runs windowless
        }
        // A null position keeps the place_ set by an earlier DoVerb or SetObjectRects.
        if (position != nullptr) {
            place_ = *position;
        }
        // Activates at most once. A later DoVerb only updates place_, until InPlaceDeactivate
        // clears active_.
        if (!active_) {
            site->OnInPlaceActivateEx(nullptr, ACTIVATE_WINDOWLESS);
            active_ = true;
        }
        return S_OK;
    }
    HResult GetUserClassID(Clsid* clsid) override {
        *clsid = probe::kWindowlessClsid;
        return S_OK;
    }
    HResult GetMiscStatus(uint32_t, uint32_t* status) override {
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    // IOleInPlaceObjectWindowless
    HResult GetWindow(ui::Hwnd* window) override {
        *window = ui::kNoWindow;
        return E_FAIL;
    }
    HResult InPlaceDeactivate() override {
        if (active_) {
            // active_ is cleared before the site is told. A site without IOleInPlaceSiteEx is not
            // notified, but the control still counts as inactive.
            active_ = false;
            if (ComPtr<IOleInPlaceSiteEx> site = QueryAs<IOleInPlaceSiteEx>(site_.Get())) {
                site->OnInPlaceDeactivateEx(true);
            }
        }
        return S_OK;
    }
    HResult UIDeactivate() override { return S_OK; }
    HResult SetObjectRects(const ui::Rect* position, const ui::Rect*) override {
        // Only the position is kept; the clip rectangle is ignored.
        place_ = *position;
        return S_OK;
    }
    HResult OnWindowMessage(ui::MessageId message, ui::WParam, ui::LParam lParam,
                            ui::LResult* result) override {
        // S_FALSE reports that the message was not handled, so the site can deal with it itself.
        if (message != ui::WM_MOUSEMOVE) {
            return S_FALSE;
        }
        // Every move is counted, whether or not the point lies over the square.
        ++moves_;
        lastX_ = ui::XFromLParam(lParam);
        lastY_ = ui::YFromLParam(lParam);
        *result = 0;
        return S_OK;
    }
    // IViewObjectEx
    HResult Draw(uint32_t aspect, ui::Dc& dc, const ui::Rect& bounds) override {
        // The content and transparent aspects draw the same square; every other aspect is refused.
        if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_TRANSPARENT) {
            return DV_E_DVASPECT;
        }
        ui::FillRect(dc, Inner(bounds), ui::Brush{probe::kWindowlessColor});
        return S_OK;
    }
    HResult GetViewStatus(uint32_t* status) override {
        *status = 0;  // transparent around the square
        return S_OK;
    }
    // Hit testing accepts only the content aspect, not the transparent one that Draw allows.
    HResult QueryHitPoint(uint32_t aspect, const ui::Rect& bounds, ui::Point point, int32_t,
                          uint32_t* hit) override {
        if (aspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        *hit = Inner(bounds).Contains(point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }

private:
    // Trims a quarter of the width and height from each side, using integer division. Bounds
    // {0,0,10,10} give {2,2,8,8}; bounds {0,0,100,80} give {25,20,75,60}.
    static ui::Rect Inner(const ui::Rect& r) {
        return ui::Rect{r.left + r.Width() / 4, r.top + r.Height() / 4, r.right - r.Width() / 4,
                        r.bottom - r.Height() / 4};
    }

    ModuleReference reference_;
    ComPtr<IOleClientSite> site_;
    // Set by DoVerb and SetObjectRects. Drawing does not read it and uses the bounds it is given
    // instead.
    ui::Rect place_;
    bool active_ = false;
    int32_t moves_ = 0;
    // -1 shows that no mouse move has arrived yet.
    int32_t lastX_ = -1;
    int32_t lastY_ = -1;
};

// Builds the registry entry for class T. For the windowed control the description comes out as
// "Probe ComProbe.Windowed.1".
template <typename T>
ClassEntry Entry(const Clsid& clsid, const char* progId, const char* independent, bool control) {
    ClassEntry entry;
    entry.clsid = clsid;
    entry.progId = progId;
    entry.independentProgId = independent;
    entry.description = std::string("Probe ") + progId;
    entry.control = control;
    // Controls get the same status bits that WindowlessControl reports from GetMiscStatus; the
    // plain object gets none.
    entry.miscStatus = control ? OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE : 0;
    // The creator captures nothing. Each call makes a new T and asks it for the requested
    // interface.
    entry.create = [](const Iid& iid, void** object) {
        return CreateAndQuery(new T(), iid, object);
    };
    return entry;
}

// The module is a function-local static. It and its three entries are built once, on the first
// call from any export or constructor.
ServerModule& Module() {
    static ServerModule module({
        Entry<ProbeObject>(probe::kObjectClsid, probe::kObjectProgId,
                           probe::kObjectIndependentProgId, false),
        Entry<WindowedControl>(probe::kWindowedClsid, probe::kWindowedProgId, "", true),
        Entry<WindowlessControl>(probe::kWindowlessClsid, probe::kWindowlessProgId, "", true),
    });
    return module;
}

}  // namespace

VXT_COM_EXPORT HResult DllGetClassObject(const Clsid& clsid, const Iid& iid, void** object) {
    return Module().GetClassObject(clsid, iid, object);
}

VXT_COM_EXPORT HResult DllCanUnloadNow() {
    return Module().CanUnloadNow();
}

VXT_COM_EXPORT HResult DllRegisterServer() {
    // The address of this export lies inside the library's own image; it is the only thing
    // RegisterServer is given here.
    return Module().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

VXT_COM_EXPORT HResult DllUnregisterServer() {
    return Module().UnregisterServer();
}
