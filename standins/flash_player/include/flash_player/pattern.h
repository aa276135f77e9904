// The picture the stand-in player renders: diagonal stripes that move with
// the frame number over a colour ramp, a yellow block that slides along the
// middle, a white band along the top edge, the frame number in large digits
// at the top left, and the frame number itself in pixel (0, 0), so a test
// can rebuild any frame it finds and compare every pixel.
#pragma once

#include <cstdint>

namespace flash_player {

// 32-bit pixel, blue in the lowest byte (0xAARRGGBB as a little-endian word).
uint32_t PatternPixel(uint32_t frame, int x, int y, int width, int height);

// Writes the whole frame into rows `pitch` bytes apart.
void RenderFrame(uint8_t* pixels, int width, int height, int pitch, uint32_t frame);

// The frame number a rendered frame carries (its low 24 bits).
uint32_t FrameNumberOf(const uint8_t* pixels);

}  // namespace flash_player
