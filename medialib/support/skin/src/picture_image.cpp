// CPictureImage: an OLE picture (BMP or GIF) read from an "IMAGE" resource
// or a file, measured in device pixels and rendered the right way up.
#include "mls/skin/mul_div.h"
#include "mls/skin/skin_image.h"
#include "platform/framework/fw_file.h"
#include "platform/module_resources.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/map_mode.h"

namespace ui = plat::ui;
using plat::fw::CArchive;
using plat::fw::CArchiveStream;
using plat::fw::CFile;
using plat::fw::CMemFile;

namespace {

// HIMETRIC units are hundredths of a millimetre, so one inch holds 2540 of them.
constexpr int kHimetricPerInch = 2540;

// Reads a picture through an archive stream over the file.
BOOL LoadThroughArchive(CPictureImage* picture, CFile* file) {
    // The archive reads the file through a 4096-byte buffer, and both it and the stream live only
    // for this call, so the picture must have read all it needs before LoadFromStream returns.
    CArchive archive(file, CArchive::load, 4096);
    auto* stream = new CArchiveStream(&archive);
    // This reference is the one given up below, once the load has returned.
    stream->AddRef();
    const BOOL loaded = picture->LoadFromStream(stream);
    stream->Release();
    return loaded;
}

// HIMETRIC to device pixels for the DC. A metric mapping mode scales
// HIMETRIC by the device's own pixels per inch too, so one rule serves all.
SIZE HimetricToDevice(CDC* dc, long width, long height) {
    // Example: a picture 5080 HIMETRIC wide (two inches) on a device with 96 pixels per inch gives
    // MulDiv(5080, 96, 2540) = 192 pixels.
    return SIZE{MulDiv(width, dc->GetDeviceCaps(ui::LOGPIXELSX), kHimetricPerInch),
                MulDiv(height, dc->GetDeviceCaps(ui::LOGPIXELSY), kHimetricPerInch)};
}

}  // namespace

CPictureImage::~CPictureImage() {
    Release();
}

// Safe to call any number of times: the pointer is cleared once its reference is dropped, so the
// destructor and a later load never release it twice.
void CPictureImage::Release() {
    if (m_pPicture != nullptr) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    }
}

BOOL CPictureImage::LoadFromStream(plat::com::IStream* stream) {
    // The old picture goes first, so a load that fails leaves the image empty rather than still
    // holding the previous one.
    Release();
    plat::fw::IPicture* picture = nullptr;
    if (plat::fw::OleLoadPicture(stream, 0, FALSE, plat::fw::IPicture::kIid,
                                 reinterpret_cast<void**>(&picture)) < 0 ||
        picture == nullptr) {
        return FALSE;
    }
    m_pPicture = picture;
    return TRUE;
}

BOOL CPictureImage::LoadFromResource(UINT id) {
    HMODULE module = plat::AfxGetResourceHandle();
    // Looks for a resource of the custom type "IMAGE" in the current resource module; when none
    // matches, the earlier picture is kept because Release has not run yet.
    HRSRC resource = plat::FindResourceW(module, MAKEINTRESOURCEW(id), u"IMAGE");
    if (resource == nullptr) {
        return FALSE;
    }
    plat::HGLOBAL loaded = plat::LoadResource(module, resource);
    const auto* bytes = static_cast<const BYTE*>(plat::LockResource(loaded));
    if (bytes == nullptr) {
        return FALSE;
    }
    // The memory file reads the locked resource bytes in place, so the resource is freed only
    // after the load has read them.
    CMemFile file(bytes, plat::SizeofResource(module, resource));
    const BOOL result = LoadThroughArchive(this, &file);
    plat::FreeResource(loaded);
    return result;
}

BOOL CPictureImage::LoadFromFile(LPCWSTR path) {
    CFile file;
    // shareDenyWrite lets other readers open the file but keeps writers out while it is read.
    if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        return FALSE;
    }
    return LoadThroughArchive(this, &file);
}

// Either out pointer may be null; both values are zero when no picture is loaded.
void CPictureImage::GetHimetricSize(long* width, long* height) {
    int32_t w = 0;
    int32_t h = 0;
    if (m_pPicture != nullptr) {
        m_pPicture->get_Width(&w);
        m_pPicture->get_Height(&h);
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}

SIZE CPictureImage::GetSize(CDC* dc) {
    if (m_pPicture == nullptr) {
        return SIZE{0, 0};
    }
    long width = 0;
    long height = 0;
    GetHimetricSize(&width, &height);
    if (dc != nullptr) {
        return HimetricToDevice(dc, width, height);
    }
    // With no DC given, a screen information context supplies the pixels per inch.
    CDC screen;
    screen.CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    return HimetricToDevice(&screen, width, height);
}

SIZE CPictureImage::GetSize(HDC hdc) {
    return GetSize(hdc != nullptr ? CDC::FromHandle(hdc) : nullptr);
}

BOOL CPictureImage::Render(HDC hdc, int left, int top, int right, int bottom) {
    return Render(CDC::FromHandle(hdc), left, top, right, bottom, FALSE, nullptr);
}

BOOL CPictureImage::Render(CDC* dc, int left, int top, int right, int bottom, BOOL transparent,
                           LPCRECT bounds) {
    if (m_pPicture == nullptr || dc == nullptr) {
        return FALSE;
    }
    // All four edges zero means the picture's own size with its corner at (0, 0); for example, a
    // 192 by 96 pixel picture then fills (0, 0, 192, 96).
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        const SIZE size = GetSize(dc);
        right = size.cx;
        bottom = size.cy;
    }
    int32_t width = 0;
    int32_t height = 0;
    // m_hrSize ends up holding the result of the height query, because it overwrites the width's
    // result.
    m_hrSize = m_pPicture->get_Width(&width);
    m_hrSize = m_pPicture->get_Height(&height);
    // Transparency is buffered only on screen, and a printing DC gets the plain render below. When
    // the buffer cannot be made nothing is drawn, yet TRUE is still returned.
    if (transparent && !dc->IsPrinting()) {
        const RECT rect{left, top, right, bottom};
        CMemTransDC memory(dc, rect);
        if (memory.IsBuffered()) {
            // The source starts at the bottom edge (HIMETRIC y = height) and runs by -height, so
            // the picture comes out the right way up.
            m_pPicture->Render(memory.GetSafeHdc(), left, top, right - left, bottom - top, 0,
                               height, width, -height, bounds);
        }
        return TRUE;
    }
    m_pPicture->Render(dc->GetSafeHdc(), left, top, right - left, bottom - top, 0, height, width,
                       -height, bounds);
    return TRUE;
}

HBITMAP CPictureImage::GetHandle() {
    uint32_t handle = 0;
    // The picture reports its handle as a 32-bit value, which is widened to pointer size to become
    // an HBITMAP.
    if (m_pPicture == nullptr || m_pPicture->get_Handle(&handle) < 0) {
        return nullptr;
    }
    return reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle));
}
