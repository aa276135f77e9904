// Test equipment for the X11 display: an X server of the test's own (Xvfb
// on a free display number, never the caller's display) and a plain X
// client that types and clicks through the XTEST extension and reads what
// the server shows.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui_test {

class XvfbServer {
public:
    // Starts Xvfb with one screen of that size; display() stays empty when
    // it could not start. The server also ends when the thread that started
    // it ends (so a killed test leaves no server behind): start it on a
    // thread that outlives its use.
    explicit XvfbServer(int width = 1280, int height = 1024);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":<number>".
    const std::string& display() const { return display_; }
    // DISPLAY and VXT_DISPLAY=x11 for this process and what it starts.
    void UseForThisProcess() const;
    // Ends the server now (a display that goes away).
    void Stop();

private:
    pid_t pid_ = 0;
    std::string display_;
};

// A client of its own on the server.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    xcb_connection_t* get() const { return c_; }
    xcb_window_t root() const { return root_; }
    // Waits until the server has done everything asked so far.
    void Sync();

    // Input through XTEST, as a user's keyboard and mouse.
    xcb_keycode_t KeycodeOf(uint32_t keysym);
    void Key(uint32_t keysym, bool down);
    void Tap(uint32_t keysym);
    void MoveTo(int x, int y);
    void Button(int button, bool down);
    void Click(int button);
    // Gives a spare key code a keysym of its own (the keyboard mapping changes).
    xcb_keycode_t MapSpareKey(uint32_t keysym);

    // Reading the server.
    uint32_t RootPixel(int x, int y);  // 0x00RRGGBB
    std::vector<uint32_t> RootPixels(int x, int y, int width, int height);
    void SetRootColour(uint32_t rgb);
    // A top-level window by its _NET_WM_NAME; 0 when none.
    xcb_window_t FindByTitle(const std::string& title);
    std::string Property(xcb_window_t window, const std::string& name);
    std::vector<uint32_t> Property32(xcb_window_t window, const std::string& name);
    xcb_atom_t Atom(const std::string& name);
    bool IsViewable(xcb_window_t window);
    uint8_t Depth(xcb_window_t window);
    xcb_window_t Focus();
    void SetFocus(xcb_window_t window);
    // A mapped window of another program.
    xcb_window_t CreateWindow(int x, int y, int width, int height);
    void SendDelete(xcb_window_t window);
    // Takes a key combination for this client, as another program's hot key.
    bool GrabKey(uint32_t keysym, uint16_t modifiers);

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

}  // namespace ui_test
