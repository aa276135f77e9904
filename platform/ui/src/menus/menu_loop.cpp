// TrackPopupMenu: the menu windows ("#32768", one per open level) and the
// modal loop that works them.
#include <algorithm>
#include <mutex>

#include "../controls/control_common.h"
#include "menu_store.h"
#include "platform/ui/automation.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/metrics.h"
#include "platform/ui/modal_hook.h"
#include "platform/ui/window.h"

namespace plat::ui {

using namespace detail;

namespace {

// Inset of the item rows from the window edge. ItemTop starts counting at it, Measure adds it on
// both sides, and OpenLevel shifts a sub-menu by it so that the sub-menu's frame overlaps its
// parent item.
constexpr int kBorder = 2;
constexpr int kGutter = 24;     // check mark column
constexpr int kArrowRoom = 24;  // sub-menu arrow column
// A separator takes this height instead of the level's itemHeight. ItemTop, ItemAt, Measure and
// PaintLevel must all agree on it, or clicks and drawing fall out of step.
constexpr int kSeparatorHeight = 8;

// One open menu level. It holds a private copy of the menu's items, the window that shows them and
// that window's screen rect. hot is the index of the highlighted item, or -1 when none is. The
// default itemHeight is replaced by LineHeight() when OpenLevel builds the level.
struct Level {
    Hmenu menu = 0;
    std::vector<MenuItem> items;
    Hwnd window;
    Rect rect;  // screen
    int hot = -1;
    int itemHeight = 22;
};

// PaintLevel, Measure and LineHeight all select this one font, so measured widths and row heights
// match the drawn text.
LogFont MenuFont() {
    LogFont font;
    font.face = "Sans";
    font.height = -12;
    return font;
}

// Only separators are excluded: a grayed or disabled item can still become hot, but Enabled()
// stops it from being activated.
bool Selectable(const MenuItem& item) {
    return (item.flags & MF_SEPARATOR) == 0;
}
bool Enabled(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
}

// The shown text: the first '&' marks the mnemonic and is not drawn ("&&"
// shows one); a tab separates a right-aligned shortcut.
WString Shown(const WString& text, char16_t* mnemonic = nullptr) {
    WString out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "Save &As" yields "Save As" and mnemonic 'A'. In "&&Save", the first '&' is skipped and
        // the second is pushed as text, so no mnemonic is set. A trailing lone '&' is kept because
        // i + 1 is not below size. Only the first mnemonic is recorded, because *mnemonic must
        // still be 0.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && mnemonic != nullptr && *mnemonic == 0) {
                *mnemonic = text[i];
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Window-relative y of an item: kBorder plus the heights of all items before it. For items [A,
// separator, B] with itemHeight 22, ItemTop(2) is 2 + 22 + 8 = 32. Each call is linear in index,
// so ItemAt and PaintLevel are quadratic in item count.
int ItemTop(const Level& level, int index) {
    int y = kBorder;
    for (int i = 0; i < index; ++i) {
        y += Selectable(level.items[static_cast<size_t>(i)]) ? level.itemHeight : kSeparatorHeight;
    }
    return y;
}

// Returns -1 when the point is outside the level, on a separator, or in the bottom border below
// the last row. Otherwise it returns the index of the selectable row under the point.
int ItemAt(const Level& level, Point screen) {
    if (!level.rect.Contains(screen)) {
        return -1;
    }
    const int y = screen.y - level.rect.top;
    for (size_t i = 0; i < level.items.size(); ++i) {
        const int top = ItemTop(level, static_cast<int>(i));
        const int height = Selectable(level.items[i]) ? level.itemHeight : kSeparatorHeight;
        if (y >= top && y < top + height) {
            return Selectable(level.items[i]) ? static_cast<int>(i) : -1;
        }
    }
    return -1;
}

// The whole client area is filled here, which is why MenuWindowProc answers WM_ERASEBKGND with 1.
// A hot enabled row gets a blue fill and white text. A hot disabled row gets a light gray fill,
// and its text stays gray.
void PaintLevel(Hwnd hwnd, const Level& level) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    Rect client;
    GetClientRect(hwnd, &client);
    FillRect(dc, client, Brush{Rgb(249, 249, 249)});
    FrameRect(dc, client, Brush{Rgb(150, 150, 150)});
    dc.SelectFont(MenuFont());
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < level.items.size(); ++i) {
        const MenuItem& item = level.items[i];
        const int top = ItemTop(level, static_cast<int>(i));
        if (!Selectable(item)) {
            FillRect(dc,
                     Rect{kBorder + 4, top + kSeparatorHeight / 2, client.right - kBorder - 4,
                          top + kSeparatorHeight / 2 + 1},
                     Brush{Rgb(210, 210, 210)});
            continue;
        }
        const Rect row{kBorder, top, client.right - kBorder, top + level.itemHeight};
        const bool hot = static_cast<int>(i) == level.hot;
        if (hot) {
            FillRect(dc, row, Brush{Enabled(item) ? Rgb(0, 120, 215) : Rgb(220, 220, 220)});
        }
        const ColorRef ink = !Enabled(item) ? Rgb(150, 150, 150)
                             : hot          ? Rgb(255, 255, 255)
                                            : Rgb(20, 20, 20);
        dc.SetTextColor(ink);
        if ((item.flags & MF_CHECKED) != 0) {
            // A check mark drawn as two strokes.
            dc.SelectPen(Pen{ink, 2});
            const int cx = row.left + kGutter / 2;
            const int cy = top + level.itemHeight / 2;
            MoveToEx(dc, Point{cx - 5, cy});
            LineTo(dc, Point{cx - 2, cy + 4});
            LineTo(dc, Point{cx + 5, cy - 5});
        }
        const WString shown = Shown(item.text);
        const size_t tab = shown.find(u'\t');
        // The text rect leaves kGutter for the check mark and kArrowRoom for the sub-menu arrow.
        // The shortcut is drawn right-aligned in the same rect, so it ends before the arrow
        // column. DT_NOPREFIX is used because Shown already removed the '&' marks.
        Rect text{row.left + kGutter, top, row.right - kArrowRoom, row.bottom};
        // With no tab, substr(0, npos) yields the whole string.
        DrawTextW(dc, WStringView(shown).substr(0, tab), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (tab != WString::npos) {
            Rect keys = text;
            DrawTextW(dc, WStringView(shown).substr(tab + 1), &keys,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if ((item.flags & MF_POPUP) != 0) {
            // The sub-menu arrow: a small right-pointing triangle.
            const int ax = row.right - 12;
            const int ay = top + level.itemHeight / 2;
            // Four one-pixel columns shrinking by two pixels each make the triangle: d=0 spans
            // ay-3 to ay+4 (7 px), and d=3 spans ay to ay+1 (1 px).
            for (int d = 0; d < 4; ++d) {
                FillRect(dc, Rect{ax + d, ay - 3 + d, ax + d + 1, ay + 4 - d}, Brush{ink});
            }
        }
    }
    EndPaint(hwnd, ps, dc);
}

// The Level comes from the property that OpenLevel sets after the window is created. Before
// SetProp, or after CloseLevelsAbove removes it, WM_PAINT falls through to DefWindowProc.
// MA_NOACTIVATE keeps clicks from activating the menu window, so the owner keeps activation.
LResult MenuWindowProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    const auto* level = reinterpret_cast<const Level*>(GetProp(hwnd, "VxtMenuLevel"));
    switch (message) {
        case WM_PAINT:
            if (level != nullptr) {
                PaintLevel(hwnd, *level);
                return 0;
            }
            break;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterMenuClass() {
    static std::once_flag once;
    // call_once registers the class a single time, whichever thread first opens a menu.
    std::call_once(once, [] {
        WindowClassOptions options;
        options.name = kMenuClass;
        options.procedure = MenuWindowProc;
        RegisterClass(options);
    });
}

Rect WorkArea() {
    // The full screen is the fallback, which SPI_GETWORKAREA may replace with the work area.
    Rect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area);
    return area;
}

// Width is at least 80. Each selectable item needs its text width plus gutter, arrow room, both
// borders and 16 px of padding: text 100 px wide gives 100 + 24 + 24 + 4 + 16 = 168. Height is
// both borders plus every row and separator.
Size Measure(const Level& level) {
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectFont(MenuFont());
    int width = 80;
    int height = 2 * kBorder;
    for (const MenuItem& item : level.items) {
        if (!Selectable(item)) {
            height += kSeparatorHeight;
            continue;
        }
        height += level.itemHeight;
        Size size;
        GetTextExtentPoint(dc, Utf16ToUtf8(Shown(item.text)), &size);
        width = std::max(width, size.cx + kGutter + kArrowRoom + 2 * kBorder + 16);
    }
    return Size{width, height};
}

// State of one TrackPopupMenu call. levels[0] is the top menu, and each later level is the
// sub-menu of the hot item of the level before it. done and chosen are set only through Choose,
// and chosen 0 means the menus were dismissed. The unique_ptrs keep each Level at a fixed address
// for the window property.
struct Loop {
    Hwnd owner;
    uint32_t flags = 0;
    std::vector<std::unique_ptr<Level>> levels;
    bool done = false;
    uintptr_t chosen = 0;
};

// Row height: the font's "Ag" height plus 8 px of padding, but never below 22.
int LineHeight() {
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectFont(MenuFont());
    Size size;
    GetTextExtentPoint(dc, "Ag", &size);
    return std::max(22, size.cy + 8);
}

// Opens a level at a screen point (a sub-menu: beside its parent item),
// kept inside the work area.
bool OpenLevel(Loop& loop, Hmenu menu, Point at, uint32_t align, const Rect* parentItem,
               int positionInParent) {
    // WM_INITMENUPOPUP is sent before the items are copied, so changes the owner makes to the menu
    // in its handler show up in this level.
    if ((loop.flags & TPM_NONOTIFY) == 0 && loop.owner) {
        SendMessage(loop.owner, WM_INITMENUPOPUP, menu, positionInParent);
    }
    auto items = MenuItems(menu);
    // An invalid menu handle yields no items, and no level is opened.
    if (!items) {
        return false;
    }
    auto level = std::make_unique<Level>();
    level->menu = menu;
    level->items = std::move(*items);
    level->itemHeight = LineHeight();
    const Size size = Measure(*level);
    const Rect area = WorkArea();
    int x = at.x;
    int y = at.y;
    if (parentItem != nullptr) {
        // A sub-menu opens to the right of its parent item, overlapping it by kBorder, with its
        // first row level with the parent row. Example: parent left 100, right 268, width 150,
        // work area right 400. Then 266 + 150 = 416 > 400, so x = 100 - 150 + 2 = -48, which the
        // clamp below raises to area.left.
        x = parentItem->right - kBorder;
        y = parentItem->top - kBorder;
        if (x + size.cx > area.right) {
            x = parentItem->left - size.cx + kBorder;  // open to the left instead
        }
    } else {
        if ((align & TPM_RIGHTALIGN) != 0) {
            x -= size.cx;
        } else if ((align & TPM_CENTERALIGN) != 0) {
            x -= size.cx / 2;
        }
        if ((align & TPM_BOTTOMALIGN) != 0) {
            y -= size.cy;
        } else if ((align & TPM_VCENTERALIGN) != 0) {
            y -= size.cy / 2;
        }
        // The flip measures from the original point, not from the aligned x.
        if (x + size.cx > area.right) {
            x = at.x - size.cx;  // flip to the left of the point
        }
        if (y + size.cy > area.bottom) {
            y = at.y - size.cy;  // flip above the point
        }
    }
    // The std::max keeps clamp's lower bound no greater than its upper bound when the menu is
    // wider or taller than the work area; such a menu is pinned to the left or top edge.
    x = std::clamp(x, area.left, std::max(area.left, area.right - size.cx));
    y = std::clamp(y, area.top, std::max(area.top, area.bottom - size.cy));
    level->rect = Rect{x, y, x + size.cx, y + size.cy};

    CreateWindowOptions options;
    options.className = kMenuClass;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    options.x = x;
    options.y = y;
    options.width = size.cx;
    options.height = size.cy;
    options.parent = loop.owner;
    // If creation fails, the Level is freed here and never reaches loop.levels.
    level->window = CreateWindowEx(options);
    if (!level->window) {
        return false;
    }
    // The pointer stays valid after the move below, because the unique_ptr moves but the Level
    // does not. It is removed by CloseLevelsAbove before the window is destroyed.
    SetProp(level->window, "VxtMenuLevel", reinterpret_cast<uintptr_t>(level.get()));
    std::vector<std::string> texts;
    for (const MenuItem& item : level->items) {
        if (Selectable(item)) {
            texts.push_back(Utf16ToUtf8(Shown(item.text)));
        }
    }
    // Only selectable items get texts, in menu order, so separators leave no gaps in the list.
    SetAutomationTexts(level->window, texts);
    // Shows the window topmost without activating it. UpdateWindow then paints it at once instead
    // of waiting for the queued WM_PAINT.
    SetWindowPos(level->window,
                 WindowPos{HWND_TOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW});
    UpdateWindow(level->window);
    loop.levels.push_back(std::move(level));
    return true;
}

// Closes levels from the deepest up until only `keep` remain; keep 0 closes every level. The
// property is removed first, so messages sent while the window is destroyed never reach a Level
// that is about to be freed.
void CloseLevelsAbove(Loop& loop, size_t keep) {
    while (loop.levels.size() > keep) {
        const Hwnd window = loop.levels.back()->window;
        RemoveProp(window, "VxtMenuLevel");
        DestroyWindow(window);
        loop.levels.pop_back();
    }
}

// The window is invalidated only on a real change, and with no erase because the paint covers
// everything.
void SetHot(Level& level, int hot) {
    if (level.hot != hot) {
        level.hot = hot;
        InvalidateRect(level.window, nullptr, false);
    }
}

// Always uses itemHeight; it is only called for hot items, which are never separators.
Rect ItemScreenRect(const Level& level, int index) {
    const int top = level.rect.top + ItemTop(level, index);
    return Rect{level.rect.left, top, level.rect.right, top + level.itemHeight};
}

void Choose(Loop& loop, uintptr_t id) {
    loop.chosen = id;
    loop.done = true;
}

// Opens the hot item's sub-menu of level `depth`.
void OpenHotPopup(Loop& loop, size_t depth, bool selectFirst) {
    // A level has at most one open sub-menu, because deeper levels are closed before the new one
    // opens. Keyboard callers pass selectFirst true so the first selectable sub-item is
    // highlighted; mouse hover passes false.
    Level& level = *loop.levels[depth];
    if (level.hot < 0) {
        return;
    }
    const MenuItem& item = level.items[static_cast<size_t>(level.hot)];
    if ((item.flags & MF_POPUP) == 0 || !Enabled(item)) {
        return;
    }
    CloseLevelsAbove(loop, depth + 1);
    const Rect r = ItemScreenRect(level, level.hot);
    // The point and alignment are ignored because a parent item rect is given.
    if (OpenLevel(loop, item.popup, Point{}, 0, &r, level.hot) && selectFirst) {
        Level& sub = *loop.levels.back();
        for (size_t i = 0; i < sub.items.size(); ++i) {
            if (Selectable(sub.items[i])) {
                SetHot(sub, static_cast<int>(i));
                break;
            }
        }
    }
}

// The item becomes hot even when disabled; a disabled item then does nothing more. An enabled
// popup item opens its sub-menu with the first entry selected, and any other enabled item ends the
// loop with its id.
void Activate(Loop& loop, size_t depth, int index) {
    Level& level = *loop.levels[depth];
    SetHot(level, index);
    const MenuItem& item = level.items[static_cast<size_t>(index)];
    if (!Enabled(item)) {
        return;
    }
    if ((item.flags & MF_POPUP) != 0) {
        OpenHotPopup(loop, depth, true);
    } else {
        Choose(loop, item.id);
    }
}

// Wraps around and skips separators. With 4 items, hot 3 and step +1, the next index is (3 + 1 +
// 4) % 4 = 0; with hot 0 and step -1 it is (0 - 1 + 4) % 4 = 3. With no hot item, down starts at
// the first and up at the last. At most count tries are made, so a menu of only separators keeps
// its hot item.
void MoveHot(Level& level, int step) {
    const int count = static_cast<int>(level.items.size());
    if (count == 0) {
        return;
    }
    int i = level.hot;
    for (int n = 0; n < count; ++n) {
        i = i < 0 ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
        if (Selectable(level.items[static_cast<size_t>(i)])) {
            SetHot(level, i);
            return;
        }
    }
}

void Key(Loop& loop, WParam key) {
    // Keys always act on the deepest open level.
    const size_t depth = loop.levels.size() - 1;
    Level& level = *loop.levels[depth];
    switch (key) {
        case VK_UP:
            MoveHot(level, -1);
            return;
        case VK_DOWN:
            MoveHot(level, 1);
            return;
        case VK_RIGHT:
            OpenHotPopup(loop, depth, true);
            return;
        case VK_LEFT:
            // Left at the top level does nothing. Escape at the top level dismisses the menus with
            // 0.
            if (depth > 0) {
                CloseLevelsAbove(loop, depth);
            }
            return;
        case VK_ESCAPE:
            if (depth > 0) {
                CloseLevelsAbove(loop, depth);
            } else {
                Choose(loop, 0);
            }
            return;
        case VK_RETURN:
        case VK_SPACE:
            if (level.hot >= 0) {
                Activate(loop, depth, level.hot);
            }
            return;
        default:
            break;
    }
    // A mnemonic letter picks its item.
    for (size_t i = 0; i < level.items.size(); ++i) {
        char16_t mnemonic = 0;
        Shown(level.items[i].text, &mnemonic);
        // Matches when the key code equals the upper-cased mnemonic, as it does for letter keys.
        // The first matching item wins, even a disabled one, which Activate then only highlights.
        if (mnemonic != 0 && std::towupper(mnemonic) == static_cast<wint_t>(key)) {
            Activate(loop, depth, static_cast<int>(i));
            return;
        }
    }
}

void Mouse(Loop& loop, const Msg& msg) {
    // msg.pt is used rather than the current cursor position, so a message is judged by where the
    // pointer was when it arrived.
    const Point at = msg.pt;  // where the pointer was when the input came
    // The deepest level under the pointer.
    for (size_t d = loop.levels.size(); d-- > 0;) {
        Level& level = *loop.levels[d];
        if (!level.rect.Contains(at)) {
            continue;
        }
        const int index = ItemAt(level, at);
        switch (msg.message) {
            case WM_MOUSEMOVE:
                // Moving onto a new selectable item closes any deeper menus and opens its sub-menu
                // with nothing selected. Moving over a separator, or over the item already hot,
                // changes nothing.
                if (index >= 0 && index != level.hot) {
                    SetHot(level, index);
                    CloseLevelsAbove(loop, d + 1);
                    OpenHotPopup(loop, d, false);
                }
                break;
            // Presses inside a level are ignored; the release activates the item. A release
            // outside every level neither activates nor dismisses.
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                if (index >= 0) {
                    Activate(loop, d, index);
                }
                break;
            default:
                break;
        }
        return;
    }
    // Outside every level: a press dismisses the menus.
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
        msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
        msg.message == WM_NCRBUTTONDOWN) {
        Choose(loop, 0);
    }
}

// Relies on each range of mouse message ids being contiguous.
bool IsMouse(MessageId m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

intptr_t TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner, const Rect*) {
    // Fails when the menu is invalid (kErrorInvalidParameter) or when a non-null owner is not a
    // window (kErrorInvalidWindowHandle). The trailing Rect argument is not used.
    if (!IsMenu(menu) || (owner && !IsWindow(owner))) {
        SetLastError(IsMenu(menu) ? kErrorInvalidWindowHandle : kErrorInvalidParameter);
        return 0;
    }
    RegisterMenuClass();
    Loop loop;
    loop.owner = owner;
    loop.flags = flags;
    if (!OpenLevel(loop, menu, Point{x, y}, flags, nullptr, 0)) {
        return 0;
    }
    const Hwnd top = loop.levels.front()->window;
    // Capture on the top level sends mouse input to this thread even outside the menu windows, so
    // a press elsewhere can dismiss the menus. The previous capture is restored when the loop
    // ends.
    const Hwnd previousCapture = GetCapture();
    SetCapture(top);

    // A prompt whose buttons are the commands; 0 dismisses.
    PromptRegistration prompt;
    prompt.window = top;
    prompt.caption = "menu";
    prompt.buttons.push_back(PromptButton{0, "dismiss"});
    // Walks the whole menu tree and flattens every enabled command into a prompt button. Popups
    // only contribute their items, never themselves. The depth cap of 16 ends the walk if a popup
    // handle leads back up the tree.
    std::vector<std::pair<Hmenu, int>> pending{{menu, 0}};
    while (!pending.empty()) {
        const auto [m, depth] = pending.back();
        pending.pop_back();
        const auto items = MenuItems(m);
        if (!items || depth > 16) {
            continue;
        }
        for (const MenuItem& item : *items) {
            if ((item.flags & MF_POPUP) != 0) {
                pending.emplace_back(item.popup, depth + 1);
            } else if (Selectable(item) && Enabled(item)) {
                prompt.buttons.push_back(
                    PromptButton{static_cast<int>(item.id), Utf16ToUtf8(Shown(item.text))});
            }
        }
    }
    prompt.defaultButton = 0;
    // Setting done is not enough while GetMessage is waiting, so a WM_NULL is posted to wake the
    // loop. The lambda holds `loop` by reference, and the prompt is unregistered before `loop`
    // goes out of scope.
    prompt.answer = [&loop, top](int id) {
        Choose(loop, static_cast<uintptr_t>(id));
        PostMessage(top, WM_NULL, 0, 0);
    };
    RegisterPrompt(std::move(prompt));
    NotifyModalStart(top, ModalKind::Menu);

    bool quit = false;
    int quitCode = 0;
    Msg msg;
    while (!loop.done) {
        // GetMessage returns false on WM_QUIT. The exit code is kept and posted again after
        // cleanup, so the caller's own message loop also ends.
        if (!GetMessage(&msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // Keys are handled by the menu and never translated or dispatched, so the owner sees no
        // key or character messages while the menus are open.
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            Key(loop, msg.wParam);
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
            msg.message == WM_SYSCHAR) {
            continue;
        }
        if (IsMouse(msg.message)) {
            Mouse(loop, msg);
            continue;
        }
        // Other messages are dispatched so that painting, timers and sent work keep running. If a
        // handler destroys the top level's window, the loop ends.
        if (msg.message == WM_CAPTURECHANGED && msg.hwnd == top) {
            continue;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
        if (!IsWindow(top)) {
            break;
        }
    }
    // Cleanup runs on every exit path, whether an item was chosen, the menus were dismissed, a
    // quit arrived or the window was destroyed.
    UnregisterPrompt(top);
    if (GetCapture() == top) {
        ReleaseCapture();
    }
    if (previousCapture && IsWindow(previousCapture)) {
        SetCapture(previousCapture);
    }
    CloseLevelsAbove(loop, 0);
    if (quit) {
        PostQuitMessage(quitCode);
        return 0;
    }
    // With TPM_RETURNCMD the id is returned (0 when dismissed) and no WM_COMMAND is posted.
    // Otherwise a chosen id is posted to the owner in WM_COMMAND's low 16 bits, and the return is
    // 1 or 0.
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<intptr_t>(loop.chosen);
    }
    if (loop.chosen != 0 && owner) {
        PostMessage(owner, WM_COMMAND, MakeWParam(static_cast<uint16_t>(loop.chosen), 0), 0);
    }
    return loop.chosen != 0 ? 1 : 0;
}

}  // namespace plat::ui
