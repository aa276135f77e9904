/*
 * Plays the source side of an XDND drag from a connection of its own. A hidden input-only window
 * takes ownership of XdndSelection. DragUriList then sends XdndEnter and XdndPosition straight to
 * the target, waits for XdndStatus, sends XdndDrop and waits for XdndFinished. While it waits,
 * every selection request the target makes is answered with the URI list, and DragResult records
 * which answers arrived. Source must pass ok() before use, and each message goes out as a sent
 * client event with an immediate flush.
 */
#include "helpers/xdnd_source.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ui_test {

namespace {

class Source {
public:
    explicit Source(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        // On a failed connection window_ stays 0, so ok() reports false and DragUriList returns an
        // all-false result.
        if (xcb_connection_has_error(c_) != 0) {
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        // A 1x1 input-only window is enough: it is never mapped and serves only as the source id
        // and as the selection owner.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Owning XdndSelection routes the target's requests for the dragged data to this
        // connection, where WaitFor answers them.
        xcb_set_selection_owner(c_, window_, Atom("XdndSelection"), XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    ~Source() { xcb_disconnect(c_); }

    bool ok() const { return window_ != 0; }

    // Interns with only_if_exists off, so a missing atom is created; XCB_NONE comes back only when
    // no reply arrives.
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    void Send(xcb_window_t to, const char* type, std::array<uint32_t, 5> data) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = to;
        e.type = Atom(type);
        for (size_t i = 0; i < data.size(); ++i) {
            e.data.data32[i] = data[i];
        }
        // With no propagation and an empty event mask, the event goes to the client that created
        // `to`, which is how XDND messages reach the target.
        xcb_send_event(c_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }

    // Waits for the client message `type`, answering requests for the
    // selection with `list` meanwhile; its data, or nothing in time.
    bool WaitFor(const char* type, const std::string& list, xcb_client_message_event_t* out,
                 bool* listAskedFor) {
        const xcb_atom_t wanted = Atom(type);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Polls instead of blocking so that the two-second limit holds; an empty queue costs a 5
        // ms sleep.
        while (std::chrono::steady_clock::now() < end) {
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (event == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // The top bit marks events that another client sent, as XDND messages are, so it is
            // masked off before the kind is compared.
            const uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_SELECTION_REQUEST) {
                Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event), list);
                *listAskedFor = true;
            } else if (kind == XCB_CLIENT_MESSAGE) {
                const auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
                // Client messages of other types are dropped, as are all other events; on timeout
                // *out keeps what it held.
                if (e->type == wanted) {
                    *out = *e;
                    std::free(event);
                    return true;
                }
            }
            std::free(event);
        }
        return false;
    }

    xcb_window_t window() const { return window_; }

private:
    void Answer(const xcb_selection_request_event_t& r, const std::string& list) {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = XCB_NONE;
        // Only text/uri-list gets data; any other target is refused by a notify whose property is
        // None.
        if (r.target == Atom("text/uri-list")) {
            // The list goes in 8-bit format and replaces whatever the requestor's property held,
            // before the notify tells the requestor to read it.
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                                static_cast<uint32_t>(list.size()), list.data());
            n.property = r.property;
        }
        xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

}  // namespace

DragResult DragUriList(const std::string& display, xcb_window_t target, int x, int y,
                       const std::string& uriList) {
    DragResult result;
    Source source(display);
    if (!source.ok()) {
        return result;
    }
    const xcb_window_t from = source.window();
    // The XDND version sits in the top byte of the second word; its low bit stays clear because
    // the single offered type is listed in the message itself.
    source.Send(target, "XdndEnter", {from, 5u << 24, source.Atom("text/uri-list"), 0, 0});
    // Root coordinates are packed with x in the high 16 bits and y in the low 16 bits: (100, 50)
    // gives 0x00640032.
    source.Send(target, "XdndPosition",
                {from, 0, static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y),
                 XCB_CURRENT_TIME, source.Atom("XdndActionCopy")});
    xcb_client_message_event_t answer{};
    // Without a status no drop is sent, so accepted and finished stay false.
    if (!source.WaitFor("XdndStatus", uriList, &answer, &result.listAskedFor)) {
        return result;
    }
    // Bit 0 of the status's second word is the target's accept flag.
    result.accepted = (answer.data.data32[1] & 1) != 0;
    source.Send(target, "XdndDrop", {from, 0, XCB_CURRENT_TIME, 0, 0});
    // XdndFinished reports in bit 0 of the same word whether the drop was taken.
    if (source.WaitFor("XdndFinished", uriList, &answer, &result.listAskedFor)) {
        result.finished = true;
        result.finishedAccepted = (answer.data.data32[1] & 1) != 0;
    }
    return result;
}

}  // namespace ui_test
