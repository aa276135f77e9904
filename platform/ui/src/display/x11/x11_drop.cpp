// Files dragged onto our windows from other programs (the XDND protocol,
// version 5, target side). Each position is answered by whether the window
// there accepts files; on the drop the file list is asked for as
// text/uri-list and handed to that window as WM_DROPFILES, the paths in
// Windows form. Everything runs on the event thread.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/ui/shell_drop.h"
#include "platform/ui/window.h"
#include "x11_backend.h"
#include "x11_uri_list.h"

namespace plat::ui::x11 {

namespace {

// A dropped list larger than this is refused (in 4-byte units).
constexpr uint32_t kMaxListUnits = 4 << 20;

}  // namespace

void Backend::SendXdnd(xcb_window_t to, xcb_atom_t type, std::array<uint32_t, 5> data) {
    SendClientMessage(to, to, type, data, XCB_EVENT_MASK_NO_EVENT);
    xcb_flush(connection_->get());
}

void Backend::FinishDrop(bool accepted) {
    const Atoms& a = connection_->atoms();
    if (drag_.source != 0) {
        SendXdnd(drag_.source, a.xdndFinished,
                 {drag_.window, accepted ? 1u : 0u,
                  accepted ? a.xdndActionCopy : xcb_atom_t{XCB_NONE}, 0, 0});
    }
    drag_ = IncomingDrag{};
}

void Backend::OnXdnd(const xcb_client_message_event_t& e) {
    const Atoms& a = connection_->atoms();
    xcb_connection_t* c = connection_->get();
    const uint32_t* d = e.data.data32;
    const XWindowPtr over = FindId(e.window);
    if (!over) {
        return;
    }
    if (e.type == a.xdndEnter) {
        drag_ = IncomingDrag{};
        drag_.source = d[0];
        drag_.window = e.window;
        std::vector<xcb_atom_t> types(d + 2, d + 5);
        if ((d[1] & 1) != 0) {
            // More than three types: the source lists them all.
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, drag_.source, a.xdndTypeList, XCB_ATOM_ATOM, 0, 256),
                nullptr);
            if (reply != nullptr) {
                const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                types.assign(listed, listed + xcb_get_property_value_length(reply) / 4);
                std::free(reply);
            }
        }
        for (xcb_atom_t type : types) {
            drag_.uriList = drag_.uriList || type == a.uriList;
        }
        return;
    }
    if (d[0] != drag_.source || drag_.source == 0) {
        return;  // not the drag we were told of
    }
    if (e.type == a.xdndLeave) {
        drag_ = IncomingDrag{};
        return;
    }
    if (e.type == a.xdndPosition) {
        Point point{static_cast<int16_t>(d[2] >> 16), static_cast<int16_t>(d[2] & 0xFFFF)};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const Point o = Origin();
            point = Point{point.x - o.x, point.y - o.y};
        }
        drag_.point = point;
        // Only a window inside the one the pointer is over takes the files.
        const Hwnd target = FileDropTargetAt(point);
        drag_.accepted = drag_.uriList && target && GetAncestor(target, GA_ROOT) == over->hwnd;
        // No rectangle: every move is asked about again.
        SendXdnd(drag_.source, a.xdndStatus,
                 {e.window, drag_.accepted ? 1u : 0u, 0, 0,
                  drag_.accepted ? a.xdndActionCopy : xcb_atom_t{XCB_NONE}});
        return;
    }
    // The drop.
    if (!drag_.accepted || drag_.dropping) {
        FinishDrop(false);
        return;
    }
    drag_.dropping = true;
    xcb_convert_selection(c, drag_.window, a.xdndSelection, a.uriList, a.dropData, d[2]);
    xcb_flush(c);
}

void Backend::OnSelectionNotify(const xcb_selection_notify_event_t& e) {
    const Atoms& a = connection_->atoms();
    xcb_connection_t* c = connection_->get();
    if (!drag_.dropping || e.requestor != drag_.window || e.selection != a.xdndSelection) {
        return;
    }
    if (e.property == XCB_NONE) {
        std::fprintf(stderr, "vxt-ui: the dragging program gave no file list\n");
        FinishDrop(false);
        return;
    }
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 1, drag_.window, a.dropData,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxListUnits),
                               nullptr);
    if (reply == nullptr || reply->type != a.uriList || reply->format != 8 ||
        reply->bytes_after != 0) {
        std::fprintf(stderr, "vxt-ui: a dropped file list was not a whole text/uri-list\n");
        std::free(reply);
        FinishDrop(false);
        return;
    }
    const std::string list(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    const UriListFiles files = FilesOfUriList(list);
    for (const std::string& refused : files.refused) {
        std::fprintf(stderr, "vxt-ui: a dropped entry names no local file and is left out: %s\n",
                     refused.c_str());
    }
    std::vector<std::string> paths;
    for (const std::string& path : files.paths) {
        paths.push_back(ToWindowsPathUtf8(path));
    }
    FinishDrop(!paths.empty() && DropFiles(drag_.point, paths));
}

}  // namespace plat::ui::x11
