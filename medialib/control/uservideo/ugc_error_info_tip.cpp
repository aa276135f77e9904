#include "mlc/uservideo/ugc_error_info_tip.h"

#include "mlc/uservideo/bitmap_region.h"
#include "mls/settings/skin_resource.h"
#include "platform/ui/input.h"
#include "platform/ui/window_region.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Window class name that RegisterTipClass registers once per process and that CreateEx uses for
// every tip window.
constexpr char16_t kTipClass[] = u"ORVUGC_ERRORINFO_CLASS";
constexpr int kBoxExtraWidth = 21;  // the pointer part's 18 and the right edge's 3
// Height of the whole window, and the bottom edge of the body and edge rectangles in ApplyShape.
constexpr int kTipHeight = 30;
// Top offset of the body and right-edge images and rectangles, so above this line only the pointer
// image shows.
constexpr int kBodyTop = 5;

// The control's skin serves the pictures unless a test installs others.
CUGCErrorInfoTipWnd::ImageSource& Source() {
    // A function-local static, so every tip window shares one source and it exists before first
    // use; SetImageSource and ResetImageSource overwrite it.
    static CUGCErrorInfoTipWnd::ImageSource source = [](int id) {
        return theSkinResource.GetBitmap(static_cast<UINT>(id));
    };
    return source;
}

// Answers 0 by 0 for a null bitmap or when GetObjectW fails, which DrawImage treats as nothing to
// draw.
SIZE BitmapSize(HBITMAP bitmap) {
    ui::BITMAP info;
    if (bitmap == nullptr || ui::GetObjectW(bitmap, sizeof(info), &info) == 0) {
        return {0, 0};
    }
    return {info.bmWidth, info.bmHeight};
}

// Draws a skin image with its per-pixel alpha, the source scaled to the
// destination.
void DrawImage(CDC* dc, HBITMAP image, int x, int y, int width, int height) {
    const SIZE size = BitmapSize(image);
    CDC memory;
    // Nothing is drawn for an empty or unreadable bitmap or when no memory DC can be made.
    if (size.cx <= 0 || size.cy <= 0 || !memory.CreateCompatibleDC(dc)) {
        return;
    }
    // The previous object is selected back afterwards so the image is not left selected in the
    // memory DC.
    const HGDIOBJ old = memory.SelectObject(image);
    ui::BlendFunction blend;
    // AC_SRC_ALPHA makes AlphaBlend use the bitmap's own alpha channel; the other blend fields are
    // left as constructed.
    blend.alphaFormat = ui::AC_SRC_ALPHA;
    dc->AlphaBlend(x, y, width, height, &memory, 0, 0, size.cx, size.cy, blend);
    memory.SelectObject(old);
}

bool RegisterTipClass() {
    const std::string name = plat::Utf16ToUtf8(kTipClass);
    if (ui::ClassExists(name)) {
        return true;  // registered before: that counts as success
    }
    ui::WindowClassOptions options;
    options.name = name;
    options.style = ui::CS_VREDRAW | ui::CS_HREDRAW | ui::CS_DBLCLKS;
    // A failed RegisterClass still counts as success when the class exists by then.
    return ui::RegisterClass(options) != 0 || ui::ClassExists(name);
}

}  // namespace

// Only create, erase, timer and left-click messages are routed here; painting happens entirely in
// OnEraseBkgnd.
BEGIN_MESSAGE_MAP(CUGCErrorInfoTipWnd, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CUGCErrorInfoTipWnd::CUGCErrorInfoTipWnd() = default;

// Destroys the window if one still exists, so the handle never outlives the object.
CUGCErrorInfoTipWnd::~CUGCErrorInfoTipWnd() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

void CUGCErrorInfoTipWnd::SetImageSource(ImageSource source) {
    Source() = std::move(source);
}

void CUGCErrorInfoTipWnd::ResetImageSource() {
    Source() = [](int id) { return theSkinResource.GetBitmap(static_cast<UINT>(id)); };
}

// Answers null when the installed source is an empty function.
HBITMAP CUGCErrorInfoTipWnd::Image(int id) {
    return Source() ? Source()(id) : nullptr;
}

int CUGCErrorInfoTipWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}

// Empty text is a no-op. The first call creates the popup at zero size, owned by the owner's
// window when one is given, and later calls reuse it; text and tag are stored before measuring so
// OnEraseBkgnd paints the new text.
void CUGCErrorInfoTipWnd::ShowTip(int x, int y, const CString& text, CWnd* owner, int tag) {
    if (text.IsEmpty()) {
        return;
    }
    if (!m_hWnd) {
        if (!RegisterTipClass() ||
            !CreateEx(0, kTipClass, u"", ui::WS_POPUP | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN,
                      0, 0, 0, 0, owner != nullptr ? owner->GetSafeHwnd() : HWND{}, 0, nullptr)) {
            return;
        }
    }
    m_strText = text;
    m_nTag = tag;

    CDC screen;
    CRect measured(0, 0, 0, 0);
    // Measures with a display information context and m_hFont when set; if the context cannot be
    // made, the measured rectangle stays 0 by 0 and the box is just the 12-pixel padding.
    if (screen.CreateIC(u"DISPLAY", nullptr, nullptr, nullptr)) {
        const HGDIOBJ old = m_hFont != nullptr ? screen.SelectObject(m_hFont) : nullptr;
        screen.DrawText(m_strText, &measured, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        if (old != nullptr) {
            screen.SelectObject(old);
        }
    }
    // The width gets 12 pixels of padding. For example, text 100 pixels wide gives a 112-wide box
    // and a window 133 wide (112 + 21) and 30 tall at (x, y).
    m_TextBoxSize = CSize(measured.Width() + 12, measured.Height());

    const CRect window(x, y, x + m_TextBoxSize.cx + kBoxExtraWidth, y + kTipHeight);
    if (window.IsRectEmpty()) {
        return;
    }
    ui::WindowPos pos;
    pos.insertAfter = ui::HWND_TOP;
    pos.x = window.left;
    pos.y = window.top;
    pos.cx = window.Width();
    pos.cy = window.Height();
    // SWP_NOACTIVATE keeps the owner active while SWP_SHOWWINDOW shows the tip at the new place.
    pos.flags = ui::SWP_NOACTIVATE | ui::SWP_SHOWWINDOW;
    ui::SetWindowPos(m_hWnd, pos);

    if (Image(kTipImagePointer) == nullptr) {
        return;  // shown without shape and without timer
    }
    ApplyShape();
    // Killing the timer first restarts the countdown, so each ShowTip keeps the tip up for a full
    // kTipHideMs.
    KillTimer(kTipHideTimer);
    SetTimer(kTipHideTimer, kTipHideMs);
    ShowWindow(static_cast<int>(ui::SW_SHOW));
}

// The window shape is the pointer bitmap's region joined with two rectangles from kBodyTop to
// kTipHeight: the body from x 18 to box + 18 and the edge from there to box + 21; for a 112-wide
// box these are 18..130 and 130..133.
void CUGCErrorInfoTipWnd::ApplyShape() {
    ui::HRGN shape = CreateRegionFromBitmap(Image(kTipImagePointer), 0);
    if (shape == nullptr) {
        return;
    }
    const int box = m_TextBoxSize.cx;
    ui::HRGN body = ui::CreateRectRgn(18, kBodyTop, box + 18, kTipHeight);
    ui::HRGN edge = ui::CreateRectRgn(box + 18, kBodyTop, box + kBoxExtraWidth, kTipHeight);
    ui::CombineRgn(shape, shape, body, ui::RGN_OR);
    ui::CombineRgn(shape, shape, edge, ui::RGN_OR);
    ui::SetWindowRgn(m_hWnd, ui::RegionOf(shape), true);
    ui::DeleteObject(edge);
    ui::DeleteObject(body);
    ui::DeleteObject(shape);
}

// Hides the tip and stops its timer; does nothing before the window exists.
void CUGCErrorInfoTipWnd::HideTip() {
    if (m_hWnd) {
        ShowWindow(static_cast<int>(ui::SW_HIDE));
        KillTimer(kTipHideTimer);
    }
}

// Hides only when the cursor, read at call time, lies inside the owner's window rectangle; a
// hidden or uncreated tip is left alone.
void CUGCErrorInfoTipWnd::HideIfClickInOwner() {
    if (!m_hWnd || !IsWindowVisible()) {
        return;
    }
    const ui::Hwnd owner = ui::GetWindow(m_hWnd, ui::GW_OWNER);
    ui::Rect ownerRect;
    ui::Point cursor;
    if (ui::GetWindowRect(owner, &ownerRect) && ui::GetCursorPos(&cursor) &&
        ownerRect.Contains(cursor)) {
        HideTip();
    }
}

// Returning TRUE skips the default erase. If any of the four images is missing, nothing is drawn.
// Pointer at its own size at the origin, body stretched to the box width starting at the pointer's
// width, a 3-wide right edge after it, and the icon at (7, 10) on top.
BOOL CUGCErrorInfoTipWnd::OnEraseBkgnd(CDC* dc) {
    const HBITMAP pointer = Image(kTipImagePointer);
    const HBITMAP body = Image(kTipImageBody);
    const HBITMAP right = Image(kTipImageRight);
    const HBITMAP icon = Image(kTipImageIcon);
    if (pointer == nullptr || body == nullptr || right == nullptr || icon == nullptr) {
        return TRUE;
    }
    const SIZE pointerSize = BitmapSize(pointer);
    const SIZE bodySize = BitmapSize(body);
    const SIZE rightSize = BitmapSize(right);
    const SIZE iconSize = BitmapSize(icon);
    DrawImage(dc, pointer, 0, 0, pointerSize.cx, pointerSize.cy);
    DrawImage(dc, body, pointerSize.cx, kBodyTop, m_TextBoxSize.cx, bodySize.cy);
    DrawImage(dc, right, pointerSize.cx + m_TextBoxSize.cx, kBodyTop, 3, rightSize.cy);
    DrawImage(dc, icon, 7, 10, iconSize.cx, iconSize.cy);

    // SaveDC and RestoreDC undo the font, background mode and colour changes made for the text.
    const int saved = dc->SaveDC();
    if (m_hFont != nullptr) {
        dc->SelectObject(m_hFont);
    }
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SetTextColor(m_clrText);
    // Text starts 6 pixels right of the icon: a 16-wide icon puts it at x 29, from y 12 for the
    // measured height.
    const int left = 7 + iconSize.cx + 6;
    CRect textRect(left, 12, left + m_TextBoxSize.cx, 12 + m_TextBoxSize.cy);
    // DT_END_ELLIPSIS cuts text that no longer fits the measured width, such as a wider font at
    // paint time.
    dc->DrawText(m_strText, &textRect, ui::DT_END_ELLIPSIS | ui::DT_SINGLELINE | ui::DT_VCENTER);
    dc->RestoreDC(saved);
    return TRUE;
}

// The hide timer fires once, since it is killed before hiding; every timer id still reaches
// Default.
void CUGCErrorInfoTipWnd::OnTimer(UINT_PTR id) {
    if (id == kTipHideTimer) {
        KillTimer(kTipHideTimer);
        ShowWindow(static_cast<int>(ui::SW_HIDE));
    }
    Default();
}

void CUGCErrorInfoTipWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
