// The display's colour depth: a setting of the layer, since neither the
// headless display nor the X11 one draws with fewer than 32 bits.
#include <atomic>

#include "platform/environment_number.h"
#include "platform/ui/display.h"

namespace plat::ui {
namespace {

constexpr int kDefaultBits = 32;
constexpr int kMostBits = 32;

bool IsDepth(int bits) {
    return bits >= 1 && bits <= kMostBits;
}

int DepthFromEnvironment() {
    return static_cast<int>(
        plat::EnvironmentNumber("VXT_DISPLAY_DEPTH", 1, kMostBits).value_or(kDefaultBits));
}

std::atomic<int> g_bitsOverride{0};

}  // namespace

int GetDisplayBitsPerPixel() {
    if (const int bits = g_bitsOverride.load(); bits != 0) {
        return bits;
    }
    static const int fromEnvironment = DepthFromEnvironment();
    return fromEnvironment;
}

void SetDisplayBitsPerPixel(int bits) {
    if (bits == 0 || IsDepth(bits)) {
        g_bitsOverride = bits;
    }
}

}  // namespace plat::ui
