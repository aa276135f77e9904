// The display's colour depth: a setting of the layer, since neither the
// headless display nor the X11 one draws with fewer than 32 bits.
#include <atomic>
#include <cstdlib>

#include "platform/ui/display.h"

namespace plat::ui {
namespace {

constexpr int kDefaultBits = 32;

bool IsDepth(long bits) {
    return bits >= 1 && bits <= 32;
}

int DepthFromEnvironment() {
    const char* value = std::getenv("VXT_DISPLAY_DEPTH");
    if (value == nullptr) {
        return kDefaultBits;
    }
    char* end = nullptr;
    const long bits = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && IsDepth(bits) ? static_cast<int>(bits) : kDefaultBits;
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
