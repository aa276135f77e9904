// Device-independent rows from a bitmap, and the display's colour depth as
// device contexts report it.
#include "platform/ui/dib.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/display.h"
#include "platform/ui/gdi.h"

namespace {

using namespace plat::ui;

// Each case expects width * bits / 8 bytes rounded up to a multiple of 4. For example, 5 * 24 / 8
// = 15 becomes 16, 7 * 8 / 8 = 7 becomes 8, and width 0 gives 0.
TEST(Dib, RowsArePaddedToFourBytes) {
    const struct {
        int32_t width;
        uint16_t bits;
        uint32_t stride;
    } cases[] = {{1, 24, 4}, {3, 24, 12}, {4, 24, 12}, {5, 24, 16},
                 {1, 32, 4}, {3, 32, 12}, {7, 8, 8},   {0, 24, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << " x " << c.bits;
    }
}

TEST(Dib, RowsComeBottomUpInBlueGreenRed) {
    // 3 x 2: top row red, green, blue; bottom row white, half-transparent
    // grey (premultiplied), black.
    auto bitmap = Bitmap::Create(3, 2);
    const uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                               0xFFFFFFFF, 0x80404040, 0xFF000000};
    // The source stride is 3 * 4 = 12 bytes for each row of three 32-bit pixels.
    bitmap->WritePixels(pixels, 3 * sizeof(uint32_t));

    const auto rows24 = GetDibRows(*bitmap, 24);
    ASSERT_TRUE(rows24);
    // Each row holds 9 bytes of blue, green and red plus 3 bytes of padding to reach 12. The
    // grey's alpha is dropped, leaving 0x40 three times.
    const std::vector<uint8_t> expected24 = {
        0xFF, 0xFF, 0xFF, 0x40, 0x40, 0x40, 0x00, 0x00, 0x00, 0, 0, 0,  // bottom row first
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0,
    };
    EXPECT_EQ(*rows24, expected24);

    const auto rows32 = GetDibRows(*bitmap, 32);
    ASSERT_TRUE(rows32);
    // At 32 bits a row is exactly 12 bytes with no padding, so two rows make 24.
    ASSERT_EQ(rows32->size(), 24u);
    // Bytes 4 to 7 are the second pixel of the bottom row, the grey, in blue, green, red, alpha
    // order.
    const std::vector<uint8_t> greyPixel(rows32->begin() + 4, rows32->begin() + 8);
    EXPECT_EQ(greyPixel, (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x80}));

    // Only 24 and 32 bits are produced, so these depths return no rows.
    for (uint16_t bits : {1, 4, 8, 16}) {
        EXPECT_FALSE(GetDibRows(*bitmap, bits)) << bits;
    }
}

TEST(DisplayDepth, OnePlaneOf32BitsUnlessSet) {
    Dc screen = GetDC(kNoWindow);
    Dc memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);

    // The depth is shared by the whole process, so the screen DC and the memory DC both report it.
    // The test puts 0 back at its end.
    SetDisplayBitsPerPixel(8);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8);
    // Neither 33 nor -1 changes the depth, which stays at 8.
    SetDisplayBitsPerPixel(33);  // no such depth: ignored
    SetDisplayBitsPerPixel(-1);
    EXPECT_EQ(GetDisplayBitsPerPixel(), 8);

    // Setting 0 returns to the default of 32.
    SetDisplayBitsPerPixel(0);
    EXPECT_EQ(GetDisplayBitsPerPixel(), 32);
}

}  // namespace
