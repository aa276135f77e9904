// Opening the X connection and asking the server what it offers.
#include "x11_connection.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xkbcommon/xkbcommon-x11.h>
#include "x11_xkb.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::ui::x11 {

namespace {

// Owns one malloc'd xcb reply and frees it when the scope ends; a failed request leaves p null,
// which std::free accepts, and the bool test tells whether the reply arrived.
template <typename T>
struct Freed {
    T* p;
    explicit Freed(T* value) : p(value) {}
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Counts `number` down once per screen and returns the screen where it reaches zero. For example,
// number 1 on a two-screen display skips the first screen and returns the second; a number past
// the last screen, or a negative one, yields nullptr.
xcb_screen_t* ScreenNumber(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem > 0; --number, xcb_screen_next(&it)) {
        if (number == 0) {
            return it.data;
        }
    }
    return nullptr;
}

// Returns the first TrueColor visual of depth 32 whose masks put red at bits 16-23, green at 8-15
// and blue at 0-7, or 0 when the screen has none. Callers treat 0 as "no ARGB visual".
xcb_visualid_t FindArgbVisual(xcb_screen_t* screen) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
         xcb_depth_next(&d)) {
        if (d.data->depth != 32) {
            continue;
        }
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF) {
                return v.data->visual_id;
            }
        }
    }
    return 0;
}

// The default visual must hold cairo's pixels as they are (bits 16-23 red).
bool RootVisualFits(xcb_screen_t* screen) {
    // Searches every depth for the root visual's entry and accepts only depth 24 with the same
    // channel masks as the ARGB visual; a root visual absent from the list counts as unfit.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                return d.data->depth == 24 && v.data->red_mask == 0xFF0000 &&
                       v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

// xcb_get_extension_data waits for the QueryExtension answer, which is already cached after a
// prefetch. The first event number is written only when the extension is present, so the caller's
// field keeps its default otherwise.
bool HasExtension(xcb_connection_t* c, xcb_extension_t* extension, uint8_t* firstEvent) {
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(c, extension);
    if (reply == nullptr || reply->present == 0) {
        return false;
    }
    if (firstEvent != nullptr) {
        *firstEvent = reply->first_event;
    }
    return true;
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& display, bool useSharedMemory,
                                             std::string* error) {
    // The constructor is private, so make_unique cannot reach it. Every failure path returns while
    // `c` still owns the handle, and the destructor then disconnects it.
    std::unique_ptr<Connection> c(new Connection);
    int screenNumber = 0;
    // A null name makes xcb read $DISPLAY, and screenNumber receives the screen that the display
    // string names.
    c->connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(c->connection_) != 0) {
        *error =
            "cannot connect to X display \"" +
            (display.empty() ? std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                             : display) +
            "\"";
        return nullptr;
    }
    // xcb_connect returns an object even when it fails, which is why the error check above comes
    // before any use of the setup data.
    c->screen_ = ScreenNumber(c->connection_, screenNumber);
    if (c->screen_ == nullptr) {
        *error = "the X display has no screen " + std::to_string(screenNumber);
        return nullptr;
    }
    c->screenNumber_ = screenNumber;
    // Init reads screen_ and screenNumber_, so both must be set before it runs.
    if (!c->Init(useSharedMemory, error)) {
        return nullptr;
    }
    return c;
}

Connection::~Connection() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

bool Connection::Init(bool useSharedMemory, std::string* error) {
    xcb_connection_t* c = connection_;
    // Pixels go to the server untranslated, so a root visual with any other layout would show
    // wrong colours.
    if (!RootVisualFits(screen_)) {
        *error = "the X screen's default visual is not 24-bit true colour";
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    lsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // The server states this length in 4-byte units; 65535 units, for example, gives 262140 bytes.
    maxRequestBytes_ = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4;

    // For screen 0 this gives "_NET_WM_CM_S0". The string must outlive `names`, because the table
    // keeps its c_str().
    const std::string compositorSelection = "_NET_WM_CM_S" + std::to_string(screenNumber_);
    const std::pair<xcb_atom_t*, const char*> names[] = {
        {&atoms_.wmProtocols, "WM_PROTOCOLS"},
        {&atoms_.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&atoms_.wmState, "WM_STATE"},
        {&atoms_.wmChangeState, "WM_CHANGE_STATE"},
        {&atoms_.utf8String, "UTF8_STRING"},
        {&atoms_.netWmName, "_NET_WM_NAME"},
        {&atoms_.netWmPid, "_NET_WM_PID"},
        {&atoms_.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&atoms_.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&atoms_.netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&atoms_.netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {&atoms_.netWmState, "_NET_WM_STATE"},
        {&atoms_.netWmStateAbove, "_NET_WM_STATE_ABOVE"},
        {&atoms_.netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&atoms_.netActiveWindow, "_NET_ACTIVE_WINDOW"},
        {&atoms_.netWmWindowOpacity, "_NET_WM_WINDOW_OPACITY"},
        {&atoms_.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&atoms_.netWmCmS, compositorSelection.c_str()},
        {&atoms_.motifWmHints, "_MOTIF_WM_HINTS"},
        {&atoms_.wake, "_VXT_WAKE"},
        {&atoms_.xdndAware, "XdndAware"},
        {&atoms_.xdndEnter, "XdndEnter"},
        {&atoms_.xdndPosition, "XdndPosition"},
        {&atoms_.xdndStatus, "XdndStatus"},
        {&atoms_.xdndLeave, "XdndLeave"},
        {&atoms_.xdndDrop, "XdndDrop"},
        {&atoms_.xdndFinished, "XdndFinished"},
        {&atoms_.xdndSelection, "XdndSelection"},
        {&atoms_.xdndTypeList, "XdndTypeList"},
        {&atoms_.xdndActionCopy, "XdndActionCopy"},
        {&atoms_.uriList, "text/uri-list"},
        {&atoms_.dropData, "_VXT_DROP_DATA"},
    };
    // Every intern request goes out before any reply is read, so the 32 atoms cost one round trip.
    // The cookie order matches `names`, which lets index i map each reply back to its atom.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, name] : names) {
        // Passing only_if_exists = 0 makes the server create any atom it does not know yet.
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name));
    }
    for (size_t i = 0; i < cookies.size(); ++i) {
        // A null reply, from an error or a lost connection, ends Init; atoms read before it keep
        // their values.
        Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (!reply) {
            *error = "the X server did not answer";
            return false;
        }
        *names[i].first = reply->atom;
    }

    argbVisual_ = FindArgbVisual(screen_);
    if (argbVisual_ != 0) {
        // X requires its own colour map for a window whose visual differs from its parent's, so
        // windows created with the ARGB visual use this one.
        argbColormap_ = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, argbColormap_, root(), argbVisual_);
    }

    // These four prefetches send their QueryExtension requests together, so the HasExtension calls
    // below wait for one round trip rather than four.
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_shape_id);
    xcb_prefetch_extension_data(c, &xcb_xfixes_id);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    // When shared memory is not wanted the server is never asked, and shm_ stays false.
    if (useSharedMemory && HasExtension(c, &xcb_shm_id, nullptr)) {
        Freed<xcb_shm_query_version_reply_t> v(
            xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        // Segments are passed as file descriptors (version 1.2).
        shm_ = v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
    }
    shape_ = HasExtension(c, &xcb_shape_id, nullptr);
    // The event base is stored even when the version check below fails, but hasXfixes() then
    // reports false and the event loop ignores it.
    if (HasExtension(c, &xcb_xfixes_id, &xfixesEvent_)) {
        Freed<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        xfixes_ = v && v->major_version >= 4;
    }
    if (HasExtension(c, &xcb_randr_id, &randrEvent_)) {
        Freed<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
        // For example, a server answering 1.5 or 2.0 passes, while 1.2 fails.
        randr_ = v && (v->major_version > 1 || v->minor_version >= 3);
    }
    // A nonzero result means the XKB extension was set up at a version the xkbcommon library can
    // use.
    xkb_ = xkb_x11_setup_xkb_extension(
               c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
               XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) != 0;
    if (xkb_) {
        // Called only to fill xkbEvent_, the number the event loop compares against to recognise
        // XKB events.
        HasExtension(c, &xcb_xkb_id, &xkbEvent_);
        // Layout changes reach us as XKB events; held keys repeat as presses
        // alone, as on the original.
        constexpr uint16_t kKeyboardEvents =
            XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, kKeyboardEvents, 0, kKeyboardEvents, 0xFF,
                              0xFF, nullptr);
        // The reply is waited for and discarded, so the flag is in force on the server before Init
        // returns.
        std::free(xcb_xkb_per_client_flags_reply(
            c,
            xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }
    return true;
}

// Each step follows the one before: primary output, then its CRTC, then the CRTC's geometry. Any
// step that fails or finds nothing falls back to the whole root. For example, a 2560x1440 CRTC at
// (1920, 0) gives Rect{1920, 0, 4480, 1440}.
Rect Connection::PrimaryArea() {
    const Rect whole{0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
    if (!randr_) {
        return whole;
    }
    xcb_connection_t* c = connection_;
    Freed<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root()), nullptr));
    if (!primary || primary->output == XCB_NONE) {
        return whole;
    }
    Freed<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, primary->output, XCB_CURRENT_TIME), nullptr));
    if (!output || output->crtc == XCB_NONE) {
        return whole;
    }
    Freed<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr));
    // A CRTC of zero width or height gives no usable area.
    if (!crtc || crtc->width == 0 || crtc->height == 0) {
        return whole;
    }
    return Rect{crtc->x, crtc->y, crtc->x + crtc->width, crtc->y + crtc->height};
}

// The root property must hold exactly one 32-bit window id. That window counts as live only if the
// server answers the attribute request for it; a window that no longer exists gets no reply, so
// the result is false.
bool Connection::WindowManagerRuns() {
    xcb_connection_t* c = connection_;
    Freed<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root(), atoms_.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.p) != 4) {
        return false;
    }
    const xcb_window_t check = *static_cast<xcb_window_t*>(xcb_get_property_value(reply.p));
    Freed<xcb_get_window_attributes_reply_t> alive(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, check), nullptr));
    return static_cast<bool>(alive);
}

// Any owner of the screen's compositor selection counts as a running compositor; a missing reply
// counts as none.
bool Connection::CompositorRuns() {
    Freed<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atoms_.netWmCmS), nullptr));
    return reply && reply->owner != XCB_NONE;
}

}  // namespace plat::ui::x11
