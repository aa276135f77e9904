// CPolyButton: images per state from resources or files, drawn owner-drawn;
// hover tracking by a timer; an optional shape after a bitmap.
#include "mls/widgets/poly_button.h"

#include <vector>

#include "mls/skin/skin_image.h"
#include "platform/module_resources.h"
#include "platform/ui/window_region.h"

using namespace plat::fw;
namespace ui = plat::ui;

// Handles erase, mouse moves and a timer for hover, destruction, and reflected double clicks.
BEGIN_MESSAGE_MAP(CPolyButton, CButton)
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_REFLECT(ui::BN_DOUBLECLICKED, &CPolyButton::OnDoubleClicked)
END_MESSAGE_MAP()

CPolyButton::CPolyButton() = default;

// Frees the images in case OnDestroy did not.
CPolyButton::~CPolyButton() {
    FreeImages();
}

// Nulls each slot after deleting it, so a later call, as in OnDestroy followed by the destructor,
// does not free twice.
void CPolyButton::FreeImages() {
    for (CSkinImage** slot : {&m_pNormal, &m_pHover, &m_pPressed, &m_pDisabled}) {
        delete *slot;
        *slot = nullptr;
    }
}

// An id of 0 keeps the current text. The 256-unit buffer includes the terminator, so longer
// strings are cut.
void CPolyButton::LoadText(unsigned int textId) {
    if (textId != 0) {
        char16_t text[256] = {};
        plat::LoadStringW(plat::AfxGetResourceHandle(), textId, text, 256);
        m_strText = text;
    }
}

// An id of 0 keeps that slot's image. A failed load empties only that slot and the loop continues,
// so the result is always TRUE.
BOOL CPolyButton::LoadImages(unsigned int normalId, unsigned int pressedId, unsigned int hoverId,
                             unsigned int disabledId, unsigned int textId) {
    LoadText(textId);
    const struct {
        CSkinImage** slot;
        unsigned int id;
    } slots[] = {{&m_pNormal, normalId},
                 {&m_pHover, hoverId},
                 {&m_pPressed, pressedId},
                 {&m_pDisabled, disabledId}};
    for (const auto& s : slots) {
        if (s.id == 0) {
            continue;  // keeps the slot's image
        }
        // An image object already in the slot is reloaded in place.
        if (*s.slot == nullptr) {
            *s.slot = new CSkinImage;
        }
        if (!(*s.slot)->LoadFromResource(s.id, nullptr)) {
            delete *s.slot;
            *s.slot = nullptr;
        }
    }
    return TRUE;
}

// Stops at the first file that fails to load and returns FALSE. Earlier slots keep their new
// images and later slots are untouched.
BOOL CPolyButton::LoadImageFiles(LPCWSTR normalPath, LPCWSTR pressedPath, LPCWSTR hoverPath,
                                 LPCWSTR disabledPath, unsigned int textId) {
    LoadText(textId);
    const struct {
        CSkinImage** slot;
        LPCWSTR path;
    } slots[] = {{&m_pNormal, normalPath},
                 {&m_pHover, hoverPath},
                 {&m_pPressed, pressedPath},
                 {&m_pDisabled, disabledPath}};
    for (const auto& s : slots) {
        if (s.path == nullptr || s.path[0] == 0) {
            continue;  // keeps the slot's image
        }
        if (*s.slot == nullptr) {
            *s.slot = new CSkinImage;
        }
        if (!(*s.slot)->LoadFromFile(s.path)) {
            delete *s.slot;
            *s.slot = nullptr;
            return FALSE;
        }
    }
    return TRUE;
}

SIZE CPolyButton::GetImageSize(CDC* dc) {
    return m_pNormal != nullptr ? m_pNormal->GetSize(dc) : SIZE{0, 0};
}

// Pixels equal to the transparent color become holes in the window's shape. A window-sized area of
// the bitmap is scanned one pixel at a time, each hole a 1x1 rectangle.
void CPolyButton::SetRegionFromBitmap(CDC* dc, HBITMAP bitmap, COLORREF transparent) {
    CDC memory;
    if (m_hWnd == HWND{} || bitmap == nullptr || !memory.CreateCompatibleDC(dc)) {
        return;
    }
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(bitmap));
    if (old == nullptr) {
        return;  // not a bitmap, or one in use by another DC
    }
    CRect window;
    GetWindowRect(&window);
    std::vector<RECT> holes;
    for (int x = 0; x < window.Width(); ++x) {
        for (int y = 0; y < window.Height(); ++y) {
            if (memory.GetPixel(x, y) == transparent) {
                holes.push_back(RECT{x, y, x + 1, y + 1});
            }
        }
    }
    memory.SelectObject(old);
    // The pixels lie inside the rectangle, so XOR takes each one out.
    ui::Region region(RECT{0, 0, window.Width(), window.Height()});
    region.Combine(ui::Region::FromRects(holes), ui::RGN_XOR);
    ui::SetWindowRgn(m_hWnd, std::move(region), true);
}

void CPolyButton::PreSubclassWindow() {}

// Picks the image by priority: disabled, then pressed, then hover, then normal.
void CPolyButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CSkinImage* image = m_pNormal;
    if ((item->itemState & ui::ODS_DISABLED) != 0) {
        image = m_pDisabled;
    } else if ((item->itemState & ui::ODS_SELECTED) != 0) {
        image = m_pPressed;
    } else if (m_bHovering) {
        image = m_pHover;
    }
    if (image == nullptr) {
        return;  // no fall-back to another state's image
    }
    CDC* dc = CDC::FromHandle(item->hDC);
    const RECT& r = item->rcItem;
    // With stretching, the item rectangle goes to Draw. Otherwise the origin and zero extents are
    // passed.
    if (m_bStretch) {
        image->Draw(dc, r.left, r.top, r.right, r.bottom, FALSE);
    } else {
        image->Draw(dc, 0, 0, 0, 0, FALSE);
    }
}

BOOL CPolyButton::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Both the cursor and the window rectangle are in screen coordinates.
bool CPolyButton::CursorInside() const {
    CPoint cursor;
    ui::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    return window.PtInRect(cursor) != FALSE;
}

void CPolyButton::OnMouseMove(unsigned int flags, CPoint point) {
    // Hover starts once. The nonzero timer id blocks a restart, and the repaint shows the hover
    // image.
    if (m_nHoverTimer == 0 && CursorInside()) {
        m_nHoverTimer = SetTimer(kHoverTimer, kHoverCheckMs);
        m_bHovering = TRUE;
        Invalidate(TRUE);
    }
    CButton::OnMouseMove(flags, point);
}

void CPolyButton::OnTimer(UINT_PTR id) {
    // Hover ends on a timer tick rather than a mouse move, since no move reaches the button once
    // the cursor is outside it.
    if (id == m_nHoverTimer && m_nHoverTimer != 0 && !CursorInside()) {
        m_nHoverTimer = 0;
        KillTimer(kHoverTimer);
        m_bHovering = FALSE;
        Invalidate(TRUE);
    }
    CButton::OnTimer(id);
}

// After destruction the images are freed, so a new window needs them loaded again.
void CPolyButton::OnDestroy() {
    CButton::OnDestroy();
    if (m_nHoverTimer != 0) {
        KillTimer(m_nHoverTimer);
        m_nHoverTimer = 0;
    }
    m_bHovering = FALSE;
    FreeImages();
}

// Taken so that the parent never hears of a double click.
void CPolyButton::OnDoubleClicked() {}
