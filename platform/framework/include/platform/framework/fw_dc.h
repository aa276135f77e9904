// `CDC`: a device context object over the window system's DC. This layer
// only wraps a DC that a message carries (WM_ERASEBKGND, WM_CTLCOLOR*,
// WM_DRAWITEM); drawing members come with the drawing layer.
#pragma once

#include "platform/ui/gdi.h"

namespace plat::fw {

class CDC {
public:
    CDC() = default;
    explicit CDC(ui::Dc* dc) : m_hDC(dc) {}
    virtual ~CDC() = default;

    // A wrapper of the DC that lives until the thread's loop is next idle
    // (the same rule as CWnd::FromHandle); nullptr for a null DC.
    static CDC* FromHandle(ui::Dc* dc);
    ui::Dc* GetSafeHdc() const { return m_hDC; }

    ui::Dc* m_hDC = nullptr;
};

}  // namespace plat::fw
