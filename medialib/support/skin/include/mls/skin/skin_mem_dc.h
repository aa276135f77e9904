// SkinControl::CSkinMemDC: a double buffer over a rectangle of a target DC.
// Drawing goes into GetDC() at the target's own coordinates and reaches the
// target in one copy when the object goes. With the theme library's
// buffered paint bound by the skin module it uses that (and can give the
// buffer one alpha); otherwise a memory DC whose copy covers only the
// target's clip box inside the rectangle.
#pragma once

#include "mls/skin/window_names.h"
#include "platform/ui/gdi/buffered_paint.h"

namespace SkinControl {

class CSkinMemDC {
public:
    // Covers the window's client rectangle.
    CSkinMemDC(CDC* target, CWnd* window, BYTE alpha = 0);
    CSkinMemDC(CDC* target, const RECT* rect, BYTE alpha = 0);
    virtual ~CSkinMemDC();
    CSkinMemDC(const CSkinMemDC&) = delete;
    CSkinMemDC& operator=(const CSkinMemDC&) = delete;

    // The buffer to draw into (draws nothing when no buffer could be made).
    CDC* GetDC() { return &m_dc; }
    BOOL IsActive() const { return m_bActive; }
    // Tests: whether the theme library's buffered paint serves.
    BOOL UsesBufferedPaint() const { return m_hBufferedPaint != nullptr; }

private:
    void Begin();
    void CopyToTarget();

    CDC* m_pTarget = nullptr;
    BOOL m_bActive = FALSE;
    plat::ui::HPAINTBUFFER m_hBufferedPaint = nullptr;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    RECT m_rect{};
    // Given to the buffered paint's whole buffer on the way out; 0 leaves
    // the alpha alone.
    BYTE m_alpha = 0;
};

}  // namespace SkinControl
