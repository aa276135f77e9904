// CSkinImage: an image of the control's skin, loaded from an "IMAGE"
// resource of the control's resource module (or a file) and drawn stretched
// into a rectangle. The OLE picture route (CPictureImage: BMP and GIF)
// serves first; the outside decoder (image_decoder.h), when installed,
// takes the images the picture route cannot read. CMemTransDC is the
// picture route's copy with magenta as the transparent colour.
//
// All users run on the control's window thread; the decoder factory is
// shared by every image and released with the last one.
#pragma once

#include "mls/skin/image_decoder.h"
#include "mls/skin/window_names.h"
#include "platform/framework/fw_picture.h"

class CPictureImage {
public:
    CPictureImage() = default;
    ~CPictureImage();
    CPictureImage(const CPictureImage&) = delete;
    CPictureImage& operator=(const CPictureImage&) = delete;

    BOOL LoadFromResource(UINT id);
    BOOL LoadFromFile(LPCWSTR path);
    BOOL LoadFromStream(plat::com::IStream* stream);
    void Release();
    // Device pixels for the DC (the screen when none); 0 x 0 without a picture.
    SIZE GetSize(HDC hdc);
    SIZE GetSize(CDC* dc);
    // An all-zero rectangle draws the picture at its own size at (0, 0).
    BOOL Render(HDC hdc, int left, int top, int right, int bottom);
    BOOL Render(CDC* dc, int left, int top, int right, int bottom, BOOL transparent,
                LPCRECT bounds = nullptr);
    HBITMAP GetHandle();
    void GetHimetricSize(long* width, long* height);
    plat::fw::IPicture* GetPicture() const { return m_pPicture; }

private:
    plat::fw::IPicture* m_pPicture = nullptr;
    plat::HResult m_hrSize = 0;
};

class CSkinImage {
public:
    CSkinImage();
    ~CSkinImage();
    CSkinImage(const CSkinImage&) = delete;
    CSkinImage& operator=(const CSkinImage&) = delete;

    BOOL LoadFromResource(UINT id, LPCWSTR format = nullptr);
    BOOL LoadFromFile(LPCWSTR path);
    SIZE GetSize(HDC hdc);
    SIZE GetSize(CDC* dc = nullptr);
    BOOL Draw(HDC hdc, int left, int top, int right, int bottom);
    BOOL Draw(CDC* dc, int left, int top, int right, int bottom, BOOL transparent = FALSE);
    BOOL DrawTransparent(CDC* dc, int x, int y, int width, int height);
    // Picture route only (0 / nothing / null otherwise).
    void GetHimetricSize(long* width, long* height);
    void ReleasePicture();
    plat::fw::IPicture* GetPicture();

    // Tests: whether the decoder route serves this image.
    BOOL UsesDecoder() const { return !m_bPictureRoute; }

private:
    BOOL DecoderLoad(UINT id, LPCWSTR format, LPCWSTR path);

    BOOL m_bPictureRoute = TRUE;
    ISkinDecodedImage* m_pDecoded = nullptr;
    CPictureImage m_picture;
};

// A memory DC over a rectangle of the target whose content is copied back
// with magenta (RGB 255, 0, 255) left out. A printing target is drawn into
// straight. A rectangle whose bitmap would pass the drawing layer's limits
// gets no buffer: nothing is drawn and nothing copied.
class CMemTransDC : public CDC {
public:
    CMemTransDC(CDC* target, const RECT& rect);
    ~CMemTransDC() override;
    CMemTransDC(const CMemTransDC&) = delete;
    CMemTransDC& operator=(const CMemTransDC&) = delete;

    static void TransparentCopy(CDC* target, CDC* memory, const RECT& rect, COLORREF transparent);
    BOOL IsBuffered() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pTarget = nullptr;
    RECT m_rect{};
    BOOL m_bMemDC = FALSE;
};
