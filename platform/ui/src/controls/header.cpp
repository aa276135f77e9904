// "SysHeader32": a strip of column items with texts, widths and formats;
// hit tests that tell items from dividers, divider drags that resize, item
// clicks, owner-drawn items, and the layout of its strip. Image lists are
// kept as handles only (nothing draws them).
#include <algorithm>
#include <utility>

#include "control_common.h"
#include "platform/codepage.h"
#include "platform/text_cut.h"
#include "platform/ui/input.h"

namespace plat::ui::detail {

namespace {

// One column item. Its width is in pixels and ApplyRecord never lets it go below zero. The image
// index and bitmap handle are only stored and handed back; drawing and hit tests read just the
// width, text, format and lParam.
struct HeaderItem {
    int width = 0;
    WString text;
    int fmt = HDF_LEFT | HDF_STRING;
    LParam lParam = 0;
    int image = 0;
    uintptr_t bitmap = 0;
};

// items is kept in insertion-index order. order lists each item index once in left-to-right
// display order: InsertItem appends, HDM_DELETEITEM removes, and HDM_SETORDERARRAY accepts only a
// permutation. hot, pressed and tracking use -1 for none. trackOffset is how far the press landed
// from the dragged divider, so the divider keeps that distance from the pointer. notifying lets
// SetItem tell a nested call from an outer one.
struct HeaderState {
    std::vector<HeaderItem> items;
    std::vector<int> order;  // display position -> item index
    uintptr_t imageList = 0;
    int hot = -1;
    int pressed = -1;   // item under a button press
    int tracking = -1;  // item whose divider is being dragged
    int trackOffset = 0;
    int notifying = 0;  // depth of change notifications under way
};

// A point counts as on a divider from x - 4 up to x + 3 around an item's right edge x, a band
// eight pixels wide.
constexpr int kDividerReach = 4;

// Adds up the widths of the items shown before index. With order {2,0,1} and widths 50, 30 and 20
// for items 0, 1 and 2, item 0 starts at 20 and item 1 at 70. An index missing from order gets the
// total width.
int ItemLeft(const HeaderState& s, int index) {
    int x = 0;
    for (const int i : s.order) {
        if (i == index) {
            return x;
        }
        x += s.items[static_cast<size_t>(i)].width;
    }
    return x;
}

// The rectangle spans the whole client height and is empty for a zero-width item.
Rect ItemRect(Hwnd hwnd, const HeaderState& s, int index) {
    Rect client;
    GetClientRect(hwnd, &client);
    const int left = ItemLeft(s, index);
    return Rect{left, 0, left + s.items[static_cast<size_t>(index)].width, client.bottom};
}

// Points outside the client area get only the outside flags, which can combine (above and to the
// left). Inside it, dividers are tested before item bodies, so the last four pixels of an item's
// body report its divider.
HdHitTestInfo HitTest(Hwnd hwnd, const HeaderState& s, Point p) {
    HdHitTestInfo info;
    info.pt = p;
    Rect client;
    GetClientRect(hwnd, &client);
    if (p.y < 0) {
        info.flags |= HHT_ABOVE;
    }
    if (p.y >= client.bottom) {
        info.flags |= HHT_BELOW;
    }
    if (p.x < 0) {
        info.flags |= HHT_TOLEFT;
    }
    if (p.x >= client.right) {
        info.flags |= HHT_TORIGHT;
    }
    if (info.flags != 0) {
        return info;
    }
    // Dividers first: the right edge of each item, the last one in display
    // order winning where zero-width items share an edge (a divider that
    // opens a hidden column).
    int x = 0;
    for (size_t pos = 0; pos < s.order.size(); ++pos) {
        const int index = s.order[pos];
        const int width = s.items[static_cast<size_t>(index)].width;
        x += width;
        // For a first item 100 wide, points with x from 96 to 103 hit its divider. The first edge
        // in display order that matches returns.
        if (p.x >= x - kDividerReach && p.x < x + kDividerReach) {
            info.iItem = index;
            info.flags = HHT_ONDIVIDER;
            // A zero-width item right of this edge: the point opens it.
            if (p.x >= x && pos + 1 < s.order.size() &&
                s.items[static_cast<size_t>(s.order[pos + 1])].width == 0) {
                size_t last = pos + 1;
                while (last + 1 < s.order.size() &&
                       s.items[static_cast<size_t>(s.order[last + 1])].width == 0) {
                    ++last;
                }
                info.iItem = s.order[last];
                info.flags = HHT_ONDIVOPEN;
            }
            return info;
        }
    }
    // Zero-width items can never match here. Points right of the last item and beyond its divider
    // band fall through to HHT_NOWHERE.
    x = 0;
    for (const int index : s.order) {
        const int width = s.items[static_cast<size_t>(index)].width;
        if (p.x >= x && p.x < x + width) {
            info.iItem = index;
            info.flags = HHT_ONHEADER;
            return info;
        }
        x += width;
    }
    info.flags = HHT_NOWHERE;
    return info;
}

// Returns the parent's answer. Callers that ask permission (item changing, begin track, track)
// treat nonzero as a refusal.
LResult Notify(Hwnd hwnd, uint32_t code, int item, HdItemW* record, int button = 0) {
    NmHeaderW n;
    n.hdr.code = code;
    n.iItem = item;
    n.iButton = button;
    n.pitem = record;
    return NotifyParent(hwnd, n.hdr);
}

// Writes only the fields whose mask bits are set. Everything else in the caller's record is left
// as it was.
void FillRecord(const HeaderState& s, int index, HdItemW* out) {
    const HeaderItem& it = s.items[static_cast<size_t>(index)];
    if ((out->mask & HDI_WIDTH) != 0) {
        out->cxy = it.width;
    }
    if ((out->mask & HDI_FORMAT) != 0) {
        out->fmt = it.fmt;
    }
    if ((out->mask & HDI_LPARAM) != 0) {
        out->lParam = it.lParam;
    }
    if ((out->mask & HDI_IMAGE) != 0) {
        out->iImage = it.image;
    }
    if ((out->mask & HDI_BITMAP) != 0) {
        out->hbm = it.bitmap;
    }
    // The display position is where index sits in order.
    if ((out->mask & HDI_ORDER) != 0) {
        out->iOrder =
            static_cast<int>(std::find(s.order.begin(), s.order.end(), index) - s.order.begin());
    }
    // A null buffer or a buffer with no room gets nothing. Otherwise the text is cut with
    // Utf16CutLength to fit cchTextMax - 1 units, leaving one unit for the terminator.
    if ((out->mask & HDI_TEXT) != 0 && out->pszText != nullptr && out->cchTextMax > 0) {
        const size_t n = Utf16CutLength(it.text, static_cast<size_t>(out->cchTextMax - 1));
        std::copy_n(it.text.data(), n, out->pszText);
        out->pszText[n] = u'\0';
    }
}

// Changes only the fields named in the mask. index must already be in order, because the order
// step erases it before reinserting it.
void ApplyRecord(HeaderState& s, int index, const HdItemW& in) {
    HeaderItem& it = s.items[static_cast<size_t>(index)];
    if ((in.mask & HDI_WIDTH) != 0) {
        // A negative width is stored as 0.
        it.width = std::max(0, in.cxy);
    }
    if ((in.mask & HDI_FORMAT) != 0) {
        it.fmt = in.fmt;
    }
    if ((in.mask & HDI_LPARAM) != 0) {
        it.lParam = in.lParam;
    }
    if ((in.mask & HDI_IMAGE) != 0) {
        it.image = in.iImage;
    }
    if ((in.mask & HDI_BITMAP) != 0) {
        it.bitmap = in.hbm;
    }
    if ((in.mask & HDI_TEXT) != 0) {
        it.text = in.pszText != nullptr ? WString(in.pszText) : WString();
    }
    if ((in.mask & HDI_ORDER) != 0) {
        // The target position is clamped into range. With order {0,1,2}, moving item 0 to iOrder 5
        // clamps the target to 2, and the erase and insert give {1,2,0}.
        const int target = std::clamp(in.iOrder, 0, static_cast<int>(s.order.size()) - 1);
        s.order.erase(std::find(s.order.begin(), s.order.end(), index));
        s.order.insert(s.order.begin() + target, index);
    }
}

// Sets an item, asking the parent first (HDN_ITEMCHANGINGW may refuse) and
// telling it after. A change made from inside those notifications is applied
// without notifying again, so a parent that adjusts a width it is told about
// does not start an endless exchange.
bool SetItem(Hwnd hwnd, HeaderState& s, int index, HdItemW record) {
    // An out-of-range index fails without notifying the parent.
    if (index < 0 || static_cast<size_t>(index) >= s.items.size()) {
        return false;
    }
    // This is a nested call from a handler of an outer SetItem's notifications. It applies the
    // change directly and reports success.
    if (s.notifying > 0) {
        ApplyRecord(s, index, record);
        InvalidateRect(hwnd, nullptr, false);
        return true;
    }
    ++s.notifying;
    // The parent gets a pointer to this by-value copy, so any edits it makes to the record are
    // what gets applied.
    const bool refused = Notify(hwnd, HDN_ITEMCHANGINGW, index, &record) != 0;
    // The index is checked again because the parent's handler may have deleted items in the
    // meantime.
    if (!refused && static_cast<size_t>(index) < s.items.size()) {
        ApplyRecord(s, index, record);
        InvalidateRect(hwnd, nullptr, false);
        Notify(hwnd, HDN_ITEMCHANGEDW, index, &record);
    }
    --s.notifying;
    // Returns true whenever the parent did not refuse, even if the item was gone by then and
    // nothing was applied.
    return !refused;
}

// A negative index fails with -1. Any index past the end appends. Returns the index the item
// actually got.
int InsertItem(Hwnd hwnd, HeaderState& s, int index, const HdItemW& record) {
    if (index < 0) {
        return -1;
    }
    const int at = std::min(index, static_cast<int>(s.items.size()));
    s.items.insert(s.items.begin() + at, HeaderItem{});
    // Existing order entries at or after the insertion point shift up by one so they keep naming
    // the same items. The new item then goes to the end of the display order. For example, items
    // {a,b} with order {1,0}, inserting at 1, give items {a,new,b} and order {2,0,1}.
    for (int& o : s.order) {
        if (o >= at) {
            ++o;
        }
    }
    s.order.push_back(at);
    HdItemW copy = record;
    const bool hasOrder = (copy.mask & HDI_ORDER) != 0;
    if (hasOrder) {
        copy.mask &= ~HDI_ORDER;
    }
    ApplyRecord(s, at, copy);
    // Without HDI_ORDER the new item stays last in display order. With it, the item is moved after
    // its other fields are set.
    if (hasOrder) {
        HdItemW order;
        order.mask = HDI_ORDER;
        order.iOrder = record.iOrder;
        ApplyRecord(s, at, order);
    }
    InvalidateRect(hwnd, nullptr, false);
    return at;
}

// The converted text lives in *storage and pszText points into it, so storage must outlive every
// use of the returned record. Both message handlers keep it as a local for the whole call.
HdItemW WideRecord(const HdItemA& a, WString* storage) {
    HdItemW w;
    w.mask = a.mask;
    w.cxy = a.cxy;
    w.hbm = a.hbm;
    w.fmt = a.fmt;
    w.lParam = a.lParam;
    w.iImage = a.iImage;
    w.iOrder = a.iOrder;
    if ((a.mask & HDI_TEXT) != 0 && a.pszText != nullptr) {
        *storage = Utf8ToUtf16(AnsiToUtf8(a.pszText));
        w.pszText = storage->data();
    }
    return w;
}

// The header is one text line tall plus 8 pixels of padding.
int HeightOf(Hwnd hwnd) {
    return ControlLineHeight(hwnd) + 8;
}

// Items are painted in display order, and zero-width items are skipped.
void Paint(Hwnd hwnd, HeaderState& s) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    PrepareControlDc(hwnd, dc, WM_CTLCOLORSTATIC, kWindowColor);
    Rect client;
    GetClientRect(hwnd, &client);
    for (const int index : s.order) {
        const HeaderItem& it = s.items[static_cast<size_t>(index)];
        const Rect r = ItemRect(hwnd, s, index);
        if (r.IsEmpty()) {
            continue;
        }
        // Owner-drawn items are left entirely to the parent through WM_DRAWITEM. The pressed item
        // is flagged ODS_SELECTED and the item's lParam is passed as itemData. With no parent,
        // nothing is drawn for the item.
        if ((it.fmt & HDF_OWNERDRAW) != 0) {
            DrawItemStruct item;
            item.CtlType = ODT_HEADER;
            item.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
            item.itemID = static_cast<uint32_t>(index);
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = index == s.pressed ? ODS_SELECTED : 0;
            item.hwndItem = hwnd;
            item.hDC = HandleOf(dc);
            item.rcItem = r;
            item.itemData = static_cast<uintptr_t>(it.lParam);
            const Hwnd parent = GetParent(hwnd);
            if (parent) {
                SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LParam>(&item));
            }
            continue;
        }
        // The pressed colour wins over the hot colour, which wins over the plain background.
        FillRect(dc, r,
                 Brush{index == s.pressed ? Rgb(204, 228, 247)
                       : index == s.hot   ? Rgb(229, 243, 255)
                                          : kWindowColor});
        // A one-pixel divider line on the right edge, inset 3 pixels at the top and bottom, plus a
        // one-pixel line along the bottom.
        FillRect(dc, Rect{r.right - 1, r.top + 3, r.right, r.bottom - 3},
                 Brush{Rgb(210, 210, 210)});
        FillRect(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, Brush{Rgb(210, 210, 210)});
        if ((it.fmt & HDF_STRING) != 0 && !it.text.empty()) {
            // The text is inset 6 pixels on each side and drawn on one line with an end ellipsis.
            // Any justification other than right or centre draws left.
            Rect t{r.left + 6, r.top, r.right - 6, r.bottom};
            const int justify = it.fmt & HDF_JUSTIFYMASK;
            DrawTextW(dc, it.text, &t,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                          (justify == HDF_RIGHT    ? DT_RIGHT
                           : justify == HDF_CENTER ? DT_CENTER
                                                   : DT_LEFT));
        }
    }
    EndPaint(hwnd, ps, dc);
}

// tracking is cleared before capture is released, so the WM_CAPTURECHANGED that the release may
// bring finds no drag in progress. HDN_ENDTRACKW is sent even on cancel. The width is applied only
// when not cancelled, and it goes through SetItem, so the parent can still refuse it.
void EndTrack(Hwnd hwnd, HeaderState& s, int x, bool cancel) {
    const int index = std::exchange(s.tracking, -1);
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    HdItemW record;
    record.mask = HDI_WIDTH;
    // This uses the same width formula as WM_MOUSEMOVE and is clamped at zero.
    record.cxy = std::max(0, x - ItemLeft(s, index) - s.trackOffset);
    Notify(hwnd, HDN_ENDTRACKW, index, &record);
    if (!cancel) {
        SetItem(hwnd, s, index, record);
    }
}

}  // namespace

LResult HeaderProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    LResult answer = 0;
    // When ControlStateFor hands back no state, it has already put the reply in answer.
    auto* s = ControlStateFor<HeaderState>(hwnd, message, wParam, lParam, &answer);
    if (s == nullptr) {
        return answer;
    }
    // The point is decoded for every message but is meaningful only for mouse messages.
    const Point at{XFromLParam(lParam), YFromLParam(lParam)};
    switch (message) {
        case WM_PAINT:
            Paint(hwnd, *s);
            return 0;
        // Background erasing is skipped. Paint fills each item itself.
        case WM_ERASEBKGND:
            return 1;
        case HDM_GETITEMCOUNT:
            return static_cast<LResult>(s->items.size());
        // Returns the new item's index, or -1 for a null record or a negative index.
        case HDM_INSERTITEMW:
        case HDM_INSERTITEMA: {
            if (lParam == 0) {
                return -1;
            }
            WString text;
            const HdItemW record =
                message == HDM_INSERTITEMW
                    ? *reinterpret_cast<const HdItemW*>(lParam)
                    : WideRecord(*reinterpret_cast<const HdItemA*>(lParam), &text);
            return InsertItem(hwnd, *s, static_cast<int>(wParam), record);
        }
        // Removes the item and its display slot, then renumbers higher indices down by one. Hot
        // and pressed are cleared because they may name a moved item. Returns 1 on success and 0
        // for an out-of-range index.
        case HDM_DELETEITEM: {
            const auto index = static_cast<size_t>(wParam);
            if (index >= s->items.size()) {
                return 0;
            }
            s->items.erase(s->items.begin() + static_cast<ptrdiff_t>(index));
            s->order.erase(std::find(s->order.begin(), s->order.end(), static_cast<int>(index)));
            for (int& o : s->order) {
                if (o > static_cast<int>(index)) {
                    --o;
                }
            }
            s->hot = s->pressed = -1;
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        // A bad index or a null record returns 0.
        case HDM_GETITEMW:
        case HDM_GETITEMA: {
            const auto index = static_cast<size_t>(wParam);
            if (index >= s->items.size() || lParam == 0) {
                return 0;
            }
            if (message == HDM_GETITEMW) {
                FillRecord(*s, static_cast<int>(index), reinterpret_cast<HdItemW*>(lParam));
                return 1;
            }
            auto* a = reinterpret_cast<HdItemA*>(lParam);
            HdItemW w;
            // The ANSI path fetches every field except the text into a wide record. It then copies
            // back only the fields the caller asked for, leaving the others untouched.
            w.mask = a->mask & ~HDI_TEXT;
            FillRecord(*s, static_cast<int>(index), &w);
            a->cxy = (a->mask & HDI_WIDTH) != 0 ? w.cxy : a->cxy;
            a->fmt = (a->mask & HDI_FORMAT) != 0 ? w.fmt : a->fmt;
            a->lParam = (a->mask & HDI_LPARAM) != 0 ? w.lParam : a->lParam;
            a->iImage = (a->mask & HDI_IMAGE) != 0 ? w.iImage : a->iImage;
            a->iOrder = (a->mask & HDI_ORDER) != 0 ? w.iOrder : a->iOrder;
            // The text is converted from UTF-16 through UTF-8 to the ANSI code page. It is cut by
            // bytes to cchTextMax - 1 and then terminated.
            if ((a->mask & HDI_TEXT) != 0 && a->pszText != nullptr && a->cchTextMax > 0) {
                const std::string narrow = Utf8ToAnsi(Utf16ToUtf8(s->items[index].text));
                const size_t n = std::min(narrow.size(), static_cast<size_t>(a->cchTextMax - 1));
                std::copy_n(narrow.data(), n, a->pszText);
                a->pszText[n] = '\0';
            }
            return 1;
        }
        // Returns 0 for a null record, a bad index or a parent refusal.
        case HDM_SETITEMW:
        case HDM_SETITEMA: {
            if (lParam == 0) {
                return 0;
            }
            WString text;
            const HdItemW record =
                message == HDM_SETITEMW
                    ? *reinterpret_cast<const HdItemW*>(lParam)
                    : WideRecord(*reinterpret_cast<const HdItemA*>(lParam), &text);
            return SetItem(hwnd, *s, static_cast<int>(wParam), record) ? 1 : 0;
        }
        // The rectangle is in client coordinates and covers the full height.
        case HDM_GETITEMRECT: {
            const auto index = static_cast<size_t>(wParam);
            if (index >= s->items.size() || lParam == 0) {
                return 0;
            }
            *reinterpret_cast<Rect*>(lParam) = ItemRect(hwnd, *s, static_cast<int>(index));
            return 1;
        }
        case HDM_HITTEST: {
            auto* info = reinterpret_cast<HdHitTestInfo*>(lParam);
            if (info == nullptr) {
                return -1;
            }
            *info = HitTest(hwnd, *s, info->pt);
            // Returns the item under the point, and the flags say whether it was a body or a
            // divider.
            return info->iItem;
        }
        // Gives the header the top strip of *prc at full width and moves prc->top down by the same
        // height, so the caller can lay the rest out below. With prc {0,0,400,300} and a 16-pixel
        // line, the header gets 400x24 at (0,0) and prc->top becomes 24.
        case HDM_LAYOUT: {
            auto* layout = reinterpret_cast<HdLayout*>(lParam);
            if (layout == nullptr || layout->prc == nullptr || layout->pwpos == nullptr) {
                return 0;
            }
            const int height = HeightOf(hwnd);
            layout->pwpos->insertAfter = HWND_TOP;
            layout->pwpos->x = layout->prc->left;
            layout->pwpos->y = layout->prc->top;
            layout->pwpos->cx = layout->prc->Width();
            layout->pwpos->cy = height;
            layout->pwpos->flags = SWP_NOZORDER;
            layout->prc->top += height;
            return 1;
        }
        // Swaps in the new handle and returns the previous one.
        case HDM_SETIMAGELIST:
            return static_cast<LResult>(
                std::exchange(s->imageList, static_cast<uintptr_t>(lParam)));
        case HDM_GETIMAGELIST:
            return static_cast<LResult>(s->imageList);
        case HDM_ORDERTOINDEX:
            // A position out of range comes back unchanged.
            return wParam < s->order.size() ? s->order[wParam] : static_cast<LResult>(wParam);
        case HDM_GETORDERARRAY: {
            // wParam must equal the item count exactly.
            if (wParam != s->order.size() || lParam == 0) {
                return 0;
            }
            std::copy(s->order.begin(), s->order.end(), reinterpret_cast<int*>(lParam));
            return 1;
        }
        case HDM_SETORDERARRAY: {
            if (wParam != s->order.size() || lParam == 0) {
                return 0;
            }
            const int* order = reinterpret_cast<const int*>(lParam);
            // The array is a permutation only if its sorted copy reads 0..n-1. {2,0,1} passes.
            // {0,0,2} fails at i=1, and an out-of-range entry fails the same way.
            std::vector<int> next(order, order + wParam);
            std::vector<int> sorted = next;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size(); ++i) {
                if (sorted[i] != static_cast<int>(i)) {
                    return 0;  // not a permutation of the items
                }
            }
            s->order = std::move(next);
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        case HDM_SETHOTDIVIDER: {
            // With wParam 0, lParam already is the divider number and is returned as given.
            if (wParam == 0) {
                return lParam;  // by index
            }
            // Otherwise lParam is a screen point. The result is the item's display position, plus
            // 1 when the point is right of the item's middle. For an item at position 2 spanning
            // 100..200, x=160 gives 3. A point that names no item gives -1.
            Point p{XFromLParam(lParam), YFromLParam(lParam)};
            ScreenToClient(hwnd, &p);
            const HdHitTestInfo info = HitTest(hwnd, *s, p);
            if (info.iItem < 0) {
                return -1;
            }
            const Rect r = ItemRect(hwnd, *s, info.iItem);
            const auto pos =
                std::find(s->order.begin(), s->order.end(), info.iItem) - s->order.begin();
            return pos + (p.x > (r.left + r.right) / 2 ? 1 : 0);
        }
        // Hit tests the live cursor position rather than the message parameters. The sizing cursor
        // shows over dividers, and everything else goes to the default handling.
        case WM_SETCURSOR: {
            Point p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            const HdHitTestInfo info = HitTest(hwnd, *s, p);
            if ((info.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0) {
                SetCursor(LoadCursor(IDC_SIZEWE));
                return 1;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        case WM_LBUTTONDOWN: {
            const HdHitTestInfo info = HitTest(hwnd, *s, at);
            // A divider press starts a drag unless the parent refuses HDN_BEGINTRACKW.
            if ((info.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0) {
                HdItemW record;
                record.mask = HDI_WIDTH;
                record.cxy = s->items[static_cast<size_t>(info.iItem)].width;
                if (Notify(hwnd, HDN_BEGINTRACKW, info.iItem, &record) != 0) {
                    return 0;  // the parent keeps the width
                }
                s->tracking = info.iItem;
                // With the item's left edge at 100 and width 50, a press at 152 gives an offset of
                // 2. Moving to 180 later gives a width of 180 - 100 - 2 = 78.
                s->trackOffset = at.x - (ItemLeft(*s, info.iItem) + record.cxy);
                SetCapture(hwnd);
            } else if ((info.flags & HHT_ONHEADER) != 0 && (StyleOf(hwnd) & HDS_BUTTONS) != 0) {
                s->pressed = info.iItem;
                SetCapture(hwnd);
                InvalidateRect(hwnd, nullptr, false);
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (s->tracking >= 0) {
                HdItemW record;
                record.mask = HDI_WIDTH;
                record.cxy = std::max(0, at.x - ItemLeft(*s, s->tracking) - s->trackOffset);
                // With HDS_FULLDRAG the width changes live on every move. Otherwise the width is
                // only reported through HDN_TRACKW, and a nonzero answer cancels the drag.
                if ((StyleOf(hwnd) & HDS_FULLDRAG) != 0) {
                    SetItem(hwnd, *s, s->tracking, record);
                } else if (Notify(hwnd, HDN_TRACKW, s->tracking, &record) != 0) {
                    EndTrack(hwnd, *s, at.x, true);
                }
                return 0;
            }
            // Only item bodies become hot, not dividers.
            if ((StyleOf(hwnd) & HDS_HOTTRACK) != 0) {
                const HdHitTestInfo info = HitTest(hwnd, *s, at);
                const int hot = (info.flags & HHT_ONHEADER) != 0 ? info.iItem : -1;
                if (hot != s->hot) {
                    s->hot = hot;
                    InvalidateRect(hwnd, nullptr, false);
                }
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            if (s->tracking >= 0) {
                EndTrack(hwnd, *s, at.x, false);
                return 0;
            }
            if (s->pressed >= 0) {
                const int item = std::exchange(s->pressed, -1);
                if (GetCapture() == hwnd) {
                    ReleaseCapture();
                }
                InvalidateRect(hwnd, nullptr, false);
                const HdHitTestInfo info = HitTest(hwnd, *s, at);
                // A click is reported only when the button comes up over the body of the same item
                // it went down on.
                if (info.iItem == item && (info.flags & HHT_ONHEADER) != 0) {
                    Notify(hwnd, HDN_ITEMCLICKW, item, nullptr);
                }
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const HdHitTestInfo info = HitTest(hwnd, *s, at);
            if ((info.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0) {
                Notify(hwnd, HDN_DIVIDERDBLCLICKW, info.iItem, nullptr);
            } else if ((info.flags & HHT_ONHEADER) != 0) {
                Notify(hwnd, HDN_ITEMDBLCLICKW, info.iItem, nullptr);
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE && s->tracking >= 0) {
                // x is 0 here. Because cancel is set, the computed width is never applied.
                EndTrack(hwnd, *s, 0, true);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // lParam names the window that gains capture. Losing capture to another window drops
            // the drag without HDN_ENDTRACKW. Any widths applied live during a full drag stay.
            if (s->tracking >= 0 && HwndFromParam(static_cast<uintptr_t>(lParam)) != hwnd) {
                s->tracking = -1;
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
