// Pictures from outside bytes: BMP and GIF through OleLoadPicture (a stream
// over a global memory block), rendered when they load.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/com/stream.h"
#include "platform/framework/fw_picture.h"
#include "platform/ui/gdi/handles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plat;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    com::IStream* stream = nullptr;
    if (com::CreateStreamOnHGlobal(block, true, &stream) != S_OK) {
        GlobalFree(block);
        return 0;
    }
    fw::IPicture* picture = nullptr;
    const HResult hr = fw::OleLoadPicture(stream, 0, FALSE, fw::IPicture::kIid,
                                          reinterpret_cast<void**>(&picture));
    stream->Release();
    if (hr == S_OK) {
        int32_t w = 0;
        int32_t h = 0;
        picture->get_Width(&w);
        picture->get_Height(&h);
        if (w <= 0 || h <= 0) {
            std::abort();  // a loaded picture has a size
        }
        ui::Dc dc = ui::CreateCompatibleDC(nullptr);
        ui::BitmapPtr target = ui::Bitmap::Create(8, 8);
        dc.SelectBitmap(target);
        picture->Render(ui::HandleOf(dc), 0, 0, 8, 8, 0, h, w, -h, nullptr);
        picture->Release();
    } else if (picture != nullptr) {
        std::abort();  // a failure hands out nothing
    }
    return 0;
}
