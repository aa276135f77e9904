// FlashControlStandin.dll: the stand-in Flash control and HTML document
// (see flash_control_standin.h).
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "flash_control_standin/flash_control_standin.h"
#include "platform/com/bstr.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/com/ole.h"
#include "platform/com/server.h"
#include "platform/com/variant.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_ids.h"

using namespace plat;
using namespace plat::com;
using namespace flash_standin;

namespace {

// Dispatch ids of the Flash control's members and events.
constexpr DispId kPlay = 112;
constexpr DispId kStop = 113;
constexpr DispId kFlashVersion = 132;
constexpr DispId kWMode = 133;
constexpr DispId kScale = 137;
constexpr DispId kEmbedMovie = 139;
constexpr DispId kBGColor = 140;
constexpr DispId kLoadMovie = 142;
constexpr DispId kFSCommand = 150;
// Fired by Play with the value 4 as its only argument, through the same events source as
// FSCommand.
constexpr DispId kOnReadyStateChange = -609;

class FlashControl;

// Test settings. Each control copies them once when it is constructed, so version and windowless
// affect only controls created afterwards. Draw, QueryHitPoint and the class factories read the
// shared copy on every call, so column and failure changes take effect at once.
struct Options {
    int32_t version = 10;
    bool failCreate = false;
    bool windowless = true;
    bool failDocument = false;
    int32_t columnX = 0;
    int32_t columnWidth = 0;
};

// State shared by the instances and the test functions; the log may be
// written from any thread.
struct StandinState {
    std::mutex mutex;
    Options options;
    std::string log;
    // Snapshot handed out by FlashStandinLog. It is kept apart from log so later appends from
    // other threads cannot move the buffer behind a pointer a test still holds.
    std::string logCopy;
    // Raw pointers that hold no reference: a control adds itself at the end of its constructor and
    // removes itself in its destructor, so back() is the newest control still alive.
    std::vector<FlashControl*> live;
};

StandinState& State() {
    // Allocated once and never deleted, so no static destructor can tear down the mutex while an
    // instance or test call still uses it.
    static StandinState* state = new StandinState();  // outlives every instance
    return *state;
}

// Takes the state mutex, which is not recursive, so it must never be called while that mutex is
// already held.
void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().log += line + "\n";
}

Options CurrentOptions() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().options;
}

ServerModule& Module();

// For example 513 gives "0x201". Sixteen bytes hold "0x", eight hex digits and the terminator.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

class FlashControl
    : public TableDispatch<ComObject<IDispatch, IOleObject, IOleInPlaceObjectWindowless,
                                     IViewObjectEx, ConnectionPointContainerImpl>> {
public:
    // reference_ is initialised first, since it is declared first. events_ is bound to this
    // object's identity and offers the single events interface, and SetEventSource exposes it
    // through the connection point container.
    FlashControl() : reference_(Module()), events_(Identity(), {kFlashEventsIid}) {
        options_ = CurrentOptions();
        SetEventSource(&events_);
        // Registers a string property whose getter and setter share texts_[id]. name is always a
        // string literal here, so capturing the pointer is enough.
        auto textProperty = [this](DispId id, const char* name) {
            table_.Property(
                id, name, VT_BSTR,
                [this, id](const DispatchCall& c) {
                    // Reading a property that was never set inserts an empty entry and returns "".
                    c.ReturnUtf8(texts_[id]);
                    return S_OK;
                },
                [this, id, name](const DispatchCall& c) {
                    texts_[id] = BstrToUtf8(c.Text(0));
                    Log(std::string("put ") + name + " " + texts_[id]);
                    return S_OK;
                });
        };
        textProperty(kWMode, "WMode");
        textProperty(kScale, "Scale");
        textProperty(kBGColor, "BGColor");
        table_
            .Property(
                kEmbedMovie, "EmbedMovie", VT_BOOL,
                [this](const DispatchCall& c) {
                    c.ReturnBool(embed_);
                    return S_OK;
                },
                [this](const DispatchCall& c) {
                    embed_ = c.Bool(0);
                    Log(std::string("put EmbedMovie ") + (embed_ ? "true" : "false"));
                    return S_OK;
                })
            .Method(kFlashVersion, "FlashVersion", {},
                    [this](const DispatchCall& c) {
                        Log("FlashVersion");
                        // The major version goes into bits 16 to 23: the default 10 returns
                        // 0x000A0000, which is 655360.
                        c.ReturnI4(options_.version << 16);
                        return S_OK;
                    })
            .Method(kLoadMovie, "LoadMovie", {VT_I4, VT_BSTR},
                    [](const DispatchCall& c) {
                        // Only the log records the call; nothing is loaded.
                        Log("LoadMovie " + std::to_string(c.I4(0)) + " " + BstrToUtf8(c.Text(1)));
                        return S_OK;
                    })
            .Method(kPlay, "Play", {},
                    [this](const DispatchCall&) {
                        Log("Play");
                        const ComVariant state = ComVariant::I4(4);
                        // The event is fired synchronously, after "Play" is already in the log, so
                        // listeners' own log lines come after it.
                        events_.Fire(kOnReadyStateChange, Args(state));
                        return S_OK;
                    })
            .Method(kStop, "Stop", {}, [](const DispatchCall&) {
                Log("Stop");
                return S_OK;
            });
        // The control is registered last, so FlashStandinFireFSCommand can only find fully built
        // controls.
        std::lock_guard<std::mutex> lock(State().mutex);
        State().live.push_back(this);
    }

    HResult QueryInterface(const Iid& iid, void** object) override {
        // When windowless is off, the windowless interface is hidden, so a host falls back to
        // windowed activation. The out pointer is still cleared, as a failed QueryInterface must
        // do.
        if (!options_.windowless && iid == IOleInPlaceObjectWindowless::kIid) {
            if (object != nullptr) {
                *object = nullptr;
            }
            return E_NOINTERFACE;
        }
        return TableDispatch::QueryInterface(iid, object);
    }

    // Arguments go in the order command, argument. Returns the events source's result, which the
    // exported test function turns into 1 or 0.
    HResult FireFSCommand(const std::string& command, const std::string& argument) {
        const ComVariant args[] = {ComVariant::Utf8(command), ComVariant::Utf8(argument)};
        return events_.Fire(kFSCommand, Args(args));
    }

    // IOleObject
    HResult SetClientSite(IOleClientSite* site) override {
        // The site is stored even when it is null, so a null site clears any earlier one.
        site_ = ComPtr<IOleClientSite>(site);
        if (site == nullptr) {
            return S_OK;
        }
        // As a control in a web page asks its container for the document's
        // service.
        ComPtr<IServiceProvider> provider = QueryAs<IServiceProvider>(site);
        ComPtr<IUnknown> service;
        // Without IServiceProvider the request counts as refused. The outcome only reaches the
        // log; SetClientSite succeeds either way.
        const HResult hr = provider ? provider->QueryService(kForwardedService, kForwardedService,
                                                             service.PutVoid())
                                    : E_NOINTERFACE;
        Log(std::string("QueryService ") + (Succeeded(hr) && service ? "served" : "refused"));
        return S_OK;
    }
    HResult GetClientSite(IOleClientSite** site) override { return site_.CopyTo(site); }
    HResult Close(uint32_t) override { return InPlaceDeactivate(); }
    HResult DoVerb(int32_t verb, const ui::Msg*, IOleClientSite*, ui::Hwnd,
                   const ui::Rect* position) override {
        Log("DoVerb " + std::to_string(verb));
        // The position is taken on every call, even when the control is already active. A repeated
        // DoVerb only updates place_ and does not notify the site again.
        if (position != nullptr) {
            place_ = *position;
        }
        if (active_) {
            return S_OK;
        }
        ComPtr<IOleInPlaceSiteWindowless> windowless =
            QueryAs<IOleInPlaceSiteWindowless>(site_.Get());
        // Windowless activation needs three things at once: the option, a site with the windowless
        // interface, and that site answering exactly S_OK. Otherwise the control tries plain
        // in-place activation.
        if (options_.windowless && windowless && windowless->CanWindowlessActivate() == S_OK) {
            windowless->OnInPlaceActivateEx(nullptr, ACTIVATE_WINDOWLESS);
        } else if (ComPtr<IOleInPlaceSite> site = QueryAs<IOleInPlaceSite>(site_.Get())) {
            site->OnInPlaceActivate();
        } else {
            // With no in-place site at all, activation fails and active_ stays false.
            return E_FAIL;
        }
        active_ = true;
        return S_OK;
    }
    HResult GetUserClassID(Clsid* clsid) override {
        *clsid = kFlashClsid;
        return S_OK;
    }
    HResult GetMiscStatus(uint32_t, uint32_t* status) override {
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    // IOleInPlaceObjectWindowless
    HResult GetWindow(ui::Hwnd* window) override {
        *window = ui::kNoWindow;
        // A windowless control has no window of its own to report.
        return E_FAIL;
    }
    HResult InPlaceDeactivate() override {
        // Deactivation notifies the site only on the active-to-inactive change, so Close and
        // repeated calls are harmless.
        if (active_) {
            active_ = false;
            if (ComPtr<IOleInPlaceSite> site = QueryAs<IOleInPlaceSite>(site_.Get())) {
                site->OnInPlaceDeactivate();
            }
        }
        return S_OK;
    }
    HResult UIDeactivate() override { return S_OK; }
    HResult SetObjectRects(const ui::Rect* position, const ui::Rect*) override {
        place_ = *position;
        Log("SetObjectRects " + std::to_string(place_.Width()) + "x" +
            std::to_string(place_.Height()));
        return S_OK;
    }
    HResult OnWindowMessage(ui::MessageId message, ui::WParam, ui::LParam lParam,
                            ui::LResult* result) override {
        // Mouse messages are logged with their coordinates and reported as handled with result 0.
        switch (message) {
            case ui::WM_LBUTTONDOWN:
            case ui::WM_LBUTTONUP:
            case ui::WM_LBUTTONDBLCLK:
            case ui::WM_RBUTTONDOWN:
            case ui::WM_RBUTTONUP:
            case ui::WM_MOUSEMOVE:
                Log("message " + Hex(message) + " " + std::to_string(ui::XFromLParam(lParam)) +
                    "," + std::to_string(ui::YFromLParam(lParam)));
                *result = 0;
                return S_OK;
            default:
                // Every other message is left to the container.
                return S_FALSE;
        }
    }
    // IViewObjectEx
    HResult Draw(uint32_t aspect, ui::Dc& dc, const ui::Rect& bounds) override {
        // Both accepted aspects draw the same picture, which keeps the content and transparent
        // renderings identical.
        if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_TRANSPARENT) {
            return DV_E_DVASPECT;
        }
        // Options are read live rather than from options_, so FlashStandinSetColumn changes the
        // next paint of every existing control.
        const Options options = CurrentOptions();
        // The movie writes its own alpha, opaque parts included, as a
        // windowless movie does; plain GDI fills would leave alpha 0 in
        // the host's DIB section.
        const auto fillOpaque = [&dc](const ui::Rect& rect, ui::ColorRef color) {
            ui::FillRectAlpha(dc, rect, ui::Color{0xFF000000u | ui::ColorFromRef(color).argb});
        };
        // Any non-zero width selects column mode. A negative width returns S_OK without drawing
        // anything.
        if (options.columnWidth != 0) {
            if (options.columnWidth > 0) {
                const ui::Rect column{bounds.left + options.columnX, bounds.top,
                                      bounds.left + options.columnX + options.columnWidth,
                                      bounds.bottom};
                fillOpaque(column, kColumnColor);
            }
            return S_OK;
        }
        ui::Rect ring = PatternOuter(bounds);
        // Rings are peeled inward from PatternOuter, 3 pixels per ring, with alpha rising from 48
        // to 192. For bounds {0,0,200,100} the outer rectangle is {10,5,190,95}, the margins being
        // 200/20 and 100/20. After the four rings it is {22,17,178,83}, which equals PatternInner.
        for (int i = 0; i < kEdgeRings; ++i) {
            const ui::Color color{uint32_t{kEdgeAlphas[i]} << 24 |
                                  (ui::ColorFromRef(kPanelColor).argb & 0xFFFFFF)};
            const ui::Rect inside{ring.left + kEdgeRingWidth, ring.top + kEdgeRingWidth,
                                  ring.right - kEdgeRingWidth, ring.bottom - kEdgeRingWidth};
            // The four bands are a full-width top strip, a full-width bottom strip, and left and
            // right strips between them. They never overlap, so each pixel of a ring is written
            // exactly once with that ring's alpha.
            for (const ui::Rect& band :
                 {ui::Rect{ring.left, ring.top, ring.right, inside.top},
                  ui::Rect{ring.left, inside.bottom, ring.right, ring.bottom},
                  ui::Rect{ring.left, inside.top, inside.left, inside.bottom},
                  ui::Rect{inside.right, inside.top, ring.right, inside.bottom}}) {
                ui::FillRectAlpha(dc, band, color);
            }
            ring = inside;
        }
        const ui::Rect inner = PatternInner(bounds);
        const ui::Rect half = PatternHalf(bounds);
        // The panel is filled as four pieces around the half rectangle, so the half area is never
        // panel-coloured. In the 200x100 example the half rectangle is {41,33,80,67}.
        for (const ui::Rect& part : {ui::Rect{inner.left, inner.top, inner.right, half.top},
                                     ui::Rect{inner.left, half.bottom, inner.right, inner.bottom},
                                     ui::Rect{inner.left, half.top, half.left, half.bottom},
                                     ui::Rect{half.right, half.top, inner.right, half.bottom}}) {
            fillOpaque(part, kPanelColor);
        }
        // Written straight onto the background with alpha 0x80, as the only semi-transparent solid
        // area.
        ui::FillRectAlpha(dc, half,
                          ui::Color{0x80000000u | (ui::ColorFromRef(kHalfColor).argb & 0xFFFFFF)});
        // Unlike the half area, dark is drawn over the already filled panel. In the 200x100
        // example it covers {119,33,158,67}.
        fillOpaque(PatternDark(bounds), kDarkColor);
        return S_OK;
    }
    HResult GetViewStatus(uint32_t* status) override {
        *status = 0;
        return S_OK;
    }
    HResult QueryHitPoint(uint32_t aspect, const ui::Rect& bounds, ui::Point point, int32_t,
                          uint32_t* hit) override {
        if (aspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        const Options options = CurrentOptions();
        // In pattern mode the whole outer rectangle hits, soft edge included, matching what Draw
        // covers.
        ui::Rect shape = PatternOuter(bounds);
        if (options.columnWidth != 0) {
            // Column hit area is relative to bounds.left: x 10 and width 5 on bounds starting at
            // 100 hit x 110 to 114. A negative width is clamped to zero width, so nothing inside
            // it hits.
            shape = ui::Rect{bounds.left + options.columnX, bounds.top,
                             bounds.left + options.columnX + std::max(options.columnWidth, 0),
                             bounds.bottom};
        }
        *hit = shape.Contains(point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }

    ~FlashControl() override {
        std::lock_guard<std::mutex> lock(State().mutex);
        auto& live = State().live;
        // Removing the pointer under the mutex keeps FlashStandinFireFSCommand and
        // FlashStandinLiveCount from seeing a destroyed control.
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

private:
    ModuleReference reference_;
    EventSource events_;
    Options options_;
    ComPtr<IOleClientSite> site_;
    ui::Rect place_;
    bool active_ = false;
    bool embed_ = false;
    std::map<DispId, std::string> texts_;
};

// An interface with no members beyond IUnknown. It exists only so ComObject can answer
// QueryInterface for kHtmlDocument2Iid.
class HtmlDocument2 : public IUnknown {
public:
    static constexpr Iid kIid = kHtmlDocument2Iid;
    using Base = IUnknown;
};

// The HTML document: serves the one forwarded service (as itself).
class HtmlDocument : public ComObject<HtmlDocument2, IServiceProvider> {
public:
    HtmlDocument() : reference_(Module()) {}

    // The out pointer is cleared before any other check, so every failure path leaves it null.
    HResult QueryService(const Guid& service, const Iid& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (service != kForwardedService) {
            return E_NOINTERFACE;
        }
        // Asking for the service id as the interface returns the object's own identity, with a
        // reference added for the caller.
        if (iid == kForwardedService) {
            *object = Identity();
            AddRef();
            return S_OK;
        }
        // Any other interface of the forwarded service goes through the object's QueryInterface.
        return QueryInterface(iid, object);
    }

private:
    ModuleReference reference_;
};

// Controls get the same misc-status flags here that GetMiscStatus reports at run time. The
// document gets none.
ClassEntry Entry(const Clsid& clsid, const char* progId, bool control,
                 std::function<HResult(const Iid&, void**)> create) {
    ClassEntry entry;
    entry.clsid = clsid;
    entry.progId = progId;
    entry.description = std::string("Stand-in ") + progId;
    entry.control = control;
    entry.miscStatus = control ? OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE : 0;
    entry.create = std::move(create);
    return entry;
}

ServerModule& Module() {
    // Built on first use by any export or instance, and lives for the rest of the process.
    static ServerModule module({
        Entry(kFlashClsid, "ShockwaveFlash.ShockwaveFlash.10", true,
              [](const Iid& iid, void** object) -> HResult {
                  // Refusal is logged before anything is constructed, so a refused create never
                  // changes the live count.
                  if (CurrentOptions().failCreate) {
                      Log("create refused");
                      return E_FAIL;
                  }
                  return CreateAndQuery(new FlashControl(), iid, object);
              }),
        Entry(kHtmlDocumentClsid, "htmlfile", false,
              [](const Iid& iid, void** object) -> HResult {
                  // Unlike the control, a refused document leaves no log line.
                  if (CurrentOptions().failDocument) {
                      return E_FAIL;
                  }
                  return CreateAndQuery(new HtmlDocument(), iid, object);
              }),
    });
    return module;
}

template <typename F>
void Change(F change) {
    // Every setter changes the options under the state mutex, so a reader never sees a
    // half-written column pair.
    std::lock_guard<std::mutex> lock(State().mutex);
    change(State().options);
}

}  // namespace

VXT_COM_EXPORT HResult DllGetClassObject(const Clsid& clsid, const Iid& iid, void** object) {
    return Module().GetClassObject(clsid, iid, object);
}

VXT_COM_EXPORT HResult DllCanUnloadNow() {
    return Module().CanUnloadNow();
}

VXT_COM_EXPORT HResult DllRegisterServer() {
    return Module().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

VXT_COM_EXPORT HResult DllUnregisterServer() {
    return Module().UnregisterServer();
}

VXT_COM_EXPORT void FlashStandinSetVersion(int32_t version) {
    Change([&](Options& o) { o.version = version; });
}
VXT_COM_EXPORT void FlashStandinSetFailCreate(int32_t fail) {
    Change([&](Options& o) { o.failCreate = fail != 0; });
}
VXT_COM_EXPORT void FlashStandinSetWindowless(int32_t windowless) {
    Change([&](Options& o) { o.windowless = windowless != 0; });
}
VXT_COM_EXPORT void FlashStandinSetFailDocument(int32_t fail) {
    Change([&](Options& o) { o.failDocument = fail != 0; });
}
VXT_COM_EXPORT void FlashStandinSetColumn(int32_t x, int32_t width) {
    Change([&](Options& o) {
        o.columnX = x;
        o.columnWidth = width;
    });
}
VXT_COM_EXPORT int32_t FlashStandinFireFSCommand(const char* command, const char* argument) {
    // The reference is taken while the mutex is held, so the control cannot be destroyed before it
    // is used. The event is then fired after the mutex is released, because anything a listener
    // calls back into logs through Log and would block on a held mutex.
    FlashControl* newest = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().live.empty()) {
            newest = State().live.back();
            newest->AddRef();
        }
    }
    if (newest == nullptr) {
        return 0;
    }
    // Null strings are sent as empty strings.
    const HResult hr = newest->FireFSCommand(command != nullptr ? command : "",
                                             argument != nullptr ? argument : "");
    newest->Release();
    return Succeeded(hr) ? 1 : 0;
}
VXT_COM_EXPORT const char* FlashStandinLog() {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Only this call rewrites logCopy, so clearing or appending to the log leaves an earlier
    // pointer readable until the next FlashStandinLog.
    State().logCopy = State().log;
    return State().logCopy.c_str();
}
VXT_COM_EXPORT void FlashStandinClearLog() {
    std::lock_guard<std::mutex> lock(State().mutex);
    // logCopy is left alone, so a pointer returned earlier still shows the old text.
    State().log.clear();
}
VXT_COM_EXPORT int32_t FlashStandinLiveCount() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return static_cast<int32_t>(State().live.size());
}
