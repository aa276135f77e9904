// The outside image decoder the skin image can use when it is installed:
// an in-process component whose factory makes image objects that load an
// image from a file or a resource, report its size and draw it. Nothing of
// the suite registers one; without it the skin image keeps to OLE
// pictures. Both are dispatch-based interfaces; the calls go through the
// slots after those of IDispatch, in the order below.
#pragma once

#include <cstdint>

#include "mls/skin/window_names.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

class ISkinDecodedImage : public plat::com::IDispatch {
public:
    static constexpr plat::com::Iid kIid =
        plat::com::MakeGuid("2C0F9E41-7A3B-4E55-9B1D-6E2A8C4F0D17");
    using Base = plat::com::IDispatch;

    virtual plat::HResult LoadFile(plat::com::BSTR path) = 0;
    virtual plat::HResult GetSize(int32_t* width, int32_t* height) = 0;
    virtual plat::HResult Draw(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // `format`: 1 bmp, 2 gif, 3 jpeg, 4 png, 5 ico, 0 unknown.
    virtual plat::HResult LoadResource(HRSRC resource, uint8_t format, HMODULE module) = 0;

protected:
    ~ISkinDecodedImage() = default;
};

class ISkinImageDecoder : public plat::com::IDispatch {
public:
    static constexpr plat::com::Iid kIid =
        plat::com::MakeGuid("5F21FC66-D76B-48DD-94C0-278F8E677C3C");
    using Base = plat::com::IDispatch;

    virtual plat::HResult CreateImage(ISkinDecodedImage** image) = 0;

protected:
    ~ISkinImageDecoder() = default;
};

inline constexpr plat::com::Clsid CLSID_SkinImageDecoder =
    plat::com::MakeGuid("77272D62-F21A-4D7B-9D44-AE04220B9086");

// The format code of a format text ("bmp", "gif", "jpg"/"jpeg", "png",
// "ico", any case); 0 for anything else or none.
uint8_t SkinImageFormatCode(LPCWSTR format);
