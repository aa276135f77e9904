/*
 * Writes a new frame buffer's header; the caller must already have checked FrameFits.
 */
#include "frame_header.h"

#include <cstring>

namespace swfbridge {

void WriteOpenHeader(FrameHeader* header, uint32_t hostPid, int32_t width, int32_t height,
                     int32_t pitch, const int32_t crop[4]) {
    // One pass zeroes both the header and the first pitch x height pixel bytes, so reserved and
    // unused fields start at zero.
    std::memset(header, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height) + kHeaderSize);
    std::memcpy(header->magic, kMagic, sizeof(header->magic));
    header->hostPid = hostPid;
    header->width = width;
    header->height = height;
    header->depth = kDepth;
    header->openWidth = width;
    header->pitch = pitch;
    for (int i = 0; i < 4; ++i) {
        header->crop[i] = crop[i];
    }
}

}  // namespace swfbridge
