// CSkinImage: the picture route first, the outside decoder for what the
// picture route cannot read, and the size and drawing of whichever serves.
#include <atomic>

#include "mls/skin/skin_image.h"
#include "platform/com/activation.h"
#include "platform/module_resources.h"

namespace {

// Shared by every skin image: the decoder's factory and how many images
// took an object from it.
ISkinImageDecoder* g_factory = nullptr;
std::atomic<int32_t> g_useCount{0};

}  // namespace

uint8_t SkinImageFormatCode(LPCWSTR format) {
    if (format == nullptr) {
        return 0;
    }
    std::u16string text(format);
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    if (text == u"bmp") {
        return 1;
    }
    if (text == u"gif") {
        return 2;
    }
    if (text == u"jpg" || text == u"jpeg") {
        return 3;
    }
    if (text == u"png") {
        return 4;
    }
    if (text == u"ico") {
        return 5;
    }
    return 0;
}

CSkinImage::CSkinImage() = default;

CSkinImage::~CSkinImage() {
    if (m_pDecoded != nullptr) {
        m_pDecoded->Release();
        m_pDecoded = nullptr;
    }
    if (--g_useCount <= 0 && g_factory != nullptr) {
        g_factory->Release();
        g_factory = nullptr;
    }
    m_picture.Release();
}

// The decoder route: a new image object from the shared factory, loaded
// from the resource (or the file). FALSE when the route is unavailable or
// the load fails; the picture route flag is set by the caller.
BOOL CSkinImage::DecoderLoad(UINT id, LPCWSTR format, LPCWSTR path) {
    if (g_factory == nullptr) {
        ISkinImageDecoder* factory = nullptr;
        if (plat::com::CoCreateInstance(CLSID_SkinImageDecoder, nullptr,
                                        plat::com::CLSCTX_INPROC_SERVER, ISkinImageDecoder::kIid,
                                        reinterpret_cast<void**>(&factory)) < 0 ||
            factory == nullptr) {
            return -1;
        }
        g_factory = factory;
    }
    if (m_pDecoded != nullptr) {
        // The image counts once however often it loads: the count drops with
        // the object it gives back, or the factory would never be released.
        m_pDecoded->Release();
        m_pDecoded = nullptr;
        --g_useCount;
    }
    ISkinDecodedImage* image = nullptr;
    if (g_factory->CreateImage(&image) < 0 || image == nullptr) {
        return -1;
    }
    m_pDecoded = image;
    ++g_useCount;
    plat::HResult hr;
    if (path != nullptr) {
        plat::com::UniqueBstr text(plat::com::SysAllocString(path));
        hr = m_pDecoded->LoadFile(text.Get());
    } else {
        HMODULE module = plat::AfxGetResourceHandle();
        HRSRC resource = plat::FindResourceW(module, MAKEINTRESOURCEW(id), u"IMAGE");
        if (resource == nullptr) {
            return -1;
        }
        hr = m_pDecoded->LoadResource(resource, SkinImageFormatCode(format), module);
        plat::FreeResource(plat::LoadResource(module, resource));
    }
    if (hr < 0) {
        return FALSE;
    }
    m_bPictureRoute = FALSE;
    return TRUE;
}

BOOL CSkinImage::LoadFromResource(UINT id, LPCWSTR format) {
    if (m_bPictureRoute && m_picture.LoadFromResource(id)) {
        return TRUE;
    }
    const BOOL decoded = DecoderLoad(id, format, nullptr);
    if (decoded != -1) {
        return decoded;
    }
    m_bPictureRoute = TRUE;
    return m_picture.LoadFromResource(id);
}

BOOL CSkinImage::LoadFromFile(LPCWSTR path) {
    if (path == nullptr) {
        return FALSE;
    }
    if (m_bPictureRoute && m_picture.LoadFromFile(path)) {
        return TRUE;
    }
    const BOOL decoded = DecoderLoad(0, nullptr, path);
    if (decoded != -1) {
        return decoded;
    }
    m_bPictureRoute = TRUE;
    return m_picture.LoadFromFile(path);
}

SIZE CSkinImage::GetSize(HDC hdc) {
    if (m_bPictureRoute) {
        return m_picture.GetSize(hdc);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (m_pDecoded != nullptr) {
        m_pDecoded->GetSize(&width, &height);
    }
    return SIZE{width, height};
}

SIZE CSkinImage::GetSize(CDC* dc) {
    if (m_bPictureRoute) {
        return m_picture.GetSize(dc);
    }
    return GetSize(dc != nullptr ? dc->GetSafeHdc() : HDC{});
}

BOOL CSkinImage::Draw(HDC hdc, int left, int top, int right, int bottom) {
    if (m_bPictureRoute) {
        return m_picture.Render(hdc, left, top, right, bottom);
    }
    if (m_pDecoded == nullptr) {
        return FALSE;
    }
    return m_pDecoded->Draw(hdc, left, top, right - left, bottom - top) >= 0 ? TRUE : FALSE;
}

BOOL CSkinImage::Draw(CDC* dc, int left, int top, int right, int bottom, BOOL transparent) {
    if (dc == nullptr) {
        return FALSE;
    }
    if (m_bPictureRoute) {
        return m_picture.Render(dc, left, top, right, bottom, transparent, nullptr);
    }
    return Draw(dc->GetSafeHdc(), left, top, right, bottom);
}

BOOL CSkinImage::DrawTransparent(CDC* dc, int x, int y, int width, int height) {
    return Draw(dc, x, y, x + width, y + height, TRUE);
}

void CSkinImage::GetHimetricSize(long* width, long* height) {
    if (width != nullptr) {
        *width = 0;
    }
    if (height != nullptr) {
        *height = 0;
    }
    if (m_bPictureRoute) {
        m_picture.GetHimetricSize(width, height);
    }
}

void CSkinImage::ReleasePicture() {
    if (m_bPictureRoute) {
        m_picture.Release();
    }
}

plat::fw::IPicture* CSkinImage::GetPicture() {
    return m_bPictureRoute ? m_picture.GetPicture() : nullptr;
}
