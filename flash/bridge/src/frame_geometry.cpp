/*
 * Keeps width and height packed into one 64-bit atomic so a reader always gets both halves of the
 * same pair without locking. Refresh and Hold copy the header's pair only when ConfigFits accepts
 * it.
 */
#include "frame_geometry.h"

namespace swfbridge {

uint64_t FrameGeometry::Pack(int32_t width, int32_t height) {
    // Width goes in the high half and height in the low half; casting to uint32_t first keeps a
    // negative height from sign-extending over the width. For example, (640, 480) packs to
    // 0x00000280000001E0.
    return (uint64_t{static_cast<uint32_t>(width)} << 32) | static_cast<uint32_t>(height);
}

void FrameGeometry::Reset(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    pair_ = Pack(width, height);
}

void FrameGeometry::RefreshLocked(const FrameHeader& header) {
    const int32_t width = LoadField(header.width);
    const int32_t height = LoadField(header.height);
    if (ConfigFits(width, height)) {
        pair_ = Pack(width, height);
    }
}

void FrameGeometry::Refresh(const FrameHeader& header) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!held_) {
        RefreshLocked(header);
    }
}

void FrameGeometry::Hold(const FrameHeader& header) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked(header);
    held_ = true;
}

void FrameGeometry::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
}

int32_t FrameGeometry::width() const {
    return static_cast<int32_t>(static_cast<uint32_t>(pair_.load() >> 32));
}

int32_t FrameGeometry::height() const {
    return static_cast<int32_t>(static_cast<uint32_t>(pair_.load()));
}

}  // namespace swfbridge
