// The PNG loader path of the window system: any bytes give an image or a
// clean failure, and a loaded image draws.
#include <cstddef>
#include <cstdint>

#include "platform/ui/gdi.h"
#include "platform/ui/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plat::ui;
    const Image image = Image::FromMemory(data, size);
    if (!image.empty()) {
        static BitmapPtr target = Bitmap::Create(32, 32);
        Graphics g(target);
        g.DrawImage(image, RectF{0.5f, 0.5f, 31.0f, 17.0f});
    }
    return 0;
}
