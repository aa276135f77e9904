// The shared frame buffer: one mapping of kMappingSize bytes, a 1024-byte
// header and the pixels (32 bits each, row after row) written by the player.
// All integers little-endian.
//
// Width, height and pitch change without the frame lock (CONFIG on the
// reader thread, FlashSetDestPitch on the host's) while the host reads them,
// and the player process writes beside us: fields are read and written as
// atomics.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace swfbridge {

static_assert(std::endian::native == std::endian::little, "the header is little-endian");

inline constexpr uint32_t kMappingSize = 10486785;  // 10 MiB and 1025 bytes
inline constexpr size_t kHeaderSize = 1024;
inline constexpr size_t kPixelAreaSize = kMappingSize - kHeaderSize;  // 10485761
inline constexpr char kMagic[8] = {'V', 'Q', 'F', 'L', 'A', 'S', 'H', '1'};
inline constexpr int32_t kDepth = 32;

struct FrameHeader {
    char magic[8];
    uint32_t hostPid;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t openWidth;  // width at open; never changes
    int32_t pitch;      // bytes from one row to the next
    int32_t crop[4];
    int32_t reserved;
    uint8_t unused[972];
};
static_assert(sizeof(FrameHeader) == kHeaderSize);
static_assert(offsetof(FrameHeader, hostPid) == 8 && offsetof(FrameHeader, width) == 12 &&
              offsetof(FrameHeader, height) == 16 && offsetof(FrameHeader, depth) == 20 &&
              offsetof(FrameHeader, openWidth) == 24 && offsetof(FrameHeader, pitch) == 28 &&
              offsetof(FrameHeader, crop) == 32 && offsetof(FrameHeader, reserved) == 48 &&
              offsetof(FrameHeader, unused) == 52);

inline int32_t LoadField(const int32_t& field) {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(field)).load(std::memory_order_relaxed);
}

inline void StoreField(int32_t& field, int32_t value) {
    std::atomic_ref<int32_t>(field).store(value, std::memory_order_relaxed);
}

inline uint8_t* PixelsOf(FrameHeader* header) {
    return reinterpret_cast<uint8_t*>(header) + kHeaderSize;
}

// True when rows of `pitch` bytes for `height` rows fit the pixel area.
inline bool FrameFits(int64_t pitch, int64_t height) {
    return pitch >= 0 && height >= 0 && pitch * height <= static_cast<int64_t>(kPixelAreaSize);
}

// A frame of `width` x `height` pixels in rows of `pitch` bytes fits when
// nothing is negative, a row of four bytes per pixel is a 32-bit pitch, and
// the rows fit the pixel area.
inline bool FrameFits(int32_t width, int32_t height, int64_t pitch) {
    return width >= 0 && int64_t{4} * width <= INT32_MAX && FrameFits(pitch, height);
}

// The frame a CONFIG reply announces (its pitch is four times its width).
inline bool ConfigFits(int32_t width, int32_t height) {
    return FrameFits(width, height, int64_t{4} * width);
}

// The header of a new frame buffer, with the first pitch x height pixel
// bytes zeroed; the frame must fit (FrameFits).
void WriteOpenHeader(FrameHeader* header, uint32_t hostPid, int32_t width, int32_t height,
                     int32_t pitch, const int32_t crop[4]);

}  // namespace swfbridge
