// Putting a window's image on the server: through a shared-memory segment
// (MIT-SHM, passed as a file descriptor) where the server offers it, else
// in PutImage requests; and the window's shape from the image's alpha.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "x11_connection.h"

namespace plat::ui::x11 {

// Rows of 32-bit pixels as cairo keeps them (premultiplied ARGB, native
// byte order).
struct Pixels {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// One window's way to the server. Not thread-safe: its owner locks.
class Presenter {
public:
    Presenter(Connection& connection, xcb_window_t window, uint8_t depth);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Copies the pixels out (pixels equal to `colorKey`, 0x00RRGGBB, become
    // transparent), sends them and waits until the server has them.
    // `shapeFromAlpha`: the window's bounding shape follows the alpha (no
    // compositor blends it); `inputFromAlpha`: only its opaque pixels take
    // the mouse.
    void Present(const Pixels& pixels, const uint32_t* colorKey, bool shapeFromAlpha,
                 bool inputFromAlpha);

private:
    uint8_t* Staging(size_t bytes);
    void Send(int width, int height);
    void Shape(int width, int height, bool bounding, bool input);

    Connection& connection_;
    xcb_window_t window_;
    uint8_t depth_;
    xcb_gcontext_t gc_ = 0;
    // Shared segment, or plain memory when there is none.
    uint32_t segment_ = 0;
    uint8_t* shared_ = nullptr;
    size_t sharedSize_ = 0;
    std::vector<uint8_t> plain_;
    uint8_t* staging_ = nullptr;
    // Last shape sent: one bit per pixel, rows padded to 32 bits.
    std::vector<uint8_t> mask_;
    int maskWidth_ = 0;
    int maskHeight_ = 0;
    bool shaped_ = false;
    bool inputShaped_ = false;
};

}  // namespace plat::ui::x11
