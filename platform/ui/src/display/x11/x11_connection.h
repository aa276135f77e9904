// One connection to an X server with what the backend needs of it: the
// screen, the visuals, the atoms, and which extensions the server offers.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/types.h"

namespace plat::ui::x11 {

struct Atoms {
    xcb_atom_t wmProtocols = 0;
    xcb_atom_t wmDeleteWindow = 0;
    xcb_atom_t wmState = 0;
    xcb_atom_t wmChangeState = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t netWmName = 0;
    xcb_atom_t netWmPid = 0;
    xcb_atom_t netWmWindowType = 0;
    xcb_atom_t netWmWindowTypeNormal = 0;
    xcb_atom_t netWmWindowTypeDialog = 0;
    xcb_atom_t netWmWindowTypeUtility = 0;
    xcb_atom_t netWmState = 0;
    xcb_atom_t netWmStateAbove = 0;
    xcb_atom_t netWmStateSkipTaskbar = 0;
    xcb_atom_t netActiveWindow = 0;
    xcb_atom_t netWmWindowOpacity = 0;
    xcb_atom_t netSupportingWmCheck = 0;
    xcb_atom_t netWmCmS = 0;  // compositor selection of the screen
    xcb_atom_t motifWmHints = 0;
    xcb_atom_t wake = 0;  // the backend's own message that ends its event thread
    // Files dragged from other programs (the XDND protocol).
    xcb_atom_t xdndAware = 0;
    xcb_atom_t xdndEnter = 0;
    xcb_atom_t xdndPosition = 0;
    xcb_atom_t xdndStatus = 0;
    xcb_atom_t xdndLeave = 0;
    xcb_atom_t xdndDrop = 0;
    xcb_atom_t xdndFinished = 0;
    xcb_atom_t xdndSelection = 0;
    xcb_atom_t xdndTypeList = 0;
    xcb_atom_t xdndActionCopy = 0;
    xcb_atom_t uriList = 0;   // text/uri-list
    xcb_atom_t dropData = 0;  // the backend's property the dropped list arrives in
};

class Connection {
public:
    // Connects to `display` (empty: $DISPLAY); nullptr with *error set when
    // the server cannot be reached or lacks what every client needs.
    static std::unique_ptr<Connection> Open(const std::string& display, bool useSharedMemory,
                                            std::string* error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    const Atoms& atoms() const { return atoms_; }

    // The 32-bit visual with alpha and its colour map (0 when none).
    xcb_visualid_t argbVisual() const { return argbVisual_; }
    xcb_colormap_t argbColormap() const { return argbColormap_; }
    // Pixels travel as the server wants them: least significant byte first?
    bool lsbFirst() const { return lsbFirst_; }
    // Bytes one request may carry.
    size_t maxRequestBytes() const { return maxRequestBytes_; }

    bool hasSharedMemory() const { return shm_; }
    void DisableSharedMemory() { shm_ = false; }
    bool hasShape() const { return shape_; }
    bool hasXfixes() const { return xfixes_; }
    uint8_t xfixesFirstEvent() const { return xfixesEvent_; }
    bool hasRandr() const { return randr_; }
    uint8_t randrFirstEvent() const { return randrEvent_; }
    bool hasXkb() const { return xkb_; }
    uint8_t xkbFirstEvent() const { return xkbEvent_; }

    // The primary output's area in root coordinates (RandR), else the root's.
    Rect PrimaryArea();
    // A window manager runs (_NET_SUPPORTING_WM_CHECK names a live window).
    bool WindowManagerRuns();
    // A compositing manager owns the screen's _NET_WM_CM selection.
    bool CompositorRuns();

private:
    Connection() = default;
    bool Init(bool useSharedMemory, std::string* error);

    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    xcb_screen_t* screen_ = nullptr;
    Atoms atoms_;
    xcb_visualid_t argbVisual_ = 0;
    xcb_colormap_t argbColormap_ = 0;
    bool lsbFirst_ = true;
    size_t maxRequestBytes_ = 0;
    std::atomic<bool> shm_{false};  // turned off by any presenting thread
    bool shape_ = false;
    bool xfixes_ = false;
    uint8_t xfixesEvent_ = 0;
    bool randr_ = false;
    uint8_t randrEvent_ = 0;
    bool xkb_ = false;
    uint8_t xkbEvent_ = 0;
};

}  // namespace plat::ui::x11
