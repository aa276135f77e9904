// CImageCanvas: a 32-bit bitmap with alpha, drawn onto its target in one
// step.
#include "mls/skin/image_canvas.h"

namespace Gdiplus = plat::fw::Gdiplus;
namespace ui = plat::ui;

namespace SkinControl {

CImageCanvas::CImageCanvas(HDC target, int left, int top, int right, int bottom)
    : m_hdc(target), m_left(left), m_top(top), m_right(right), m_bottom(bottom) {
    m_pBitmap = new Gdiplus::Bitmap(right - left, bottom - top, Gdiplus::PixelFormat32bppARGB);
    m_status = m_pBitmap->GetLastStatus();
    if (m_status != Gdiplus::Ok) {
        Free();
        return;
    }
    m_pGraphics = new Gdiplus::Graphics(m_pBitmap);
    // The clip box is in the target's coordinates; the canvas starts at
    // (left, top) of them.
    RECT box{};
    ui::Dc* dc = ui::DcFromHandle(target);
    if (dc != nullptr && ui::GetClipBox(*dc, &box) != ui::RGN_ERROR) {
        m_status = m_pGraphics->SetClip(Gdiplus::Rect(box.left - left, box.top - top,
                                                      box.right - box.left, box.bottom - box.top));
    }
}

CImageCanvas::~CImageCanvas() {
    Free();
}

void CImageCanvas::Flush() {
    if (m_pBitmap == nullptr) {
        return;
    }
    Gdiplus::Graphics onTarget(m_hdc);
    m_status = onTarget.GetLastStatus();
    if (m_status == Gdiplus::Ok) {
        m_status = onTarget.DrawImage(m_pBitmap, m_left, m_top);
    }
    Free();
}

void CImageCanvas::Free() {
    delete m_pGraphics;
    m_pGraphics = nullptr;
    delete m_pBitmap;
    m_pBitmap = nullptr;
}

}  // namespace SkinControl
