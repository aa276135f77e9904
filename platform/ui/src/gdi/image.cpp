// PNG images. The header is checked before decoding, so a damaged or huge
// file fails cleanly to an empty image instead of a large allocation.
#include <cstring>

#include "gdi_internal.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

namespace plat::ui {

using namespace detail;

namespace {

// The eight bytes that begin every PNG file.
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A cursor over in-memory PNG bytes for cairo's stream reader. offset never exceeds size.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // Since offset never exceeds size, size - offset cannot wrap. A request past the end fails
    // rather than reading short.
    if (length > r->size - r->offset) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(out, r->data + r->offset, length);
    r->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// Reads a whole file (native path) up to the size limit.
ImageStatus ReadNative(const std::string& path, std::string* bytes) {
    std::error_code error;
    // file_too_large becomes TooLarge, and any other failure is reported as FileNotFound.
    auto content = fs::ReadNativeFile(path, &error, {.maxBytes = kMaxImageFileBytes});
    if (!content) {
        return error == std::errc::file_too_large ? ImageStatus::TooLarge
                                                  : ImageStatus::FileNotFound;
    }
    *bytes = std::move(*content);
    return ImageStatus::Ok;
}

// Declared ahead because its body needs ImageAccess.
Image Failed(ImageStatus status);

}  // namespace

// Sets an Image's private members for every factory in this file.
struct ImageAccess {
    static Image Make(BitmapPtr bitmap, ImageStatus status);
};

Image ImageAccess::Make(BitmapPtr bitmap, ImageStatus status) {
    Image image;
    image.bitmap_ = std::move(bitmap);
    image.status_ = status;
    return image;
}

namespace {

Image Failed(ImageStatus status) {
    return ImageAccess::Make(nullptr, status);
}

}  // namespace

Image Image::FromMemory(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // 33 bytes hold the signature and a whole IHDR chunk: 4 length, 4 type, 13 data and 4 CRC
    // bytes.
    if (data == nullptr || size < 33 || std::memcmp(bytes, kSignature, 8) != 0) {
        return Failed(ImageStatus::InvalidFormat);
    }
    // Memory input bypasses ReadNative's limit, so the size is checked here too.
    if (size > kMaxImageFileBytes) {
        return Failed(ImageStatus::TooLarge);
    }
    // The first chunk must be IHDR of 13 bytes: width and height come first.
    if (BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return Failed(ImageStatus::InvalidFormat);
    }
    const uint32_t width = BigEndian32(bytes + 16);
    const uint32_t height = BigEndian32(bytes + 20);
    if (width == 0 || height == 0) {
        return Failed(ImageStatus::InvalidFormat);
    }
    // Checking before decoding stops a damaged header from sizing a huge surface. The product is
    // taken in 64 bits so large sides cannot overflow.
    if (width > static_cast<uint32_t>(kMaxBitmapSide) ||
        height > static_cast<uint32_t>(kMaxBitmapSide) ||
        int64_t{width} * height > kMaxBitmapPixels) {
        return Failed(ImageStatus::TooLarge);
    }
    Reader reader{bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadBytes, &reader);
    // Cairo returns an error surface on failure, and that surface must still be destroyed.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return Failed(ImageStatus::InvalidFormat);
    }
    if (cairo_image_surface_get_format(decoded) != CAIRO_FORMAT_ARGB32) {
        // Opaque and grey images become 32-bit ARGB with alpha 255.
        const int w = cairo_image_surface_get_width(decoded);
        const int h = cairo_image_surface_get_height(decoded);
        // Painting onto a fresh ARGB32 surface converts the other formats.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, decoded, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(decoded);
        decoded = argb;
    }
    BitmapPtr bitmap = BitmapFromSurface(decoded);
    if (!bitmap) {
        return Failed(ImageStatus::InvalidFormat);
    }
    return ImageAccess::Make(std::move(bitmap), ImageStatus::Ok);
}

Image Image::FromFileUtf8(std::string_view path) {
    // A path that cannot be converted counts as not found.
    const auto native = ToNativePathUtf8(path);
    if (!native) {
        return Failed(ImageStatus::FileNotFound);
    }
    std::string bytes;
    const ImageStatus status = ReadNative(*native, &bytes);
    if (status != ImageStatus::Ok) {
        return Failed(status);
    }
    return FromMemory(bytes.data(), bytes.size());
}

Image Image::FromFile(WStringView path) {
    return FromFileUtf8(Utf16ToUtf8(path));
}

Image Image::FromBitmap(BitmapPtr bitmap) {
    if (!bitmap) {
        return Failed(ImageStatus::InvalidFormat);
    }
    return ImageAccess::Make(std::move(bitmap), ImageStatus::Ok);
}

// A failed image reports 0 by 0.
int Image::Width() const {
    return bitmap_ ? bitmap_->Width() : 0;
}

int Image::Height() const {
    return bitmap_ ? bitmap_->Height() : 0;
}

}  // namespace plat::ui
