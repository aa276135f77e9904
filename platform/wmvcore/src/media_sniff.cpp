#include "media_sniff.h"

#include <cstring>

namespace wmvcore {
namespace {

// The ASF header object's id as it lies on disk.
constexpr uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// An MPEG audio frame header: the sync bits, a known version and layer, a
// bit rate index that is neither free nor invalid, and a known sample rate.
bool IsFrameHeader(const uint8_t* h) {
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && ((h[1] >> 3) & 0x3) != 0x1 &&
           ((h[1] >> 1) & 0x3) != 0 && (h[2] >> 4) != 0 && (h[2] >> 4) != 0xF &&
           ((h[2] >> 2) & 0x3) != 0x3;
}

}  // namespace

MediaKind SniffMedia(const uint8_t* head, size_t size) {
    if (size >= sizeof(kAsfHeader) && std::memcmp(head, kAsfHeader, sizeof(kAsfHeader)) == 0) {
        return MediaKind::Asf;
    }
    if (size >= 10 && std::memcmp(head, "ID3", 3) == 0 && head[3] != 0xFF && head[4] != 0xFF) {
        return MediaKind::MpegAudio;
    }
    if (size >= 4 && IsFrameHeader(head)) {
        return MediaKind::MpegAudio;
    }
    return MediaKind::None;
}

}  // namespace wmvcore
