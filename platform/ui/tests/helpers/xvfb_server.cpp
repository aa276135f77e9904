// The test's own X server and a plain X client.
#include "helpers/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ui_test {

namespace {

// Owns one xcb reply and frees it with std::free when the holder goes out of scope; the bool test
// covers a failed request, which yields a null reply.
template <typename T>
struct Reply {
    T* p;
    explicit Reply(T* value) : p(value) {}
    ~Reply() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The core keyboard mapping: keysyms of every key code, `per` to a key.
struct KeyboardMap {
    // first is the lowest key code, and count spans min to max inclusive, so key codes 8..255 give
    // 248.
    uint8_t first = 0;
    int count = 0;
    int per = 0;
    // Holds per keysyms for each key code in order: key first+k owns syms[k*per] up to
    // syms[k*per+per-1].
    std::vector<xcb_keysym_t> syms;
};

// Reads the whole core mapping in one request. When no reply comes, per stays 0, which makes the
// callers' loops do nothing.
KeyboardMap ReadKeyboardMap(xcb_connection_t* c) {
    KeyboardMap map;
    const xcb_setup_t* setup = xcb_get_setup(c);
    map.first = setup->min_keycode;
    map.count = setup->max_keycode - map.first + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, map.first, static_cast<uint8_t>(map.count)), nullptr));
    if (reply) {
        map.per = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.p);
        map.syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.p));
    }
    return map;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the Xvfb process, except the write end that the child
    // copies onto descriptor 3.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // The server writes its display number into descriptor 3 once it listens.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd 3 Xvfb picks a free display itself and reports its number; -noreset keeps it
    // from resetting when its last client leaves, and -nolisten tcp limits it to local
    // connections.
    const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp", "-noreset", nullptr};
    // The server's stdout and stderr go to /dev/null; if that cannot be opened no fork happens and
    // the constructor fails as a failed fork would.
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    pid_ = devNull < 0 ? -1 : fork();
    if (pid_ == 0) {
        // The server ends with the test that started it, even when the test
        // is killed before its clean-up (only async-signal-safe calls here).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come, so the child
        // quits instead.
        if (getppid() != parent) {
            _exit(127);
        }
        // dup2 onto the same descriptor leaves its close-on-exec flag set, so when the pipe
        // already sits at 3 the flag is cleared by hand.
        if (fds[1] == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (dup2(fds[1], 3) != 3) {
            _exit(127);
        }
        dup2(devNull, 1);
        dup2(devNull, 2);
        execvp("Xvfb", const_cast<char**>(argv));
        _exit(127);
    }
    if (devNull >= 0) {
        close(devNull);
    }
    // The parent closes its write end so that a server dying before it writes gives end of file
    // rather than a hang.
    close(fds[1]);
    if (pid_ < 0) {
        pid_ = 0;
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Each wait allows 20 seconds. Reading stops at the first newline, at end of file or on error,
    // and display_ stays empty when nothing came.
    while (poll(&p, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) {
            break;
        }
    }
    close(fds[0]);
    // Trailing newlines and spaces are trimmed, so "7\n" becomes the display ":7".
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (!number.empty()) {
        display_ = ":" + number;
    }
}

XvfbServer::~XvfbServer() {
    Stop();
}

void XvfbServer::UseForThisProcess() const {
    // Overwrites any DISPLAY already set; processes started afterwards inherit both variables.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("VXT_DISPLAY", "x11", 1);
}

void XvfbServer::Stop() {
    // pid_ 0 means no server runs, so a second Stop, or the destructor after Stop, does nothing.
    if (pid_ == 0) {
        return;
    }
    // SIGTERM first, then up to 500 polls 10 ms apart (about five seconds) before SIGKILL and a
    // blocking wait; each path reaps the child.
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

XClient::XClient(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

XClient::~XClient() {
    xcb_disconnect(c_);
}

void XClient::Sync() {
    // GetInputFocus needs a reply, and the server sends it only after handling every earlier
    // request on this connection.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

xcb_keycode_t XClient::KeycodeOf(uint32_t keysym) {
    const KeyboardMap map = ReadKeyboardMap(c_);
    // Only the first keysym column of each key is compared; with per 2, key first+3 is checked at
    // syms[6]. Returns 0, which no key uses, when nothing matches.
    for (int k = 0; k < map.count && map.per > 0; ++k) {
        if (map.syms[static_cast<size_t>(k * map.per)] == keysym) {
            return static_cast<xcb_keycode_t>(map.first + k);
        }
    }
    return 0;
}

void XClient::Key(uint32_t keysym, bool down) {
    xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, KeycodeOf(keysym),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // The sync makes each fake event take effect before the call returns, so a test can check the
    // outcome straight away.
    Sync();
}

void XClient::Tap(uint32_t keysym) {
    Key(keysym, true);
    Key(keysym, false);
}

void XClient::MoveTo(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    Sync();
}

void XClient::Button(int button, bool down) {
    xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                        static_cast<uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

void XClient::Click(int button) {
    Button(button, true);
    Button(button, false);
}

xcb_keycode_t XClient::MapSpareKey(uint32_t keysym) {
    const KeyboardMap map = ReadKeyboardMap(c_);
    // The highest key code that types nothing yet.
    for (int k = map.count - 1; k >= 0 && map.per > 0; --k) {
        const auto row = map.syms.begin() + k * map.per;
        if (std::all_of(row, row + map.per, [](xcb_keysym_t s) { return s == 0; })) {
            const auto keycode = static_cast<xcb_keycode_t>(map.first + k);
            std::vector<xcb_keysym_t> keys(static_cast<size_t>(map.per), 0);
            // Columns 0 and 1 both get the keysym, so the key gives it with or without Shift; all
            // other columns stay empty.
            keys[0] = keysym;
            keys[1] = keysym;
            xcb_change_keyboard_mapping(c_, 1, keycode, static_cast<uint8_t>(map.per), keys.data());
            Sync();
            return keycode;
        }
    }
    // Returns 0 when every key code already types something.
    return 0;
}

std::vector<uint32_t> XClient::RootPixels(int x, int y, int width, int height) {
    std::vector<uint32_t> out;
    // The plane mask ~0u asks for all bits. The copy below takes four bytes per pixel, as a
    // depth-24 screen returns, and the mask that follows keeps 0x00RRGGBB.
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr));
    if (!image) {
        return out;
    }
    out.resize(static_cast<size_t>(width) * height);
    std::memcpy(out.data(), xcb_get_image_data(image.p), out.size() * 4);
    for (uint32_t& v : out) {
        v &= 0xFFFFFF;
    }
    return out;
}

uint32_t XClient::RootPixel(int x, int y) {
    const std::vector<uint32_t> one = RootPixels(x, y, 1, 1);
    // 0xFFFFFFFF marks a failed read; no masked pixel can equal it.
    return one.empty() ? 0xFFFFFFFFu : one[0];
}

void XClient::SetRootColour(uint32_t rgb) {
    xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, &rgb);
    // A width and height of 0 clear up to the root's edges, repainting it with the new background
    // without exposure events.
    xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
    Sync();
}

xcb_atom_t XClient::Atom(const std::string& name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string XClient::Property(xcb_window_t window, const std::string& name) {
    // Reads up to 4096 32-bit units (16 KiB) of any type without deleting the property; a missing
    // property gives an empty string.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!reply) {
        return std::string();
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.p)),
                       static_cast<size_t>(xcb_get_property_value_length(reply.p)));
}

std::vector<uint32_t> XClient::Property32(xcb_window_t window, const std::string& name) {
    const std::string bytes = Property(window, name);
    // A trailing partial word is dropped: 10 bytes give two values.
    std::vector<uint32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

xcb_window_t XClient::FindByTitle(const std::string& title) {
    // Looks only at the direct children of the root, in the order the tree reply lists them.
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) {
        return 0;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.p);
    for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
        if (Property(children[i], "_NET_WM_NAME") == title) {
            return children[i];
        }
    }
    return 0;
}

bool XClient::IsViewable(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

uint8_t XClient::Depth(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    return g ? g->depth : 0;
}

xcb_window_t XClient::Focus() {
    Reply<xcb_get_input_focus_reply_t> f(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return f ? f->focus : 0;
}

void XClient::SetFocus(xcb_window_t window) {
    // If the window goes away, the focus reverts to its parent.
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    Sync();
}

xcb_window_t XClient::CreateWindow(int x, int y, int width, int height) {
    const xcb_window_t w = xcb_generate_id(c_);
    // The values follow the mask's bit order: a grey background pixel, then override-redirect on,
    // so a window manager leaves the window alone.
    const uint32_t values[] = {0x808080, 1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, w);
    Sync();
    return w;
}

void XClient::SendDelete(xcb_window_t window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = Atom("WM_PROTOCOLS");
    e.data.data32[0] = Atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    // An empty mask delivers the event to the client that created the window, which is how
    // WM_DELETE_WINDOW requests reach it.
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    Sync();
}

bool XClient::GrabKey(uint32_t keysym, uint16_t modifiers) {
    // owner_events is on. A refused grab, such as a combination that another client already holds,
    // comes back as an error and gives false.
    xcb_generic_error_t* error =
        xcb_request_check(c_, xcb_grab_key_checked(c_, 1, root_, modifiers, KeycodeOf(keysym),
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return error == nullptr;
}

}  // namespace ui_test
