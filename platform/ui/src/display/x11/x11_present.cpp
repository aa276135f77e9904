// Images to the server and shapes from alpha.
#include "x11_present.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat::ui::x11 {

// The GC has graphics exposures off, so drawing through it sends no GraphicsExpose or NoExpose
// events back.
Presenter::Presenter(Connection& connection, xcb_window_t window, uint8_t depth)
    : connection_(connection), window_(window), depth_(depth) {
    gc_ = xcb_generate_id(connection_.get());
    const uint32_t noExposures = 0;
    xcb_create_gc(connection_.get(), gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

// The server's attachment is detached before the local mapping goes away.
Presenter::~Presenter() {
    xcb_connection_t* c = connection_.get();
    xcb_free_gc(c, gc_);
    if (shared_ != nullptr) {
        xcb_shm_detach(c, segment_);
        munmap(shared_, sharedSize_);
    }
}

// The shared segment only grows: 100x100 pixels needs 40000 bytes, and a later 50x50 frame reuses
// the same segment. A failed memfd_create or mmap leaves shared memory enabled, so it is tried
// again on the next call; a refused attach disables it for good.
uint8_t* Presenter::Staging(size_t bytes) {
    xcb_connection_t* c = connection_.get();
    if (connection_.hasSharedMemory() && sharedSize_ < bytes) {
        if (shared_ != nullptr) {
            xcb_shm_detach(c, segment_);
            munmap(shared_, sharedSize_);
            shared_ = nullptr;
            sharedSize_ = 0;
        }
        const int fd = memfd_create("vxt-x11-image", MFD_CLOEXEC);
        void* map = MAP_FAILED;
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
            map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        if (map != MAP_FAILED) {
            // xcb sends the descriptor and closes it.
            segment_ = xcb_generate_id(c);
            xcb_generic_error_t* error =
                xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment_, fd, 0));
            // The attach is checked at once, so a refusal is known before any image uses the
            // segment.
            if (error == nullptr) {
                shared_ = static_cast<uint8_t*>(map);
                sharedSize_ = bytes;
            } else {
                // A server that cannot map our memory (another machine,
                // another namespace) gets plain requests from now on.
                std::free(error);
                munmap(map, bytes);
                connection_.DisableSharedMemory();
            }
        } else if (fd >= 0) {
            close(fd);
        }
    }
    // After a failed attempt to grow, shared_ is null, because the old segment was released first,
    // so plain memory serves.
    if (shared_ != nullptr && sharedSize_ >= bytes) {
        return shared_;
    }
    // plain_ only grows, and resizing can move its data, so staging_ is taken afresh on every
    // Present.
    if (plain_.size() < bytes) {
        plain_.resize(bytes);
    }
    return plain_.data();
}

void Presenter::Present(const Pixels& pixels, const uint32_t* colorKey, bool shapeFromAlpha,
                        bool inputFromAlpha) {
    const int w = pixels.width;
    const int h = pixels.height;
    if (w <= 0 || h <= 0) {
        return;
    }
    // Staged rows are packed whatever the source stride: width 100 with stride 416 gives 400-byte
    // rows.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    staging_ = Staging(rowBytes * h);
    // Pixels are byte-swapped when the server's image byte order is MSB-first.
    const bool swap = !connection_.lsbFirst();
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = pixels.data + static_cast<size_t>(y) * pixels.stride;
        uint8_t* to = staging_ + static_cast<size_t>(y) * rowBytes;
        if (colorKey == nullptr && !swap) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        auto* out = reinterpret_cast<uint32_t*>(to);
        const auto* in = reinterpret_cast<const uint32_t*>(from);
        for (int x = 0; x < w; ++x) {
            uint32_t v = in[x];
            // Alpha is ignored in the comparison: the key 0x00FF00FF matches the pixel 0xFFFF00FF.
            // A matched pixel becomes 0, which Shape treats as not opaque.
            if (colorKey != nullptr && (v | 0xFF000000u) == (*colorKey | 0xFF000000u)) {
                v = 0;
            }
            out[x] = swap ? __builtin_bswap32(v) : v;
        }
    }
    // Shape runs before Send and reads staging_, so it sees the cleared and swapped pixels.
    if (connection_.hasShape()) {
        Shape(w, h, shapeFromAlpha, inputFromAlpha);
    }
    Send(w, h);
}

// The shared path sends one ShmPutImage at offset 0. The plain path splits the rows into PutImage
// requests.
void Presenter::Send(int width, int height) {
    xcb_connection_t* c = connection_.get();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (shared_ != nullptr && staging_ == shared_) {
        xcb_shm_put_image(c, window_, gc_, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, 0, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, 0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          segment_, 0);
    } else {
        // As many rows per request as the server takes.
        const size_t room =
            connection_.maxRequestBytes() > 64 ? connection_.maxRequestBytes() - 64 : rowBytes;
        const int rowsPerRequest = std::max<int>(1, static_cast<int>(room / rowBytes));
        for (int y = 0; y < height; y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, height - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth_,
                          static_cast<uint32_t>(rowBytes * rows),
                          staging_ + static_cast<size_t>(y) * rowBytes);
        }
    }
    // The segment is ours again, and the pixels are on the server, once it
    // answered a request sent after them.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// With neither shape wanted, or with an image whose pixels are all opaque, any shape set earlier
// is cleared. Otherwise a one-bit mask of the opaque pixels is built and set.
void Presenter::Shape(int width, int height, bool bounding, bool input) {
    xcb_connection_t* c = connection_.get();
    if (!bounding && !input) {
        if (shaped_ || inputShaped_) {
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, XCB_NONE);
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window_, 0, 0, XCB_NONE);
            shaped_ = inputShaped_ = false;
            mask_.clear();
        }
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // The alpha byte of a staged pixel (the staging holds the server's order).
    const int alphaByte = connection_.lsbFirst() ? 3 : 0;
    const auto opaque = [&](int y, int x) {
        return staging_[y * rowBytes + x * 4 + alphaByte] != 0;
    };
    bool whole = true;
    for (int y = 0; y < height && whole; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!opaque(y, x)) {
                whole = false;
                break;
            }
        }
    }
    if (whole) {
        Shape(width, height, false, false);
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool lsbBits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Rows are padded to 32 bits: width 33 gives (33 + 31) / 32 = 2 words, which is 8 bytes per
    // row.
    const size_t maskStride = static_cast<size_t>((width + 31) / 32) * 4;
    std::vector<uint8_t> mask(maskStride * height, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* bits = mask.data() + y * maskStride;
        for (int x = 0; x < width; ++x) {
            const unsigned bit = opaque(y, x) ? 1u : 0u;
            // Follows the server's bitmap bit order: x = 1 sets bit 1 when LSB-first and bit 6
            // when MSB-first.
            bits[x / 8] |= static_cast<uint8_t>(lsbBits ? bit << (x % 8) : bit << (7 - x % 8));
        }
    }
    if (mask == mask_ && maskWidth_ == width && maskHeight_ == height && shaped_ == bounding &&
        inputShaped_ == input) {
        return;  // the same shape is there already
    }
    // A depth-1 pixmap needs a GC of its own, since a GC can only draw on drawables of the depth
    // it was created for.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, window_, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    xcb_put_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(height), 0, 0, 0, 1, static_cast<uint32_t>(mask.size()),
                  mask.data());
    // Each kind of shape gets the mask or is cleared, according to its flag. The mask's contents
    // are applied when the request runs, so the pixmap and GC can be freed right after.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0,
                   bounding ? pixmap : XCB_NONE);
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window_, 0, 0,
                   input ? pixmap : XCB_NONE);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    // Kept so that the next identical frame sends no shape requests.
    mask_ = std::move(mask);
    maskWidth_ = width;
    maskHeight_ = height;
    shaped_ = bounding;
    inputShaped_ = input;
}

}  // namespace plat::ui::x11
