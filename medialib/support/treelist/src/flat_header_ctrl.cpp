/*
 * Paints the media tree list's header flat from skin images: each item gets a left cap, a
 * stretched middle and a right cap, picked by pressed or hot state, and then its text, bitmap and
 * sort arrow drawn by hand, all through a CMemDC. One tagHdItemEx record per header item is kept
 * in m_itemEx, in step with HDM_INSERTITEM and HDM_DELETEITEM. The records' width range and fixed
 * flag clamp widths and limit divider drags by clipping the cursor. WM_NCHITTEST stores a hit test
 * that WM_SETCURSOR and WM_LBUTTONDOWN read later. A search button at the right end of item 0
 * shows while the parent's services offer a keyword.
 */
#include "mls/treelist/flat_header_ctrl.h"

#include <algorithm>

#include "mls/settings/skin.h"
#include "mls/skin/skin_image.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/mem_dc.h"

using namespace plat::fw;
namespace ui = plat::ui;

IMPLEMENT_DYNCREATE(CFlatHeaderCtrl, CHeaderCtrl)

namespace {

constexpr DWORD kButtonStyle =
    ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN | ui::BS_OWNERDRAW;
// Text buffers are one element longer than this limit, so text read back stays terminated.
constexpr int kMaxItemText = 160;

// Skin images of an item's three parts, by look.
struct ItemImages {
    unsigned int left, right, middle;
};
constexpr ItemImages kNormalImages{216, 217, 221};
constexpr ItemImages kHotImages{214, 215, 213};
constexpr ItemImages kPressedImages{219, 220, 218};
constexpr unsigned int kBackgroundImage = 211;

// A missing image measures 0 by 0, so callers can subtract its width without a check.
CSize ImageSize(CSkinImage* image) {
    return image != nullptr ? CSize(image->GetSize(static_cast<CDC*>(nullptr))) : CSize(0, 0);
}

}  // namespace

CFlatHeaderCtrl::CFlatHeaderCtrl() = default;
CFlatHeaderCtrl::~CFlatHeaderCtrl() = default;

// The parent is looked up as its permanent CWnd object, because a temporary wrapper could not be
// the services. The result is null when the parent is not the media tree list.
IMediaTreeServices* CFlatHeaderCtrl::ListServices() const {
    CWnd* parent = GetParent();
    if (parent == nullptr) {
        return nullptr;
    }
    return dynamic_cast<IMediaTreeServices*>(CWnd::FromHandlePermanent(parent->m_hWnd));
}

void CFlatHeaderCtrl::PreSubclassWindow() {
    SetProp(u"NoSubClass", 1);
    // The 200 by 200 rectangle is only a starting size. LayoutSearchButton sizes, places, shows or
    // hides the button on every HDM_LAYOUT.
    m_button.Create(u"", kButtonStyle, CRect(0, 0, 200, 200), this, kSearchButtonId);
    m_button.SetStretch(TRUE);
    m_button.LoadImages(259, 260, 261, 259, 0);
    CHeaderCtrl::PreSubclassWindow();
}

// PaintHeader sends HDF_OWNERDRAW items here with a DRAWITEMSTRUCT on the buffer DC; this class
// draws nothing for them.
void CFlatHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CFlatHeaderCtrl::GetItemEx(int index, tagHdItemEx* record) const {
    if (index < 0 || index >= GetItemExCount() || record == nullptr) {
        return FALSE;
    }
    *record = m_itemEx[index];
    return TRUE;
}

// Applies the record's width rules before storing it. A content-sized column takes
// GetItemContentWidth. Unless kFixedWidth is set, the width is clamped to the range, for example
// 300 with min 50 and max 200 becomes 200. A max below the min turns clamping off. The header item
// is written only when its width changes.
BOOL CFlatHeaderCtrl::SetItemEx(int index, const tagHdItemEx& record) {
    if (index < 0 || index >= GetItemExCount()) {
        return FALSE;
    }
    HDITEM item;
    item.mask = ui::HDI_WIDTH;
    if (!GetItem(index, &item)) {
        return FALSE;
    }
    int width = item.cxy;
    if ((record.uFlags & kWidthFollowsContent) != 0) {
        width = GetItemContentWidth(index, record);
    }
    if ((record.uFlags & kFixedWidth) == 0 && record.nMaxWidth >= record.nMinWidth) {
        width = std::min(std::max(width, record.nMinWidth), record.nMaxWidth);
    }
    if (width != item.cxy) {
        item.mask = ui::HDI_WIDTH;
        item.cxy = width;
        SetItem(index, &item);
    }
    m_itemEx[index] = record;
    return TRUE;
}

// Starts with one m_nSpacing and adds each part present plus one spacing after it. For example,
// spacing 4, a 10-pixel bitmap and 60 pixels of text give 4 + 14 + 64 = 82.
int CFlatHeaderCtrl::GetItemContentWidth(int index, const tagHdItemEx& record) {
    char16_t text[kMaxItemText + 1] = {};
    HDITEM item;
    item.mask = ui::HDI_FORMAT | ui::HDI_TEXT | ui::HDI_BITMAP;
    item.pszText = text;
    item.cchTextMax = kMaxItemText;
    GetItem(index, &item);
    int width = m_nSpacing;
    if ((item.fmt & ui::HDF_IMAGE) != 0) {
        width += m_sizeImage.cx + m_nSpacing;
    }
    if ((item.fmt & ui::HDF_BITMAP) != 0 && item.hbm != 0) {
        BITMAP bitmap{};
        ui::GetObjectW(reinterpret_cast<HGDIOBJ>(item.hbm), sizeof(bitmap), &bitmap);
        width += bitmap.bmWidth + m_nSpacing;
    }
    if ((record.uFlags & kContentWithArrow) != 0) {
        width += m_sizeArrow.cx + m_nSpacing;
    }
    if (text[0] != 0 && (item.fmt & ui::HDF_STRING) != 0) {
        // The text is measured in the header font, taken from theSkin when no skin was set, so the
        // width matches what PaintHeader draws.
        CClientDC dc(this);
        CSkin* skin = m_pSkin != nullptr ? m_pSkin : &theSkin;
        CFont* old = dc.SelectObject(&skin->m_fontHeader);
        width +=
            dc.GetTextExtent(text, static_cast<int>(std::char_traits<char16_t>::length(text))).cx +
            m_nSpacing;
        dc.SelectObject(old);
    }
    return width;
}

// Property 1 is the spacing. Property 2 is the arrow size, width in the low word and height in the
// high word, so 0x00060008 gives 8 by 6. Properties 3 to 5 are stored in m_extraProperties[0..2].
// Any other property returns FALSE and causes no repaint.
BOOL CFlatHeaderCtrl::SetHeaderProperty(unsigned int property, LPARAM value) {
    switch (property) {
        case 1:
            m_nSpacing = static_cast<int>(value);
            break;
        case 2:
            m_sizeArrow = CSize(ui::LoWord(static_cast<WPARAM>(value)),
                                ui::HiWord(static_cast<WPARAM>(value)));
            break;
        case 3:
        case 4:
        case 5:
            m_extraProperties[property - 3] = value;
            break;
        default:
            return FALSE;
    }
    Invalidate(TRUE);
    return TRUE;
}

// The arrow goes on the item whose index equals `column`; -1 matches no item and shows none.
void CFlatHeaderCtrl::SetSortColumn(int column, BOOL ascending) {
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    Invalidate(TRUE);
}

int CFlatHeaderCtrl::GetSortColumn(BOOL* ascending) const {
    if (ascending != nullptr) {
        *ascending = m_bSortAscending;
    }
    return m_nSortColumn;
}

// Returns -1 when no item was hot. Otherwise it clears the hot item, repaints and returns 0.
int CFlatHeaderCtrl::ResetHotItem() {
    if (m_nHotItem == -1) {
        return -1;
    }
    m_nHotItem = -1;
    Invalidate(FALSE);
    return 0;
}

// The button takes its normal image's size and sits right-aligned and vertically centred in item
// 0. For example, a 24-pixel item and a 16-pixel image put its top 4 pixels below the item's top.
// It is hidden without services, without a keyword or without an item 0.
void CFlatHeaderCtrl::LayoutSearchButton() {
    IMediaTreeServices* services = ListServices();
    CRect first;
    if (services != nullptr && !services->GetSearchKeyword().empty() && GetItemRect(0, &first)) {
        const CSize size = ImageSize(m_button.GetNormalImage());
        const int top = first.top + (first.Height() - size.cy) / 2;
        m_button.MoveWindow(first.right - size.cx, top, size.cx, size.cy, TRUE);
        m_button.ShowWindow(static_cast<int>(ui::SW_SHOW));
    } else {
        m_button.ShowWindow(static_cast<int>(ui::SW_HIDE));
    }
}

// The event fires with empty texts and 0, and only while a keyword exists. The command still goes
// on to the base handler.
BOOL CFlatHeaderCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (ui::LoWord(wParam) == kSearchButtonId) {
        IMediaTreeServices* services = ListServices();
        if (services != nullptr && !services->GetSearchKeyword().empty()) {
            services->OnClick(u"", u"", 0);
        }
    }
    return CHeaderCtrl::OnCommand(wParam, lParam);
}

// Records the item under the point, its position in display order (-1 if not found) and whether it
// may be resized; an item without a record counts as sizable. When nothing is hit, the order and
// sizable flag keep their old values.
void CFlatHeaderCtrl::HitTestScreen(CPoint screen) {
    CPoint client = screen;
    ScreenToClient(&client);
    m_hitTest = HDHITTESTINFO{};
    m_hitTest.pt = client;
    m_nHitItem = HitTest(&m_hitTest);
    if (m_nHitItem >= 0) {
        m_nHitOrder = -1;
        for (int order = 0; order < GetItemCount(); ++order) {
            if (OrderToIndex(order) == m_nHitItem) {
                m_nHitOrder = order;
                break;
            }
        }
        tagHdItemEx record;
        m_bHitSizable = !GetItemEx(m_nHitItem, &record) || (record.uFlags & kFixedWidth) == 0;
    }
}

// Frees the cursor only when this control set the clip, on a divider press.
void CFlatHeaderCtrl::ReleaseConfinement() {
    if (m_bClipped) {
        ui::ClipCursor(nullptr);
        m_bClipped = FALSE;
    }
}

// m_bLeaveRequestFree TRUE means no leave request of ours is outstanding, so the message is
// ignored. Setting it lets the next WM_MOUSEMOVE ask again. When the pointer is over another item
// or none, that hit becomes the hot item.
LRESULT CFlatHeaderCtrl::OnMouseLeaveMessage() {
    if (m_bLeaveRequestFree) {
        return 0;  // not ours
    }
    m_bLeaveRequestFree = TRUE;
    CPoint cursor;
    ui::GetCursorPos(&cursor);
    CPoint client = cursor;
    ScreenToClient(&client);
    HDHITTESTINFO info{};
    info.pt = client;
    const int hit = HitTest(&info);
    if (hit == m_nHotItem && m_nHotItem >= 0) {
        CRect item;
        GetItemRect(m_nHotItem, &item);
        // The last item loses its hot state once the point lies outside its rectangle.
        if (m_nHotItem == GetItemCount() - 1 && !item.PtInRect(client)) {
            m_nHotItem = -1;
            Invalidate(FALSE);
            return 0;
        }
        // Any other item except item 0 stays hot while the pointer is still over it.
        if (m_nHotItem != 0) {
            return 0;
        }
        // For example, if item 0 spans 0-150 and the button image is 16 wide, the body is 0-134,
        // and a point at x 140 clears the hot state.
        const int buttonWidth = ImageSize(m_button.GetNormalImage()).cx;
        CRect body = item;
        body.right -= buttonWidth;
        if (!body.PtInRect(client)) {
            m_nHotItem = -1;  // on the search button
            Invalidate(FALSE);
        }
        return 0;
    }
    m_nHotItem = hit;
    Invalidate(FALSE);
    return 0;
}

// Intercepts header messages to keep the records, the search button, hover, sizing and painting
// its own way. Cases that break fall through to the base header.
LRESULT CFlatHeaderCtrl::WindowProc(unsigned int message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case ui::HDM_LAYOUT:
            if (m_hWnd != HWND{}) {
                LayoutSearchButton();
            }
            break;
        case ui::HDM_INSERTITEMW:
        case ui::HDM_INSERTITEMA: {
            // The record goes in at the index the header will use, clamped to the end: inserting
            // at 10 with 3 items puts it at 3. A failed insertion (negative result) removes the
            // record again, keeping one record per item.
            const INT_PTR at = std::min<INT_PTR>(static_cast<INT_PTR>(wParam), m_itemEx.GetSize());
            m_itemEx.InsertAt(at, tagHdItemEx{});
            const LRESULT inserted = CHeaderCtrl::WindowProc(message, wParam, lParam);
            if (inserted < 0) {
                m_itemEx.RemoveAt(at);
            }
            return inserted;
        }
        case ui::HDM_DELETEITEM: {
            const INT_PTR at = static_cast<INT_PTR>(wParam);
            const LRESULT deleted = CHeaderCtrl::WindowProc(message, wParam, lParam);
            // The record goes with its item (an index past the end has neither).
            if (deleted != 0 && at >= 0 && at < m_itemEx.GetSize()) {
                m_itemEx.RemoveAt(at);
            }
            return deleted;
        }
        case ui::HDM_SETIMAGELIST:
            // Image lists are kept as handles only here: no image size to read.
            break;
        // With wParam 0, lParam already holds a divider and is returned as is. Otherwise the point
        // is converted from screen to client and hit-tested. The result is the item's display
        // order, plus one right of its middle. For an item at order 2 spanning 0-100, x 70 gives 3
        // and x 30 gives 2. No hit gives -1.
        case ui::HDM_SETHOTDIVIDER: {
            if (wParam == 0) {
                return lParam;
            }
            CPoint client(ui::XFromLParam(lParam), ui::YFromLParam(lParam));
            ScreenToClient(&client);
            HDHITTESTINFO info{};
            info.pt = client;
            const int hit = HitTest(&info);
            if (hit < 0) {
                return -1;
            }
            int order = 0;
            while (order < GetItemCount() && OrderToIndex(order) != hit) {
                ++order;
            }
            CRect item;
            GetItemRect(hit, &item);
            return order + (client.x > item.left + item.Width() / 2 ? 1 : 0);
        }
        // Every hit test makes the item under the point hot, repainting only when that changes.
        case ui::WM_NCHITTEST: {
            HitTestScreen(CPoint(ui::XFromLParam(lParam), ui::YFromLParam(lParam)));
            if (m_nHotItem != m_nHitItem) {
                Invalidate(FALSE);
            }
            m_nHotItem = m_nHitItem;
            break;
        }
        // Over a fixed column's divider the arrow cursor replaces the sizing cursor.
        case ui::WM_SETCURSOR:
            if (m_nHitItem >= 0 &&
                (m_hitTest.flags & (ui::HHT_ONDIVIDER | ui::HHT_ONDIVOPEN)) != 0 &&
                !m_bHitSizable) {
                ui::SetCursor(ui::LoadCursor(ui::IDC_ARROW));
                return TRUE;
            }
            break;
        case ui::WM_LBUTTONDOWN: {
            // Any non-zero flags make PaintHeader draw every item pressed until WM_LBUTTONUP
            // stores the flags again.
            m_nMouseFlags = static_cast<unsigned int>(wParam);
            m_ptMouse = CPoint(ui::XFromLParam(lParam), ui::YFromLParam(lParam));
            if (m_nHitItem >= 0) {
                const bool onDivider =
                    (m_hitTest.flags & (ui::HHT_ONDIVIDER | ui::HHT_ONDIVOPEN)) != 0;
                if ((m_hitTest.flags & ui::HHT_ONHEADER) != 0) {
                    CRect item;
                    GetItemRect(m_nHitItem, &item);
                    InvalidateRect(&item, FALSE);
                } else if (onDivider && !m_bHitSizable) {
                    return 0;  // a fixed column: no sizing starts
                } else if (onDivider) {
                    tagHdItemEx record;
                    // Limits the cursor horizontally to the item's left edge plus the min and max
                    // widths, keeping the current vertical clip. For example, with the left edge
                    // at screen x 300, min 40 and max 250, the cursor stays within 340-550.
                    if (GetItemEx(m_nHitItem, &record) && record.nMaxWidth >= record.nMinWidth) {
                        CRect item;
                        GetItemRect(m_nHitItem, &item);
                        ClientToScreen(&item);
                        ui::Rect confine;
                        ui::GetClipCursor(&confine);
                        confine.left = item.left + record.nMinWidth;
                        confine.right = item.left + record.nMaxWidth;
                        ui::ClipCursor(&confine);
                    }
                    // Set for every divider press so that the release frees the cursor and mouse
                    // moves reach the base header for the drag.
                    m_bClipped = TRUE;
                }
            }
            break;
        }
        case ui::WM_LBUTTONUP: {
            m_nMouseFlags = static_cast<unsigned int>(wParam);
            m_ptMouse = CPoint(ui::XFromLParam(lParam), ui::YFromLParam(lParam));
            // Every release frees the pointer, wherever it ends.
            ReleaseConfinement();
            // The parent is repainted after any press on an item so the list follows the new
            // column widths.
            if (m_nHitItem >= 0 && GetParent() != nullptr) {
                GetParent()->Invalidate(TRUE);
            }
            break;
        }
        // Losing the capture in the middle of a drag also frees the cursor.
        case ui::WM_CAPTURECHANGED:
            ReleaseConfinement();
            break;
        case ui::WM_MOUSEMOVE: {
            if (m_bLeaveRequestFree) {
                ui::TrackMouseEventOptions options;
                options.flags = ui::TME_LEAVE;
                options.hwnd = m_hWnd;
                ui::TrackMouseEvent(options);
                m_bLeaveRequestFree = FALSE;
            }
            // m_nMouseFlags is the value last stored by a button message. Moves reach the base
            // header only during a divider drag, so its own hover tracking never runs.
            const bool dividerDrag =
                (m_nMouseFlags & ui::MK_LBUTTON) != 0 && m_nHitItem >= 0 && m_bClipped;
            if (!dividerDrag) {
                return 0;
            }
            break;
        }
        case ui::WM_MOUSELEAVE:
            return OnMouseLeaveMessage();
        // The paint fills the whole client, so erasing is skipped to avoid flicker.
        case ui::WM_PAINT: {
            CPaintDC paint(this);
            CMemDC dc(&paint);
            PaintHeader(&dc);
            return 0;
        }
        case ui::WM_ERASEBKGND:
            return TRUE;
        // Double clicks are swallowed, so the base header never acts on them.
        case ui::WM_LBUTTONDBLCLK:
            return 0;
        case ui::WM_NCCREATE:
            // Normalises the base header's answer to TRUE or FALSE.
            return CHeaderCtrl::WindowProc(message, wParam, lParam) != 0 ? TRUE : FALSE;
        default:
            break;
    }
    return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

// Draws the background image across the client area, then each item in display order: caps and
// middle from the skin, then owner drawing or the content inset by m_nSpacing on both sides.
void CFlatHeaderCtrl::PaintHeader(CDC* dc) {
    CRect clip;
    // RGN_ERROR means there is nothing usable to paint into.
    if (dc->GetClipBox(&clip) == ui::RGN_ERROR) {
        return;
    }
    CSkin* skin = m_pSkin != nullptr ? m_pSkin : &theSkin;
    CRect client;
    GetClientRect(&client);
    if (CSkinImage* background = theSkin.GetImage(kBackgroundImage)) {
        background->Draw(dc, client.left, client.top, client.right, client.bottom, FALSE);
    }
    dc->SetBkColor(skin->m_clrHeaderCtrlBackground);
    dc->SetTextColor(skin->m_clrHeaderCtrlText);
    CFont* oldFont = dc->SelectObject(&skin->m_fontHeader);

    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        const int index = OrderToIndex(i);
        char16_t text[kMaxItemText + 1] = {};
        HDITEM item;
        item.mask = ui::HDI_WIDTH | ui::HDI_TEXT | ui::HDI_FORMAT | ui::HDI_BITMAP | ui::HDI_IMAGE |
                    ui::HDI_LPARAM;
        item.pszText = text;
        item.cchTextMax = kMaxItemText;
        GetItem(index, &item);
        CRect rect;
        GetItemRect(index, &rect);

        // While a button is down every item looks pressed.
        const ItemImages& ids = m_nMouseFlags != 0 ? kPressedImages
                                : i == m_nHotItem  ? kHotImages
                                                   : kNormalImages;
        CSkinImage* left = skin->GetImage(ids.left);
        CSkinImage* right = skin->GetImage(ids.right);
        CSkinImage* middle = skin->GetImage(ids.middle);
        // The caps keep their natural widths and the middle stretches between them. A missing cap
        // counts as 0 wide, so the middle covers that side.
        const int leftWidth = ImageSize(left).cx;
        const int rightWidth = ImageSize(right).cx;
        if (left != nullptr) {
            left->Draw(dc, rect.left, rect.top, rect.left + leftWidth, rect.bottom, FALSE);
        }
        if (right != nullptr) {
            right->Draw(dc, rect.right - rightWidth, rect.top, rect.right, rect.bottom, FALSE);
        }
        if (middle != nullptr) {
            middle->Draw(dc, rect.left + leftWidth, rect.top, rect.right - rightWidth, rect.bottom,
                         FALSE);
        }

        if ((item.fmt & ui::HDF_OWNERDRAW) != 0) {
            DRAWITEMSTRUCT draw{};
            draw.CtlType = ui::ODT_HEADER;
            draw.CtlID = static_cast<UINT>(GetDlgCtrlID());
            draw.itemID = static_cast<UINT>(index);
            draw.itemAction = ui::ODA_DRAWENTIRE;
            draw.hwndItem = m_hWnd;
            draw.hDC = dc->m_hDC;
            draw.rcItem = rect;
            DrawItem(&draw);
        } else {
            CRect content = rect;
            content.DeflateRect(m_nSpacing, 0);
            DrawItemContent(dc, content, item, index == m_nSortColumn, m_bSortAscending);
        }
    }
    dc->SelectObject(oldFont);
}

// Places the text and the sort arrow by alignment. Right: the arrow sits just left of the text, or
// is pinned to the left edge when less than its width remains. Centre: a bitmap takes the right
// end, and the text centres in the rest widened by arrowRoom on the left. Left: the text loses
// arrowRoom on the right, and the arrow follows the used width. For example, a 0-100 rect with
// spacing 4 and an 8-pixel arrow gives the text 0-88, and 50 pixels used puts the arrow at 54.
void CFlatHeaderCtrl::DrawItemContent(CDC* dc, CRect rect, const HDITEM& item, BOOL sortArrow,
                                      BOOL ascending) {
    dc->SetBkMode(ui::TRANSPARENT);
    const int arrowRoom = m_sizeArrow.cx + m_nSpacing;
    switch (item.fmt & ui::HDF_JUSTIFYMASK) {
        case ui::HDF_RIGHT: {
            const int used = DrawItemText(dc, rect, item);
            if (sortArrow) {
                CRect arrow = rect;
                arrow.right = rect.right - (used + m_nSpacing);
                if (arrow.right < rect.left + m_sizeArrow.cx) {
                    arrow.left = rect.left - 1;
                    arrow.right = rect.left + m_sizeArrow.cx - 1;
                }
                DrawSortArrow(dc, arrow, ascending, TRUE);
            }
            break;
        }
        case ui::HDF_CENTER: {
            CRect rest = rect;
            if ((item.fmt & ui::HDF_BITMAP) != 0) {
                rest.right -= DrawItemBitmap(dc, rect, item, TRUE) + m_nSpacing;
            }
            CRect arrow = rest;
            if (sortArrow) {
                rest.left -= arrowRoom;
            }
            DrawItemText(dc, rest, item);
            if (sortArrow) {
                DrawSortArrow(dc, arrow, ascending, TRUE);
            }
            break;
        }
        default: {
            CRect text = rect;
            if (sortArrow) {
                text.right -= arrowRoom;
            }
            const int used = DrawItemText(dc, text, item);
            if (sortArrow) {
                CRect arrow = rect;
                arrow.left += used + m_nSpacing;
                DrawSortArrow(dc, arrow, ascending, FALSE);
            }
            break;
        }
    }
}

// Returns the width the text took: its measured width capped at the rectangle. For example, 120
// pixels of text in an 80-pixel rect is cut with an ellipsis and returns 80. It returns 0 when
// nothing is drawn.
int CFlatHeaderCtrl::DrawItemText(CDC* dc, CRect rect, const HDITEM& item) {
    if (item.pszText == nullptr || item.pszText[0] == 0 || (item.fmt & ui::HDF_STRING) == 0 ||
        rect.Width() < 1) {
        return 0;
    }
    UINT align = ui::DT_LEFT;
    if ((item.fmt & ui::HDF_JUSTIFYMASK) == ui::HDF_RIGHT) {
        align = ui::DT_RIGHT;
    } else if ((item.fmt & ui::HDF_JUSTIFYMASK) == ui::HDF_CENTER) {
        align = ui::DT_CENTER;
    }
    CRect measure = rect;
    dc->DrawText(item.pszText, -1, &measure, ui::DT_SINGLELINE | ui::DT_CALCRECT);
    dc->DrawText(item.pszText, -1, &rect,
                 ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS | align);
    return std::max(0, std::min(measure.Width(), rect.Width()));
}

// Copies the bitmap at its natural size, vertically centred, at the right or left edge. It returns
// 0 for no bitmap, an unreadable one, or one wider than the rectangle.
int CFlatHeaderCtrl::DrawItemBitmap(CDC* dc, CRect rect, const HDITEM& item, BOOL right) {
    if (item.hbm == 0) {
        return 0;
    }
    const auto bitmap = reinterpret_cast<HBITMAP>(item.hbm);
    BITMAP info{};
    if (ui::GetObjectW(bitmap, sizeof(info), &info) == 0 || rect.Width() < info.bmWidth) {
        return 0;
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    const HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(bitmap));
    const int x = right ? rect.right - info.bmWidth : rect.left;
    const int y = (rect.top + rect.bottom) / 2 - info.bmHeight / 2;
    dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, ui::SRCCOPY);
    memory.SelectObject(old);
    return info.bmWidth;
}

int CFlatHeaderCtrl::DrawItemImage(CDC*, CRect, const HDITEM&, BOOL) {
    // Header image lists hold handles only on this platform: nothing to draw.
    return 0;
}

// Draws two lines from a tip, m_sizeArrow.cx wide and .cy high, pointing up when ascending. A
// right-placed arrow starts m_sizeArrow.cy pixels from the right edge. For example, a 9-wide arrow
// at x 10 has its tip at 14 and legs ending at 10 and 18. Nothing is drawn in a rect narrower than
// the arrow.
void CFlatHeaderCtrl::DrawSortArrow(CDC* dc, CRect rect, BOOL ascending, BOOL right) {
    if (rect.Width() < m_sizeArrow.cx) {
        return;
    }
    CSkin* skin = m_pSkin != nullptr ? m_pSkin : &theSkin;
    CPen pen;
    pen.CreatePen(ui::PS_SOLID, 1, skin->m_clrHeaderArrow);
    CPen* old = dc->SelectObject(&pen);
    const int x = right ? rect.right - m_sizeArrow.cy : rect.left;
    const int y = rect.top + (rect.bottom - m_sizeArrow.cy - rect.top - 1) / 2;
    const int middle = x + (m_sizeArrow.cx - 1) / 2;
    const int tipY = ascending ? y : y + m_sizeArrow.cy - 1;
    const int baseY = ascending ? y + m_sizeArrow.cy - 1 : y;
    dc->MoveTo(middle, tipY);
    dc->LineTo(x, baseY);
    dc->MoveTo(middle, tipY);
    dc->LineTo(x + m_sizeArrow.cx - 1, baseY);
    dc->SelectObject(old);
}
