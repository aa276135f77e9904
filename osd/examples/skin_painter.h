// Paints the dialog skin (the PNG files under autoupdate/messagebox/) from
// code, so no generated image is ever committed. The demo and the benchmark
// use the shaded look; tests use flat colours whose pixels they can count.
#pragma once

#include <cstdint>
#include <string>

namespace osd_skin {

enum class SkinLook { Shaded, Flat };

struct SkinOptions {
    // Native folder that receives autoupdate/messagebox/*.png.
    std::string folder;
    SkinLook look = SkinLook::Shaded;
    int groundWidth = 600;
    int groundHeight = 300;
    int buttonWidth = 130;
    int buttonHeight = 48;
    int checkWidth = 150;
    int checkHeight = 32;
    int minimizeWidth = 150;
    int minimizeHeight = 48;
    int barWidth = 560;
    int barHeight = 24;
    // Width of the progress fill image (the fill is stretched to a share of it).
    int fillWidth = 560;
    // Files to leave out, to test missing images (e.g. "process.png").
    std::string omit;
};

// Flat-look colours (opaque ARGB), for pixel checks.
inline constexpr uint32_t kFlatGround = 0xFF202020;
inline constexpr uint32_t kFlatButton = 0xFF404040;
inline constexpr uint32_t kFlatButtonFocus = 0xFF00A0FF;
inline constexpr uint32_t kFlatBar = 0xFF0000C0;
inline constexpr uint32_t kFlatFill = 0xFFE00000;

// Writes every skin image; false when a file cannot be written.
bool PaintSkin(const SkinOptions& options);

}  // namespace osd_skin
