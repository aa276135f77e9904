// SkinControl::CImageCanvas: an off-screen GDI+ canvas over a rectangle of
// a target DC. Callers draw into its graphics at the canvas's own
// coordinates ((0, 0) is the rectangle's top-left corner), clipped to the
// target's clip box; Flush draws the canvas onto the target at (left, top)
// with its per-pixel alpha and frees it.
#pragma once

#include "mls/skin/window_names.h"
#include "platform/framework/fw_gdiplus.h"

namespace SkinControl {

class CImageCanvas {
public:
    CImageCanvas(HDC target, int left, int top, int right, int bottom);
    // Frees what Flush did not.
    ~CImageCanvas();
    CImageCanvas(const CImageCanvas&) = delete;
    CImageCanvas& operator=(const CImageCanvas&) = delete;

    // Null once flushed, or when no canvas could be made.
    plat::fw::Gdiplus::Graphics* GetGraphics() const { return m_pGraphics; }
    plat::fw::Gdiplus::Status GetLastStatus() const { return m_status; }
    // Draws the canvas onto the target and frees it; later calls do nothing.
    void Flush();

private:
    void Free();

    plat::fw::Gdiplus::Graphics* m_pGraphics = nullptr;
    plat::fw::Gdiplus::Status m_status = plat::fw::Gdiplus::Ok;
    HDC m_hdc = nullptr;
    plat::fw::Gdiplus::Bitmap* m_pBitmap = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
};

}  // namespace SkinControl
