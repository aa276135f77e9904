// CMemDC: the window kit's double buffer. A paint handler makes one over
// its paint DC, draws everything into it, and the drawing reaches the
// target in one copy of the clipping box when the object goes. A printing
// target is drawn into straight.
#pragma once

#include "mls/skin/window_names.h"

class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // The area covered, in the target's logical coordinates.
    const CRect& GetRect() const { return m_rect; }
    // FALSE when the target prints, or when no buffer could be made for the
    // clipping box (then nothing is drawn or copied).
    BOOL IsBuffered() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};
