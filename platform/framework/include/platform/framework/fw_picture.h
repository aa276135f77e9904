// OLE pictures: OleLoadPicture reads a BMP or GIF (the first frame, with its
// transparent colour) from a stream into an `IPicture` whose size is in
// HIMETRIC units (hundredths of a millimetre; 2540 per inch at 96 pixels
// per inch) and that renders into a DC from a source rectangle in those
// units, y counted upwards: (0, height, width, -height) is the picture the
// right way up.
#pragma once

#include <cstdint>

#include "platform/com/stream.h"
#include "platform/framework/fw_types.h"

namespace plat::fw {

inline constexpr HResult CTL_E_INVALIDPICTURE = static_cast<HResult>(0x800A01E1u);
inline constexpr short PICTYPE_BITMAP = 1;

// Pixels at 96 per inch to HIMETRIC and back, rounded.
int32_t PixelsToHimetric(int pixels);
int HimetricToPixels(int32_t himetric);

class IPicture : public com::IUnknown {
public:
    static constexpr com::Iid kIid = com::MakeGuid("7BF80980-BF32-101A-8BBB-00AA00300CAB");
    using Base = com::IUnknown;
    // The picture's bitmap (owned by the picture: valid while it lives).
    virtual HResult get_Handle(uint32_t* handle) = 0;
    virtual HResult get_Type(short* type) = 0;
    virtual HResult get_Width(int32_t* himetric) = 0;
    virtual HResult get_Height(int32_t* himetric) = 0;
    // Draws source (x, y, cx, cy) in HIMETRIC into (x, y, cx, cy) pixels of
    // the DC, blending by the picture's alpha (a GIF's transparent colour).
    virtual HResult Render(HDC hdc, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc,
                           int32_t ySrc, int32_t cxSrc, int32_t cySrc, LPCRECT bounds) = 0;

protected:
    ~IPicture() = default;
};

// Reads the picture from the stream (`size` bytes, 0: to its end; at most
// the image file limit). E_POINTER / E_NOINTERFACE for bad arguments,
// CTL_E_INVALIDPICTURE for data that is no BMP or GIF or is damaged.
HResult OleLoadPicture(com::IStream* stream, int32_t size, BOOL runMode, const com::Iid& iid,
                       void** out);

}  // namespace plat::fw
