// The X11 backend's windows: creating, configuring, stacking, showing and
// presenting the X window of each visible top-level window.
#include "x11_backend.h"

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

#include "gdi/gdi_internal.h"
#include "x11_window_role.h"

namespace plat::ui {

// Opens the server connection before building anything. On failure it returns null and, when error
// is non-null, copies the connection's reason into it; a successful connection is moved into the
// new Backend.
std::unique_ptr<DisplayBackend> CreateX11DisplayBackend(const X11DisplayOptions& options,
                                                        std::string* error) {
    std::string reason;
    auto connection = x11::Connection::Open(options.display, options.useSharedMemory, &reason);
    if (!connection) {
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    return std::make_unique<x11::Backend>(std::move(connection));
}

}  // namespace plat::ui

namespace plat::ui::x11 {

namespace {

// Every mirrored window selects these: exposure, structure changes (configure, map, unmap), keys,
// buttons, motion, pointer crossing, focus and property changes. The event thread only ever sees
// the kinds listed here.
constexpr uint32_t kWindowEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
    XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
    XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;

// ICCCM WM_STATE values.
constexpr uint32_t kIconicState = 3;

// Always replaces the whole property. Format is the bits per item (8 or 32), and count is in items
// of that format, not in bytes.
void SetProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                 uint8_t format, uint32_t count, const void* data) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
}

// Gives the executable's base name, used as the instance half of WM_CLASS. readlink does not
// terminate the string and returns -1 on failure, so the length is taken from n; a failure gives
// an empty name. For example, "/usr/bin/app" becomes "app".
std::string ProgramName() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name(path, n > 0 ? static_cast<size_t>(n) : 0);
    // With no slash in the path, the whole name is returned unchanged.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Reads the primary area and whether a window manager and a compositor run, once, here. It then
// subscribes to root, RandR and XFixes notifications and creates the wake window. After loading
// the keyboard map and flushing, it starts the event thread last, so every member that thread
// reads is already set.
Backend::Backend(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {
    xcb_connection_t* c = connection_->get();
    area_ = connection_->PrimaryArea();
    windowManager_ = connection_->WindowManagerRuns();
    compositor_ = connection_->CompositorRuns();
    // The root tells of window-manager changes, the screen of size changes,
    // the compositor selection of a compositor coming or going.
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, connection_->root(), XCB_CW_EVENT_MASK, &rootEvents);
    if (connection_->hasRandr()) {
        xcb_randr_select_input(c, connection_->root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
    if (connection_->hasXfixes()) {
        xcb_xfixes_select_selection_input(
            c, connection_->root(), connection_->atoms().netWmCmS,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    // An unmapped window of our own, the address of the message that ends
    // the event thread.
    wakeWindow_ = xcb_generate_id(c);
    // A 1x1 InputOnly window at -1,-1 that is never mapped; only its id is used.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, wakeWindow_, connection_->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    ReloadKeyboard();
    xcb_flush(c);
    // The thread captures this, so the destructor must stop or detach it before the members go
    // away.
    thread_ = std::thread([this] { EventLoop(); });
}

// alive_ is cleared first, before the event thread is woken, so the thread sees it. A thread
// cannot join itself, so when the event thread drops the last owner, it is detached instead. After
// that, the presenters are released under each window's present lock, and every window is marked
// dead, so a Present still holding a shared pointer returns without touching the server.
Backend::~Backend() {
    *alive_ = false;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Dropped by a window-system call of the event thread itself: the
        // thread leaves once that call returns, touching nothing of ours.
        thread_.detach();
    } else if (thread_.joinable()) {
        Wake();
        thread_.join();
    }
    // Lock order is mutex_ first, then a window's present lock, the same order DestroyLocked is
    // used in.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [hwnd, w] : windows_) {
        std::lock_guard<std::mutex> present(w->present);
        w->presenter.reset();
        w->dead = true;
    }
    windows_.clear();
    byId_.clear();
}

// The size of the primary output area, read under mutex_ like the other mirror state.
Size Backend::ScreenSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Size{area_.Width(), area_.Height()};
}

// Takes no lock; its callers in this file (Sync, CreateLocked) already hold mutex_.
Point Backend::Origin() const {
    return Point{area_.left, area_.top};
}

// Returns a shared pointer, so the caller may keep using the window after the lock is released; it
// is null when hwnd is not mirrored.
Backend::XWindowPtr Backend::Find(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second;
}

// Lookup by X window id, the key that events carry; null for windows that are not ours.
Backend::XWindowPtr Backend::FindId(xcb_window_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// Ignored once the connection is lost_. A Destroyed change is looked up by the hwnd itself,
// because only top-level windows are in windows_. Other changes go through the hwnd's top-level
// window: Image and Shown also present its pixels, and Shown and Restacked also redo the stacking.
void Backend::WindowChanged(Hwnd hwnd, WindowChange change) {
    if (lost_) {
        return;
    }
    if (change == WindowChange::Destroyed) {
        if (XWindowPtr w = Find(hwnd)) {
            // Find released mutex_ before returning, so it is taken again here for DestroyLocked,
            // which expects it held.
            std::lock_guard<std::mutex> lock(mutex_);
            DestroyLocked(w);
            xcb_flush(connection_->get());
        }
        SyncHotKeys();  // its hot keys went with it
        return;
    }
    // An empty result means there is no top-level window to mirror.
    const Hwnd top = TopLevelOf(hwnd);
    if (!top) {
        return;
    }
    Sync(top, change == WindowChange::Image || change == WindowChange::Shown);
    if (change == WindowChange::Shown || change == WindowChange::Restacked) {
        Restack();
    }
}

// The window-system state is read into one copy before mutex_ is taken, as the header's lock rule
// requires. With no state, the mirror is destroyed. Otherwise the X window is recreated if its
// visual or override-redirect must change, created if it is due on screen, then given properties,
// geometry and map state. Presenting happens after mutex_ is released.
void Backend::Sync(Hwnd top, bool present) {
    const std::optional<TopLevelState> state = ReadTopLevel(top);
    XWindowPtr toPresent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = windows_.find(top);
        XWindowPtr w = it == windows_.end() ? nullptr : it->second;
        if (!state) {
            if (w) {
                DestroyLocked(w);
            }
            xcb_flush(connection_->get());
            return;
        }
        // A hidden, minimised or empty window is never created. One that already exists is kept
        // and unmapped rather than destroyed.
        const bool onScreen = state->visible && !state->minimized && !state->rect.IsEmpty();
        // Without a compositor nothing blends an ARGB window (the server
        // copies its colours as they are): a plain window shaped by the alpha
        // shows the same and spares the server a composition per update.
        const bool argb = state->layered && compositor_ && connection_->argbVisual() != 0;
        // The owner counts as shown only if it is mirrored and mapped; RoleOf uses this to pick
        // the role.
        auto ownerIt = windows_.find(state->owner);
        const bool ownerShown = ownerIt != windows_.end() && ownerIt->second->mapped;
        const WindowRole role =
            RoleOf(state->style, state->exStyle, bool(state->owner), ownerShown);
        if (w && (w->argb != argb || w->overrideRedirect != role.overrideRedirect)) {
            // A visual or the manager's say cannot change on a live X window.
            DestroyLocked(w);
            w = nullptr;
        }
        // A window that has never been on screen has no X window until it is shown, so the code
        // returns at the next check.
        if (!w && onScreen) {
            w = CreateLocked(*state, argb);
        }
        if (!w) {
            return;
        }
        xcb_connection_t* c = connection_->get();
        SetPropertiesLocked(*w, *state);
        // Geometry is sent only when the rect is non-empty and has changed; Origin shifts it into
        // root coordinates. For example, a left of 10 with an origin x of 1920 gives an X position
        // of 1930.
        if (!state->rect.IsEmpty() && state->rect != w->rect) {
            SetSizeHintsLocked(*w, *state);
            const Point o = Origin();
            const uint32_t values[] = {static_cast<uint32_t>(state->rect.left + o.x),
                                       static_cast<uint32_t>(state->rect.top + o.y),
                                       static_cast<uint32_t>(state->rect.Width()),
                                       static_cast<uint32_t>(state->rect.Height())};
            // The request's sequence number is kept in 16 bits, the width X event headers carry,
            // and configurePending is set. rect is updated right away, so repeating the same rect
            // sends nothing.
            w->configureSequence = static_cast<uint16_t>(
                xcb_configure_window(c, w->id,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                     values)
                    .sequence);
            w->configurePending = true;
            w->rect = state->rect;
        }
        // Three cases follow: show (which also leaves the iconic state), hide, and minimise.
        if (onScreen && (!w->mapped || w->iconic)) {
            xcb_map_window(c, w->id);
            w->mapped = true;
            w->iconic = false;
            w->zStamp = 0;  // mapped on top: the next restack puts it in its place
        } else if (!state->visible && w->mapped) {
            xcb_unmap_window(c, w->id);
            if (w->managed() && windowManager_) {
                // Withdrawn, also from the icon state (ICCCM 4.1.4).
                xcb_unmap_notify_event_t e{};
                e.response_type = XCB_UNMAP_NOTIFY;
                e.event = connection_->root();
                e.window = w->id;
                xcb_send_event(
                    c, 0, connection_->root(),
                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                    reinterpret_cast<const char*>(&e));
            }
            w->mapped = false;
            w->iconic = false;
        } else if (state->visible && state->minimized && w->mapped && !w->iconic) {
            if (w->managed() && windowManager_) {
                SendRootMessage(w->id, connection_->atoms().wmChangeState,
                                {kIconicState, 0, 0, 0, 0});
                w->iconic = true;
            } else {
                xcb_unmap_window(c, w->id);
                w->mapped = false;
            }
        }
        // Only Image and Shown changes of on-screen windows are presented. The shared pointer
        // keeps the XWindow alive past the lock, and Present checks dead in case it was destroyed
        // meanwhile.
        if (present && onScreen) {
            toPresent = w;
        }
        xcb_flush(c);
    }
    if (toPresent) {
        Present(toPresent);
    }
}

// Called with mutex_ held. It fills the XWindow, creates the X window, and sets every identifying
// and hint property before any map, so the manager reads them on the first map. Then it creates a
// Presenter and registers the window in windows_, byId_ and threads_.
Backend::XWindowPtr Backend::CreateLocked(const TopLevelState& state, bool argb) {
    xcb_connection_t* c = connection_->get();
    xcb_screen_t* screen = connection_->screen();
    auto w = std::make_shared<XWindow>();
    w->hwnd = state.hwnd;
    w->threadId = state.threadId;
    w->argb = argb;
    auto ownerIt = windows_.find(state.owner);
    const bool ownerShown = ownerIt != windows_.end() && ownerIt->second->mapped;
    const WindowRole role = RoleOf(state.style, state.exStyle, bool(state.owner), ownerShown);
    w->overrideRedirect = role.overrideRedirect;
    w->acceptsFocus = role.acceptsFocus;
    w->id = xcb_generate_id(c);
    w->rect = state.rect;
    w->zStamp = state.zStamp;
    const Point o = Origin();
    // Value order follows the mask bits.
    const uint32_t values[] = {0,  // back pixel: black, or transparent on the ARGB visual
                               0,  // border pixel (the ARGB visual needs one)
                               role.overrideRedirect ? 1u : 0u, kWindowEvents,
                               argb ? connection_->argbColormap() : screen->default_colormap};
    // ARGB windows use depth 32 with the ARGB visual and colormap; the rest use the root's depth
    // and visual. A zero width or height is raised to 1, because X refuses empty windows.
    // Coordinates are cast to the 16-bit widths of the X protocol.
    xcb_create_window(
        c, argb ? 32 : screen->root_depth, w->id, connection_->root(),
        static_cast<int16_t>(state.rect.left + o.x), static_cast<int16_t>(state.rect.top + o.y),
        static_cast<uint16_t>(std::max(1, state.rect.Width())),
        static_cast<uint16_t>(std::max(1, state.rect.Height())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        argb ? connection_->argbVisual() : screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
            XCB_CW_COLORMAP,
        values);
    const Atoms& a = connection_->atoms();
    const std::string program = ProgramName();
    // WM_CLASS holds two NUL-terminated strings, instance then class, such as "app\0MainWindow\0".
    // Appending '\0' to std::string keeps the embedded NULs, and size() counts both.
    std::string wmClass = program + '\0' + state.className + '\0';
    SetProperty(c, w->id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                static_cast<uint32_t>(wmClass.size()), wmClass.data());
    const uint32_t pid = static_cast<uint32_t>(getpid());
    SetProperty(c, w->id, a.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The zeroed buffer and size minus one leave a terminator for strlen even if the name is
    // truncated. If gethostname fails, WM_CLIENT_MACHINE is not set.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        SetProperty(c, w->id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                    static_cast<uint32_t>(std::strlen(host)), host);
    }
    // Lists only WM_DELETE_WINDOW, so the manager's close button arrives as a client message.
    SetProperty(c, w->id, a.wmProtocols, XCB_ATOM_ATOM, 32, 1, &a.wmDeleteWindow);
    // Files may be dragged onto it (XDND version 5); each position is
    // answered by whether the window there accepts files.
    const uint32_t xdndVersion = kXdndVersion;
    SetProperty(c, w->id, a.xdndAware, XCB_ATOM_ATOM, 32, 1, &xdndVersion);
    // WM_HINTS: input and initial state.
    const uint32_t hints[9] = {1 | 2, role.acceptsFocus ? 1u : 0u, 1, 0, 0, 0, 0, 0, 0};
    // Flags 1|2 mark the input and initial-state fields. Input is whether the role accepts focus,
    // and initial state 1 is NormalState.
    SetProperty(c, w->id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // Dialog and utility roles get their EWMH types; every other role is typed normal.
    const xcb_atom_t type = role.type == WindowType::Dialog    ? a.netWmWindowTypeDialog
                            : role.type == WindowType::Utility ? a.netWmWindowTypeUtility
                                                               : a.netWmWindowTypeNormal;
    SetProperty(c, w->id, a.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
    if (!role.decorated) {
        // _MOTIF_WM_HINTS: decorations given, none.
        const uint32_t motif[5] = {2, 0, 0, 0, 0};
        // Flag 2 says the decorations field is valid, and that field is 0.
        SetProperty(c, w->id, a.motifWmHints, a.motifWmHints, 32, 5, motif);
    }
    // Written even when empty, with a count of 0, so the property always exists before the map.
    std::vector<xcb_atom_t> netState;
    if (role.skipTaskbar) {
        netState.push_back(a.netWmStateSkipTaskbar);
    }
    if (state.topmost) {
        netState.push_back(a.netWmStateAbove);
    }
    SetProperty(c, w->id, a.netWmState, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(netState.size()),
                netState.data());
    // Cached so SetPropertiesLocked later sends only a change of topmost.
    w->topmost = state.topmost;
    SetSizeHintsLocked(*w, state);
    // Created with the same depth as the X window it draws into.
    w->presenter = std::make_unique<Presenter>(*connection_, w->id, argb ? 32 : screen->root_depth);
    windows_[state.hwnd] = w;
    byId_[w->id] = w;
    threads_.insert(state.threadId);
    return w;
}

// Called with mutex_ held. It compares title, topmost, opacity and the transient owner with the
// copies cached in XWindow and sends only what differs. titleSet makes the first title go out even
// when it is empty.
void Backend::SetPropertiesLocked(XWindow& w, const TopLevelState& state) {
    xcb_connection_t* c = connection_->get();
    const Atoms& a = connection_->atoms();
    if (!w.titleSet || w.title != state.title) {
        w.title = state.title;
        w.titleSet = true;
        SetProperty(c, w.id, a.netWmName, a.utf8String, 8, static_cast<uint32_t>(w.title.size()),
                    w.title.data());
        // The old property is Latin-1; readers of it get the UTF-8 bytes.
        SetProperty(c, w.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                    static_cast<uint32_t>(w.title.size()), w.title.data());
    }
    if (w.topmost != state.topmost) {
        SetNetStateLocked(w, a.netWmStateAbove, state.topmost);
        w.topmost = state.topmost;
    }
    // Non-layered or fully opaque windows delete _NET_WM_WINDOW_OPACITY. Other values are spread
    // to 32 bits by repeating the byte: 0x80 * 0x01010101 = 0x80808080. The cache starts at 255,
    // so opaque windows never touch the property.
    const uint8_t opacity = state.layered ? state.constantAlpha : 255;
    if (w.opacity != opacity) {
        if (opacity == 255) {
            xcb_delete_property(c, w.id, a.netWmWindowOpacity);
        } else {
            const uint32_t value = opacity * 0x01010101u;
            SetProperty(c, w.id, a.netWmWindowOpacity, XCB_ATOM_CARDINAL, 32, 1, &value);
        }
        w.opacity = opacity;
    }
    // WM_TRANSIENT_FOR can name only an owner that is itself mirrored. An owner created later is
    // picked up at the window's next Sync.
    auto owner = windows_.find(state.owner);
    const Hwnd transient = owner != windows_.end() ? state.owner : kNoWindow;
    if (transient != w.transientFor) {
        if (transient) {
            SetProperty(c, w.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &owner->second->id);
        } else {
            xcb_delete_property(c, w.id, XCB_ATOM_WM_TRANSIENT_FOR);
        }
        w.transientFor = transient;
    }
}

// RoleOf is asked with ownerShown false, and only fixedSize is used here. Flags 1|2|4|8 set
// program and user position and size; fields 5-6 are the minimum size and 7-8 the maximum. For a
// fixed 300x200 window, both are 300x200, so the manager cannot resize it.
void Backend::SetSizeHintsLocked(XWindow& w, const TopLevelState& state) {
    // Position and size as the program chose them; pop-ups keep their size.
    const WindowRole role = RoleOf(state.style, state.exStyle, bool(state.owner), false);
    const uint32_t width = static_cast<uint32_t>(std::max(1, state.rect.Width()));
    const uint32_t height = static_cast<uint32_t>(std::max(1, state.rect.Height()));
    uint32_t normal[18] = {1 | 2 | 4 | 8};  // US and P position and size
    if (role.fixedSize) {
        normal[0] |= 16 | 32;  // minimum and maximum size
        normal[5] = normal[7] = width;
        normal[6] = normal[8] = height;
    }
    SetProperty(connection_->get(), w.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                normal);
}

// A mapped window under a manager must ask it: action 1 adds and 0 removes, and source 1 marks a
// normal application. Otherwise the property is edited directly: up to 32 atoms are read, the atom
// is erased and appended again only when on, so it never appears twice.
void Backend::SetNetStateLocked(XWindow& w, xcb_atom_t state, bool on) {
    const Atoms& a = connection_->atoms();
    if (w.mapped && windowManager_) {
        // _NET_WM_STATE: add or remove, from a normal application.
        SendRootMessage(w.id, a.netWmState, {on ? 1u : 0u, state, 0, 1, 0});
        return;
    }
    // Unmanaged, or before the map: the property itself.
    xcb_connection_t* c = connection_->get();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w.id, a.netWmState, XCB_ATOM_ATOM, 0, 32), nullptr);
    std::vector<xcb_atom_t> states;
    if (reply != nullptr) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the number of atoms.
        states.assign(values, values + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    std::erase(states, state);
    if (on) {
        states.push_back(state);
    }
    SetProperty(c, w.id, a.netWmState, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()),
                states.data());
}

// A format-32 client message with five data longs, sent without propagation. window names the
// window the message is about, not where it is delivered.
void Backend::SendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                                const std::array<uint32_t, 5>& data, uint32_t eventMask) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = type;
    for (size_t i = 0; i < data.size(); ++i) {
        e.data.data32[i] = data[i];
    }
    xcb_send_event(connection_->get(), 0, destination, eventMask,
                   reinterpret_cast<const char*>(&e));
}

// Root messages use the substructure redirect and notify masks, which is how EWMH and ICCCM
// requests reach a window manager listening on the root.
void Backend::SendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data) {
    SendClientMessage(connection_->root(), window, type, data,
                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

// Called with mutex_ held. The presenter is dropped under the window's present lock, so a
// concurrent Present either finishes first or sees dead. Focus bookkeeping for the window is
// cleared. Erasing both map entries frees the XWindow unless a caller still holds a pointer.
void Backend::DestroyLocked(const XWindowPtr& w) {
    {
        std::lock_guard<std::mutex> present(w->present);
        w->presenter.reset();
        w->dead = true;
    }
    xcb_destroy_window(connection_->get(), w->id);
    if (focus_ == w->id) {
        focus_ = 0;
    }
    if (pendingFocus_ == w->hwnd) {
        pendingFocus_ = kNoWindow;
    }
    byId_.erase(w->id);
    windows_.erase(w->hwnd);
}

// The local order is read before mutex_ is taken. Walking it backwards, each window whose stamp
// changed is raised if its stamp grew or lowered if it shrank. Every raise goes above all windows,
// so the last one raised ends on top. For example, stored 5 and new 9 raises; 5 and 3 lowers. A
// freshly mapped window has a stamp of 0, so any positive stamp raises it.
void Backend::Restack() {
    const std::vector<Stacking> order = LocalStacking();
    std::lock_guard<std::mutex> lock(mutex_);
    xcb_connection_t* c = connection_->get();
    // Raised windows took the newest stamps of the user's z-order: they go
    // above everything, the highest last; lowered ones go to the bottom.
    bool raised = false;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto found = windows_.find(it->hwnd);
        if (found == windows_.end()) {
            continue;
        }
        XWindow& w = *found->second;
        if (it->zStamp == w.zStamp) {
            continue;
        }
        const uint32_t mode = it->zStamp > w.zStamp ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
        raised = raised || mode == XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w.id, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
        w.zStamp = it->zStamp;
    }
    // Without a window manager nobody keeps the top-most band on top.
    if (raised && !windowManager_) {
        // Topmost windows are raised again in the same order, after the others, only when
        // something was raised.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto found = windows_.find(it->hwnd);
            if (it->topmost && found != windows_.end()) {
                const uint32_t mode = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, found->second->id, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
            }
        }
    }
    xcb_flush(c);
}

// The image is read before any lock is taken. compositor_ and the size are copied under mutex_,
// then the present lock is held while checking dead. The bitmap's own mutex is held while its
// cairo data is read; cairo_surface_flush must come before direct access to that data. The width
// and height are the smaller of the bitmap's and the window's, so a larger bitmap is cropped.
void Backend::Present(const XWindowPtr& w) {
    const std::optional<WindowImage> image = ReadImage(w->hwnd);
    if (!image) {
        return;
    }
    bool compositor = false;
    Size size;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        compositor = compositor_;
        size = Size{w->rect.Width(), w->rect.Height()};
    }
    std::lock_guard<std::mutex> present(w->present);
    if (w->dead || !w->presenter) {
        return;
    }
    const Bitmap& bitmap = *image->image;
    std::lock_guard<std::mutex> pixels(detail::MutexOf(bitmap));
    cairo_surface_t* surface = detail::SurfaceOf(bitmap);
    cairo_surface_flush(surface);
    Pixels p;
    p.data = cairo_image_surface_get_data(surface);
    p.stride = cairo_image_surface_get_stride(surface);
    p.width = std::min(bitmap.Width(), size.cx);
    p.height = std::min(bitmap.Height(), size.cy);
    std::optional<uint32_t> key;
    if (image->colorKey) {
        // The colour key compares only RGB; the mask drops the alpha byte.
        key = ColorFromRef(*image->colorKey).argb & 0xFFFFFFu;
    }
    // Where nothing blends the alpha, transparent pixels are cut away; the
    // mouse goes through them either way, as through a layered window.
    const bool alpha = image->layered || key.has_value();
    // The third argument is true only when there is alpha or a key and no compositor; the fourth
    // is true whenever there is alpha or a key.
    w->presenter->Present(p, key ? &*key : nullptr, alpha && !compositor, alpha);
}

// Returns null when the connection is lost. It reads the primary area from the root as a ZPixmap
// of all planes and assumes 4 bytes per pixel: a reply shorter than width*height*4 yields null.
// When lsbFirst() is false, each pixel's bytes are reversed. The alpha byte is forced opaque, and
// rows are packed at width*4.
BitmapPtr Backend::CaptureScreen() {
    if (lost_) {
        return nullptr;
    }
    Rect area;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        area = area_;
    }
    xcb_connection_t* c = connection_->get();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->root(),
                      static_cast<int16_t>(area.left), static_cast<int16_t>(area.top),
                      static_cast<uint16_t>(area.Width()), static_cast<uint16_t>(area.Height()),
                      ~0u),
        nullptr);
    if (reply == nullptr) {
        return nullptr;
    }
    BitmapPtr out;
    // For example, 1920x1080 is 2,073,600 pixels, so the reply needs at least 8,294,400 bytes.
    const size_t count = static_cast<size_t>(area.Width()) * area.Height();
    if (static_cast<size_t>(xcb_get_image_data_length(reply)) >= count * 4) {
        std::vector<uint32_t> pixels(count);
        std::memcpy(pixels.data(), xcb_get_image_data(reply), count * 4);
        for (uint32_t& v : pixels) {
            v = (connection_->lsbFirst() ? v : __builtin_bswap32(v)) | 0xFF000000u;
        }
        out = Bitmap::Create(area.Width(), area.Height());
        if (out) {
            out->WritePixels(pixels.data(), static_cast<size_t>(area.Width()) * 4);
        }
    }
    std::free(reply);
    return out;
}

// Returns an empty place when the connection is lost. Otherwise it acts only if the top-level
// window is mirrored, accepts focus, and does not already hold the server's focus. A window not
// yet viewable is left in pendingFocus_, and the current focus is returned. Otherwise the focus is
// asked for, and that place is returned.
KeyboardPlace Backend::ForegroundChanged(Hwnd hwnd) {
    if (lost_) {
        return {};
    }
    const Hwnd top = TopLevelOf(hwnd);
    // Asked of the server, not of the last focus event: a focus-out not yet
    // read would make a window that lost the keyboard look as if it had it,
    // and the foreground would stay without the keyboard.
    const xcb_window_t now = ServerFocus();
    KeyboardPlace asked;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = windows_.find(top);
        if (it != windows_.end() && it->second->acceptsFocus && it->second->id != now) {
            XWindow& w = *it->second;
            if (!w.viewable) {
                pendingFocus_ = w.hwnd;  // focused once the server shows it
            } else {
                SetFocusLocked(w);
                asked = KeyboardPlace{w.id, w.hwnd};
            }
        }
    }
    // A zero id means nothing was asked, either because it was deferred or because it did not
    // apply.
    if (!asked.id) {
        return PlaceOf(now);
    }
    // Done on the server before the change of the front ends: the next one,
    // of any process, comes after it there too. What a window manager does
    // with the request comes later, and shows as focus given from outside
    // when it is not what was asked.
    ServerFocus();
    return asked;
}

KeyboardPlace Backend::KeyboardFocus() {
    return lost_ ? KeyboardPlace{} : PlaceOf(ServerFocus());
}

// hwnd is kNoWindow when the focus is not one of our windows: another program's window, the root,
// or none.
KeyboardPlace Backend::PlaceOf(xcb_window_t focus) {
    const XWindowPtr w = FindId(focus);
    return KeyboardPlace{focus, w ? w->hwnd : kNoWindow};
}

// A null reply gives XCB_NONE; std::free of null does nothing.
xcb_window_t Backend::ServerFocus() {
    xcb_connection_t* c = connection_->get();
    xcb_get_input_focus_reply_t* now =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = now != nullptr ? now->focus : XCB_NONE;
    std::free(now);
    return focus;
}

// pendingFocus_ is cleared first, since this request replaces it. A managed window under a manager
// asks through _NET_ACTIVE_WINDOW, passing the current focus_ as the requester's active window.
// Otherwise focus is set directly, reverting to the parent, and the window is raised. Either way
// focus_ records the request before the server confirms it.
void Backend::SetFocusLocked(XWindow& w) {
    xcb_connection_t* c = connection_->get();
    pendingFocus_ = kNoWindow;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    if (windowManager_ && w.managed()) {
        // _NET_ACTIVE_WINDOW from a normal application; the manager decides.
        SendRootMessage(w.id, connection_->atoms().netActiveWindow,
                        {1, XCB_CURRENT_TIME, focus_, 0, 0});
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w.id, XCB_CURRENT_TIME);
        xcb_configure_window(c, w.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    focus_ = w.id;
}

// capture_ is recorded even when no grab is made. The pointer is grabbed on the top-level X window
// only when that window is mirrored and viewable; a null hwnd, or any other case, releases the
// grab. Passing 0 for owner_events reports every event relative to the grabbing window.
void Backend::CaptureChanged(Hwnd hwnd) {
    if (lost_) {
        return;
    }
    xcb_connection_t* c = connection_->get();
    const Hwnd top = hwnd ? TopLevelOf(hwnd) : kNoWindow;
    std::lock_guard<std::mutex> lock(mutex_);
    capture_ = hwnd;
    auto it = top ? windows_.find(top) : windows_.end();
    if (it != windows_.end() && it->second->viewable) {
        // Every mouse event goes to the capturing window, wherever it happens.
        xcb_grab_pointer(c, 0, it->second->id,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                             XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME);
    } else {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

}  // namespace plat::ui::x11
