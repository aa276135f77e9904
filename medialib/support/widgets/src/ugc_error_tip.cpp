/*
 * A speech-bubble tip for an error text: a pointer bitmap at the top and a body below it. ShowTip
 * measures the text, sizes the window, and gives it a region joining the body rectangle with the
 * pointer's shape before showing it. The painting happens in OnEraseBkgnd, which draws both
 * bitmaps and then the text. A mouse move starts a leave timer that hides the tip once the cursor
 * is outside it.
 */
#include "mls/widgets/ugc_error_tip.h"

#include "mls/settings/skin_resource.h"
#include "mls/skin/gdi_draw_helper.h"
#include "platform/ui/window_region.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// The measured text is 8 pixels wider than its ink; the tip adds 9 more.
constexpr int kTextPadding = 8;
constexpr int kTipExtraWidth = 9;
// The tip's height is fixed whatever the text height.
constexpr int kTipHeight = 22;
constexpr int kBodyTop = 4;  // the body starts below the pointer's tip
constexpr int kTextLeft = 8;
constexpr int kTextTop = 4;
constexpr unsigned int kLeaveCheckMs = 100;

// Gives 0x0 for a null bitmap, or when its description cannot be read.
plat::fw::CSize BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (bitmap == nullptr || ui::GetObjectW(bitmap, sizeof(info), &info) == 0) {
        return {0, 0};
    }
    return {info.bmWidth, info.bmHeight};
}

}  // namespace

BEGIN_MESSAGE_MAP(CWndUGCErrorInfoTip, CWnd)
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CWndUGCErrorInfoTip::CWndUGCErrorInfoTip() = default;
CWndUGCErrorInfoTip::~CWndUGCErrorInfoTip() = default;

// A failed registration is accepted when the class already exists. The tip is a popup owned by the
// parent.
BOOL CWndUGCErrorInfoTip::Create(const RECT& rect, CWnd* parent) {
    ui::WindowClassOptions options;
    options.name = "ORV_REELBOX_UGCERRORINFO_CLASS";
    options.style = ui::CS_VREDRAW | ui::CS_HREDRAW | ui::CS_DBLCLKS;
    // A class left by an earlier tip of this process is the same class.
    if (ui::RegisterClass(options) == 0 && !ui::ClassExists(options.name)) {
        return FALSE;
    }
    return CreateEx(0, kClassName, nullptr,
                    ui::WS_POPUP | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN, rect, parent, 0);
}

// Empty text, or a tip with no window, is ignored. A text 100 pixels wide makes the window 100 + 8
// + 9 = 117 by 22.
void CWndUGCErrorInfoTip::ShowTip(int x, int y, const CString& text) {
    if (text.IsEmpty() || m_hWnd == HWND{}) {
        return;
    }
    m_strText = text;
    {
        // Measures with the tip's font on a screen DC, so no painted window is needed.
        CWindowDC screen(nullptr);
        HGDIOBJ oldFont = nullptr;
        if (m_hFont != nullptr) {
            oldFont = screen.SelectObject(static_cast<HGDIOBJ>(m_hFont));
        }
        screen.SetBkMode(ui::TRANSPARENT);
        screen.SetTextColor(m_clrText);
        CRect measured(0, 0, 0, 0);
        screen.DrawText(m_strText, &measured, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        if (oldFont != nullptr) {
            screen.SelectObject(oldFont);
        }
        m_sizeText = CSize(measured.Width() + kTextPadding, measured.Height());
    }
    const CRect tip(x, y, x + m_sizeText.cx + kTipExtraWidth, y + kTipHeight);
    MoveWindow(&tip, TRUE);

    // Without the pointer bitmap the window has already been moved, but no region is set and it is
    // not shown.
    const HBITMAP pointer = theSkinResource.GetBitmap(kPointerBitmap);
    if (pointer == nullptr) {
        return;  // no shape to give it: not shown
    }
    CRect client;
    GetClientRect(&client);
    // Makes a region from the pointer bitmap with color 0 as the key, moved to kPointerX and
    // joined to the body, which starts kBodyTop pixels down.
    HRGN shape = SkinControl::CreateRegionFromBitmap(pointer, 0);
    HRGN body = ui::CreateRectRgn(client.left, client.top + kBodyTop, client.right, client.bottom);
    if (shape != nullptr) {
        ui::OffsetRgn(shape, kPointerX, 0);
        ui::CombineRgn(body, body, shape, ui::RGN_OR);
        ui::DeleteObject(shape);
    }
    ui::SetWindowRgn(m_hWnd, ui::RegionOf(body), true);
    ui::DeleteObject(body);
    ShowWindow(static_cast<int>(ui::SW_SHOW));
}

void CWndUGCErrorInfoTip::HideTip() {
    if (m_hWnd == HWND{}) {
        return;
    }
    KillTimer(kLeaveTimer);
    ShowWindow(static_cast<int>(ui::SW_HIDE));
}

// All drawing happens here. It draws nothing when either bitmap is missing or there is no text.
BOOL CWndUGCErrorInfoTip::OnEraseBkgnd(CDC* dc) {
    const HBITMAP body = theSkinResource.GetBitmap(kBodyBitmap);
    const HBITMAP pointer = theSkinResource.GetBitmap(kPointerBitmap);
    if (dc == nullptr || body == nullptr || pointer == nullptr || m_strText.IsEmpty()) {
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    SkinControl::CGDIDrawHelper helper(dc);
    const CSize pointerSize = BitmapSize(pointer);
    const CRect pointerRect(kPointerX, client.top, kPointerX + pointerSize.cx,
                            client.top + pointerSize.cy);
    helper.AlphaDraw(pointer, &pointerRect, 0, 0, pointerSize.cx, pointerSize.cy, 255);
    const CSize bodySize = BitmapSize(body);
    // The body bitmap is stretched from its own size to fill everything below the pointer.
    const CRect bodyRect(client.left, client.top + pointerSize.cy, client.right, client.bottom);
    helper.AlphaDraw(body, &bodyRect, 0, 0, bodySize.cx, bodySize.cy, 255);

    // SaveDC and RestoreDC undo the font, color and mode set for the text.
    const int saved = dc->SaveDC();
    if (m_hFont != nullptr) {
        dc->SelectObject(static_cast<HGDIOBJ>(m_hFont));
    }
    dc->SetTextColor(m_clrText);
    dc->SetBkMode(ui::TRANSPARENT);
    // The text box is exactly the measured width, so nothing is cut unless the font differs from
    // the one used to measure.
    CRect textRect(kTextLeft, kTextTop, kTextLeft + m_sizeText.cx, client.bottom);
    dc->DrawText(m_strText, &textRect, ui::DT_END_ELLIPSIS | ui::DT_SINGLELINE | ui::DT_VCENTER);
    dc->RestoreDC(saved);
    return TRUE;
}

void CWndUGCErrorInfoTip::OnMouseMove(unsigned int flags, CPoint point) {
    SetTimer(kLeaveTimer, kLeaveCheckMs);
    CWnd::OnMouseMove(flags, point);
}

// Only a visible tip is checked. It hides, and the timer stops, once the cursor is outside the
// window rectangle.
void CWndUGCErrorInfoTip::OnTimer(UINT_PTR id) {
    if (id == kLeaveTimer && IsWindowVisible()) {
        CPoint cursor;
        ui::GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        if (!window.PtInRect(cursor)) {
            KillTimer(kLeaveTimer);
            ShowWindow(static_cast<int>(ui::SW_HIDE));
        }
    }
    CWnd::OnTimer(id);
}
