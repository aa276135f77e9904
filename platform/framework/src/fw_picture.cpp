// OLE pictures over the layer's BMP and GIF readers.
#include "platform/framework/fw_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/com/object.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/pictures/decode.h"

namespace plat::fw {

// Assumes 96 pixels per inch, with 2540 HIMETRIC units to the inch: 96 px gives 2540, and 100 px
// gives 2645.8, rounded to 2646.
int32_t PixelsToHimetric(int pixels) {
    return static_cast<int32_t>(std::lround(pixels * 2540.0 / 96.0));
}

// The inverse, with rounding, so 2646 comes back as 100 pixels.
int HimetricToPixels(int32_t himetric) {
    return static_cast<int>(std::lround(himetric * 96.0 / 2540.0));
}

namespace {

class Picture final : public com::ComObject<IPicture> {
public:
    // The GDI handle adopts the same bitmap and is deleted with the picture. bitmap_ is set only
    // here, which keeps the cached flip below valid.
    explicit Picture(ui::BitmapPtr bitmap)
        : bitmap_(std::move(bitmap)), handle_(ui::AdoptBitmap(bitmap_)) {}
    ~Picture() override { ui::DeleteObject(handle_); }

    HResult get_Handle(uint32_t* handle) override {
        if (handle == nullptr) {
            return E_POINTER;
        }
        *handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle_));
        return S_OK;
    }
    HResult get_Type(short* type) override {
        if (type == nullptr) {
            return E_POINTER;
        }
        *type = PICTYPE_BITMAP;
        return S_OK;
    }
    HResult get_Width(int32_t* himetric) override {
        if (himetric == nullptr) {
            return E_POINTER;
        }
        *himetric = PixelsToHimetric(bitmap_->Width());
        return S_OK;
    }
    HResult get_Height(int32_t* himetric) override {
        if (himetric == nullptr) {
            return E_POINTER;
        }
        *himetric = PixelsToHimetric(bitmap_->Height());
        return S_OK;
    }
    HResult Render(HDC hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc,
                   int32_t ySrc, int32_t cxSrc, int32_t cySrc, LPCRECT) override {
        ui::Dc* dc = ui::DcFromHandle(hdc);
        // Zero destination or source extents are refused before anything is allocated.
        if (dc == nullptr || !*dc || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) {
            return E_INVALIDARG;
        }
        // HIMETRIC y grows upwards from the picture's bottom edge.
        const int h = bitmap_->Height();
        const int left = HimetricToPixels(xSrc);
        const int right = HimetricToPixels(xSrc + cxSrc);
        // Source y is measured from the bottom, so rows count down from h. For a 100-pixel-high
        // picture with ySrc 2646 and cySrc -2646, rowA is 0 and rowB is 100, giving rows 0 to 100
        // of the unflipped bitmap.
        const int rowA = h - HimetricToPixels(ySrc);
        const int rowB = h - HimetricToPixels(ySrc + cySrc);
        ui::BitmapPtr source = bitmap_;
        int top = std::min(rowA, rowB);
        int bottom = std::max(rowA, rowB);
        if (cySrc > 0) {
            // A positive source height reads the picture bottom side up.
            source = Flipped();
            // With ySrc 0 and cySrc 2646, the rows are again 0 to 100, mirrored into the flipped
            // bitmap's rows h - bottom to h - top. The picture therefore draws upside down.
            const int t = h - bottom;
            bottom = h - top;
            top = t;
        }
        const ui::Rect from{std::min(left, right), top, std::max(left, right), bottom};
        // Scaled by whole pixels (no smoothing), as pictures are stretched.
        ui::BitmapPtr scaled = Scaled(source, from, std::abs(cx), std::abs(cy));
        if (!scaled) {
            return E_OUTOFMEMORY;
        }
        ui::Dc memory = ui::CreateCompatibleDC(dc);
        memory.SelectBitmap(scaled);
        ui::BlendFunction blend;
        // The blend uses each pixel's own alpha.
        blend.alphaFormat = ui::AC_SRC_ALPHA;
        const ui::Rect to{std::min(x, x + cx), std::min(y, y + cy), std::max(x, x + cx),
                          std::max(y, y + cy)};
        return ui::AlphaBlend(*dc, to, memory, ui::Rect{0, 0, std::abs(cx), std::abs(cy)}, blend)
                   ? S_OK
                   : E_FAIL;
    }

private:
    // The part `from` of `source` at w x h, nearest pixel.
    static ui::BitmapPtr Scaled(const ui::BitmapPtr& source, const ui::Rect& from, int w, int h) {
        ui::BitmapPtr out = ui::Bitmap::Create(w, h);
        // An empty source rectangle returns the new bitmap without copying any pixels into it.
        if (!out || from.IsEmpty()) {
            return out;
        }
        const std::vector<uint32_t> px = source->CopyPixels();
        const int sw = source->Width();
        const int sh = source->Height();
        std::vector<uint32_t> dst(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int yy = 0; yy < h; ++yy) {
            // Nearest pixel: output row yy takes source row from.top + yy*from.Height()/h,
            // computed in 64 bits. For a 100-row source scaled to 50 rows, output row 1 reads
            // from.top + 2. Clamping keeps the index inside the bitmap.
            const int sy =
                std::clamp(from.top + static_cast<int>(int64_t{yy} * from.Height() / h), 0, sh - 1);
            for (int xx = 0; xx < w; ++xx) {
                const int sx = std::clamp(
                    from.left + static_cast<int>(int64_t{xx} * from.Width() / w), 0, sw - 1);
                dst[static_cast<size_t>(yy) * w + xx] = px[static_cast<size_t>(sy) * sw + sx];
            }
        }
        // Each row is w 32-bit pixels, hence a stride of w*4 bytes.
        out->WritePixels(dst.data(), static_cast<size_t>(w) * 4);
        return out;
    }

    ui::BitmapPtr Flipped() {
        // Built once on first use and reused by later renders.
        if (!flipped_) {
            const int w = bitmap_->Width();
            const int h = bitmap_->Height();
            std::vector<uint32_t> px = bitmap_->CopyPixels();
            std::vector<uint32_t> out(px.size());
            for (int row = 0; row < h; ++row) {
                std::copy_n(px.begin() + static_cast<ptrdiff_t>(row) * w, w,
                            out.begin() + static_cast<ptrdiff_t>(h - 1 - row) * w);
            }
            flipped_ = ui::Bitmap::Create(w, h);
            flipped_->WritePixels(out.data(), static_cast<size_t>(w) * 4);
        }
        return flipped_;
    }

    ui::BitmapPtr bitmap_;
    ui::BitmapPtr flipped_;
    HBITMAP handle_;
};

}  // namespace

HResult OleLoadPicture(com::IStream* stream, int32_t size, BOOL, const com::Iid& iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    if (stream == nullptr) {
        return E_POINTER;
    }
    // Only IPicture or IUnknown can be asked for. Anything else is refused before the stream is
    // read.
    if (!com::AnswersFor<IPicture>(iid) && iid != com::IUnknown::kIid) {
        return E_NOINTERFACE;
    }
    // A positive size caps the read; zero or a negative size means read up to the layer's image
    // limit. A size above that limit is refused.
    const size_t limit = size > 0 ? static_cast<size_t>(size) : ui::kMaxImageFileBytes;
    if (limit > ui::kMaxImageFileBytes) {
        return CTL_E_INVALIDPICTURE;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    while (bytes.size() < limit) {
        uint32_t read = 0;
        const auto want = static_cast<uint32_t>(std::min(sizeof chunk, limit - bytes.size()));
        // Reading stops at the limit, at a failed read, or at the end of the stream. Whatever was
        // read by then is sniffed.
        if (stream->Read(chunk, want, &read) < 0 || read == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    const ui::PictureFormat format = ui::SniffPictureFormat(bytes);
    // Only BMP and GIF are accepted, whatever else the decoder may know.
    if (format != ui::PictureFormat::Bmp && format != ui::PictureFormat::Gif) {
        return CTL_E_INVALIDPICTURE;
    }
    ui::Image image = ui::DecodePicture(bytes);
    if (!image.bitmap()) {
        return CTL_E_INVALIDPICTURE;
    }
    auto* picture = new Picture(image.bitmap());
    return com::CreateAndQuery(picture, iid, out);
}

}  // namespace plat::fw
