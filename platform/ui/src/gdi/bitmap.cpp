// Bitmaps: cairo image surfaces with a lock and the texts drawn into them.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace plat::ui {

using namespace detail;

namespace {

// The pixels of an image surface, 4 bytes each in rows `stride` apart.
// Opening the view completes drawing still pending on the surface.
class SurfacePixels {
public:
    // The flush makes cairo finish pending drawing before the raw memory is read or written.
    explicit SurfacePixels(cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        stride_ = cairo_image_surface_get_stride(surface);
        data_ = cairo_image_surface_get_data(surface);
    }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The multiplication is done in size_t so that y times stride cannot overflow int on tall
    // surfaces.
    unsigned char* Row(int y) const { return data_ + static_cast<size_t>(y) * stride_; }
    unsigned char* At(int x, int y) const { return Row(y) + static_cast<size_t>(x) * 4; }
    // Counts only the bytes of visible pixels. The stride may be larger, so row copies use this
    // and not the stride.
    size_t RowBytes() const { return static_cast<size_t>(width) * 4; }

    int width = 0;
    int height = 0;

private:
    int stride_ = 0;
    unsigned char* data_ = nullptr;
};

}  // namespace

struct BitmapFactory {
    // Wraps an Impl in a Bitmap and hands it out as a shared pointer; the Bitmap takes ownership
    // of the Impl.
    static BitmapPtr Make(std::unique_ptr<Bitmap::Impl> impl) {
        return BitmapPtr(new Bitmap(std::move(impl)));
    }
};

// The Impl owns its surface reference and releases it here.
Bitmap::Impl::~Impl() {
    if (surface != nullptr) {
        cairo_surface_destroy(surface);
    }
}

Bitmap::Bitmap(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Bitmap::~Bitmap() = default;

std::shared_ptr<Bitmap> Bitmap::Create(int width, int height) {
    // The pixel count is computed in int64_t, so large sides cannot overflow int before the
    // comparison.
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        int64_t{width} * height > kMaxBitmapPixels) {
        return nullptr;
    }
    // BitmapFromSurface rejects a surface in an error state, so a failed cairo allocation also
    // yields null.
    return BitmapFromSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

int Bitmap::Width() const {
    return cairo_image_surface_get_width(impl_->surface);
}

int Bitmap::Height() const {
    return cairo_image_surface_get_height(impl_->surface);
}

// Returns the raw 32-bit premultiplied ARGB value in native byte order, and 0 for a coordinate
// outside the bitmap.
uint32_t Bitmap::Pixel(int x, int y) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const SurfacePixels pixels(impl_->surface);
    if (!pixels.Contains(x, y)) {
        return 0;
    }
    uint32_t value;
    std::memcpy(&value, pixels.At(x, y), 4);
    return value;
}

void Bitmap::SetPixel(int x, int y, uint32_t premultipliedArgb) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const SurfacePixels pixels(impl_->surface);
    if (!pixels.Contains(x, y)) {
        return;
    }
    std::memcpy(pixels.At(x, y), &premultipliedArgb, 4);
    // Direct memory writes must be reported to cairo. Only the one changed pixel is marked dirty.
    cairo_surface_mark_dirty_rectangle(impl_->surface, x, y, 1, 1);
}

std::vector<uint32_t> Bitmap::CopyPixels() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const SurfacePixels pixels(impl_->surface);
    // The output is tightly packed, width values per row, and the surface's stride padding is
    // dropped.
    std::vector<uint32_t> out(static_cast<size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(out.data() + static_cast<size_t>(y) * pixels.width, pixels.Row(y),
                    pixels.RowBytes());
    }
    return out;
}

// The caller must supply at least height rows of width*4 bytes, each strideBytes apart; the sizes
// are not checked here.
void Bitmap::WritePixels(const uint32_t* pixels, size_t strideBytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const SurfacePixels target(impl_->surface);
    const auto* src = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < target.height; ++y) {
        std::memcpy(target.Row(y), src + static_cast<size_t>(y) * strideBytes, target.RowBytes());
    }
    cairo_surface_mark_dirty(impl_->surface);
}

void Bitmap::Fill(uint32_t premultipliedArgb) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const SurfacePixels pixels(impl_->surface);
    for (int y = 0; y < pixels.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels.Row(y));
        std::fill(row, row + pixels.width, premultipliedArgb);
    }
    cairo_surface_mark_dirty(impl_->surface);
    // The whole image is overwritten, so no earlier drawn text remains visible.
    impl_->texts.clear();
}

std::shared_ptr<Bitmap> Bitmap::Clone() const {
    // Create takes no bitmap mutex, and Width and Height only read the surface, so this runs
    // before any lock is held.
    auto copy = Create(Width(), Height());
    if (!copy) {
        return nullptr;
    }
    // scoped_lock takes both mutexes without a fixed order, which avoids deadlock with another
    // thread locking the same pair the other way round.
    std::scoped_lock lock(impl_->mutex, copy->impl_->mutex);
    cairo_t* cr = cairo_create(copy->impl_->surface);
    // The SOURCE operator copies alpha exactly instead of blending the source over the new
    // transparent surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, impl_->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    copy->impl_->texts = impl_->texts;
    return copy;
}

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool Bitmap::SavePng(std::string_view path) const {
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // The PNG is encoded into memory under the lock. The file is written after the lock is
        // released, so disk I/O does not block drawing.
        if (cairo_surface_write_to_png_stream(impl_->surface, AppendBytes, &bytes) !=
            CAIRO_STATUS_SUCCESS) {
            return false;
        }
    }
    return WriteFileAtomicUtf8(path, bytes);
}

std::vector<std::string> Bitmap::DrawnTexts() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->texts;
}

void Bitmap::ClearDrawnTexts() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->texts.clear();
}

namespace detail {

// Takes ownership of the surface: on failure the surface is destroyed, and on success the new
// Bitmap releases it.
BitmapPtr BitmapFromSurface(cairo_surface_t* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto impl = std::make_unique<Bitmap::Impl>();
    impl->surface = surface;
    return BitmapFactory::Make(std::move(impl));
}

void CopyOverlappingPixels(const Bitmap& from, Bitmap& to) {
    std::scoped_lock lock(from.impl().mutex, to.impl().mutex);
    cairo_t* cr = cairo_create(to.impl().surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from.impl().surface, 0, 0);
    // Copies only the top-left area that both bitmaps share. Pixels of `to` outside it keep their
    // values.
    cairo_rectangle(cr, 0, 0, std::min(from.Width(), to.Width()),
                    std::min(from.Height(), to.Height()));
    cairo_fill(cr);
    cairo_destroy(cr);
}

// Gives raw access to the surface. Drawing on it directly goes with holding MutexOf for the same
// bitmap.
cairo_surface_t* SurfaceOf(const Bitmap& bitmap) {
    return bitmap.impl().surface;
}

std::mutex& MutexOf(const Bitmap& bitmap) {
    return bitmap.impl().mutex;
}

// The caller holds the bitmap's mutex. At most 256 texts are kept, and empty strings are skipped.
void RecordTextLocked(const Bitmap& bitmap, const std::string& text) {
    constexpr size_t kMaxTexts = 256;
    auto& texts = bitmap.impl().texts;
    if (texts.size() < kMaxTexts && !text.empty()) {
        texts.push_back(text);
    }
}

void CopyTextsLocked(const Bitmap& from, const Bitmap& to) {
    to.impl().texts = from.impl().texts;
}

bool WriteFileAtomicUtf8(std::string_view path, const std::string& bytes) {
    const auto native = ToNativePathUtf8(path);
    // Fails on a path that cannot be converted or that converts to an empty native path. The file
    // is written atomically with mode 0644.
    return native && !native->empty() && fs::WriteNativeFileAtomic(*native, bytes, 0644);
}

}  // namespace detail
}  // namespace plat::ui
