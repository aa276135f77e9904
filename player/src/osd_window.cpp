/*
 * Implements the layered on-screen windows. A window procedure binds each native window to its
 * object and routes messages to it. Items are drawn into an off-screen bitmap and pushed to the
 * screen by a per-pixel-alpha layered update, with focus kept over the image items and an
 * auto-hide timer. Create makes a zero-size window whose WM_CREATE runs the subclass's OnCreate
 * and then CommonCreate; Show or Place sizes and positions it through the subclass's CalcRect and
 * repaints. Focus changes only set flags; the Focus helpers repaint through Focused.
 */
#include "osd_window.h"

#include <algorithm>

#include "common/language_table.h"
#include "deck_flavour.h"
#include "deck_module.h"
#include "host_folder.h"
#include "platform/codepage.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "pointer_rule.h"
#include "utf8_steps.h"

namespace ui = plat::ui;

namespace {

constexpr const char* kObjectProperty = "deck.osd";
constexpr size_t kTextUnits = 1024;  // the conversion buffer, terminator included
constexpr size_t kMaxFaceLength = 1023;

// One class name per build, taken from the deck's name; registering, unregistering and creating
// all use it.
std::string ClassName() {
    return std::string(ThisDeck().name) + "OSDWindow";
}

}  // namespace

// ---------------------------------------------------------------------------

CWindowBase::~CWindowBase() = default;

ui::LResult CWindowBase::WindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                    ui::LParam lParam) {
    // WM_NCCREATE carries the object passed as the create parameter; storing it as a window
    // property lets later messages find it. Messages arriving before it find no property and go
    // straight to DefWindowProc.
    if (message == ui::WM_NCCREATE) {
        const auto* create = reinterpret_cast<const ui::CreateStruct*>(lParam);
        auto* window = static_cast<CWindowBase*>(create->createParam);
        window->m_hWnd = hwnd;
        ui::SetProp(hwnd, kObjectProperty, reinterpret_cast<uintptr_t>(window));
    }
    auto* window = reinterpret_cast<CWindowBase*>(ui::GetProp(hwnd, kObjectProperty));
    ui::LResult result = 0;
    // No error leaves a window procedure.
    try {
        if (window != nullptr && window->ProcessWindowMessage(message, wParam, lParam, result)) {
            return result;
        }
    } catch (...) {
        return 0;
    }
    // Reached for WM_NCDESTROY only when the object did not handle it; the property and handle are
    // dropped so no later message reaches the object.
    if (message == ui::WM_NCDESTROY && window != nullptr) {
        ui::RemoveProp(hwnd, kObjectProperty);
        window->m_hWnd = ui::kNoWindow;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------

COSDWindow::COSDWindow() = default;

// The property is removed before DestroyWindow, so the messages DestroyWindow sends find no
// object, whose derived part is already gone here, and go to DefWindowProc.
COSDWindow::~COSDWindow() {
    if (ui::IsWindow(m_hWnd)) {
        ui::RemoveProp(m_hWnd, kObjectProperty);
        ui::DestroyWindow(m_hWnd);
    }
}

void COSDWindow::RegisterWindowClass() {
    ui::WindowClassOptions options;
    options.name = ClassName();
    options.procedure = WindowProc;
    ui::RegisterClass(options);
}

void COSDWindow::UnregisterWindowClass() {
    ui::UnregisterClass(ClassName());
}

ui::Image COSDWindow::LoadImage(std::string_view relativeAnsi) {
    const std::string path = HostFolder() + "media\\castdeck\\" + std::string(relativeAnsi);
    return ui::Image::FromFile(plat::AnsiToUtf16(path));
}

OSDImageItem& COSDWindow::AddImage(int32_t id, std::string_view normalFile,
                                   std::string_view focusFile, float x, float y) {
    // Items live behind unique_ptr, so the returned reference stays valid as later items grow the
    // vector.
    auto item = std::make_unique<OSDImageItem>();
    item->id = id;
    item->x = x;
    item->y = y;
    if (!normalFile.empty()) {
        item->normalImage = LoadImage(normalFile);
    }
    if (!focusFile.empty()) {
        item->focusImage = LoadImage(focusFile);
    }
    // Before the first draw the item occupies its image's size.
    item->drawnWidth = static_cast<float>(item->normalImage.Width());
    item->drawnHeight = static_cast<float>(item->normalImage.Height());
    m_images.push_back(std::move(item));
    return *m_images.back();
}

OSDTextItem& COSDWindow::AddText(int32_t id, float x, float y) {
    auto item = std::make_unique<OSDTextItem>();
    item->id = id;
    item->x = x;
    item->y = y;
    item->fontFace = CLanguageTable::GetInstance().GetString(kDefaultFontFaceId);
    m_texts.push_back(std::move(item));
    return *m_texts.back();
}

ui::Hwnd COSDWindow::Create(ui::Hwnd owner, const ui::Rect& rect, uint32_t style, uint32_t exStyle,
                            ui::ShowCmd show) {
    // These defaults take the requested size; OnCreate runs inside CreateWindowEx, after them, so
    // a size it sets replaces them.
    if (m_designWidth <= 0) {
        m_designWidth = rect.Width();
    }
    if (m_designHeight <= 0) {
        m_designHeight = rect.Height();
    }
    if (!owner) {
        return ui::kNoWindow;
    }
    if (ui::IsWindow(m_hWnd)) {
        ui::DestroyWindow(m_hWnd);
    }
    ui::CreateWindowOptions options;
    options.className = ClassName();
    options.title = kTitle;
    options.style = style;
    options.exStyle = exStyle;
    // The window starts at 0,0 with no size; Place gives it its rectangle when it is shown.
    options.x = 0;
    options.y = 0;
    options.width = 0;
    options.height = 0;
    options.parent = owner;
    options.createParam = static_cast<CWindowBase*>(this);
    if (!ui::CreateWindowEx(options)) {
        return ui::kNoWindow;
    }
    m_owner = owner;
    ui::ShowWindow(m_hWnd, show);
    // CalcRect fills m_rect without moving the window, which keeps zero size until Place runs.
    CalcRect(rect, &m_rect);
    return m_hWnd;
}

int32_t COSDWindow::CommonCreate() {
    // UpdateLayeredWindow is looked up at run time; when it is missing, Paint still draws but
    // returns 0 and nothing reaches the screen.
    m_updateLayered = ui::LookupUpdateLayeredWindow("User32.DLL", "UpdateLayeredWindow");
    m_blend = ui::BlendFunction{ui::AC_SRC_OVER, 0, 255, ui::AC_SRC_ALPHA};
    // 255 lies above 100, so Paint clamps it to full opacity.
    Paint(255);
    RestartAutoHide();
    return 0;
}

void COSDWindow::SetScales(float horizontal, float vertical, bool texts) {
    for (auto& item : m_images) {
        item->horizontalScale = horizontal;
        item->verticalScale = vertical;
    }
    if (texts) {
        for (auto& item : m_texts) {
            item->horizontalScale = horizontal;
            item->verticalScale = vertical;
        }
    }
}

int32_t COSDWindow::Paint(int32_t opacity) {
    BeforePaint();
    ui::Dc source = ui::GetDC(m_hWnd);
    ui::Dc destination = ui::GetDC(m_hWnd);
    ui::Rect rect;
    ui::GetWindowRect(m_hWnd, &rect);
    m_paintWidth = rect.Width();
    m_paintHeight = rect.Height();
    ui::PaintStruct ps;
    ui::Dc paint = ui::BeginPaint(m_hWnd, &ps);
    ui::Dc memory = ui::CreateCompatibleDC(&source);
    // The off-screen bitmap is kept while the window keeps its size: a new
    // one per paint costs more in fresh pages than the drawing itself.
    if (!m_surface || m_surface->Width() != m_paintWidth || m_surface->Height() != m_paintHeight) {
        m_surface = ui::CreateCompatibleBitmap(source, m_paintWidth, m_paintHeight);
    } else {
        // A kept bitmap is cleared to zero so the previous frame's pixels do not show through
        // transparent areas.
        m_surface->Fill(0);
    }
    const ui::BitmapPtr bitmap = m_surface;
    ui::BitmapPtr previous = bitmap ? memory.SelectBitmap(bitmap) : nullptr;

    if (opacity < 0 || opacity > 100) {
        opacity = 100;
    }
    // The factor is the single-precision 2.55, as the windows were tuned
    // with: 100 gives 254 and 40 gives 101 (the products lie just below).
    m_blend.constantAlpha =
        static_cast<uint8_t>(static_cast<int>(opacity * static_cast<double>(2.55f)));

    int32_t result = 0;
    if (bitmap) {
        {
            ui::Graphics graphics(memory);
            for (auto& item : m_images) {
                DrawImageItem(graphics, *item);
            }
            for (const auto& item : m_texts) {
                DrawTextItem(graphics, *item);
            }
        }
        const auto exStyle = static_cast<uint32_t>(ui::GetWindowLongPtr(m_hWnd, ui::GWL_EXSTYLE));
        // The layered update needs WS_EX_LAYERED, so the style is added on the first paint that
        // finds it missing.
        if ((exStyle & ui::WS_EX_LAYERED) == 0) {
            ui::SetWindowLongPtr(m_hWnd, ui::GWL_EXSTYLE, exStyle | ui::WS_EX_LAYERED);
        }
        if (m_updateLayered != nullptr) {
            ui::LayeredUpdate update;
            // The bitmap is placed at the window's screen rectangle, so the window's own position
            // and size decide where it appears.
            update.position = ui::Point{rect.left, rect.top};
            update.size = ui::Size{m_paintWidth, m_paintHeight};
            update.source = &memory;
            update.colorKey = 0;
            update.blend = m_blend;
            update.flags = ui::ULW_ALPHA;
            // Paint returns 1 only when the layered update succeeds; 0 covers a missing bitmap or
            // a missing function.
            result = m_updateLayered(m_hWnd, update) ? 1 : 0;
        }
        memory.SelectBitmap(previous);
    }
    ui::EndPaint(m_hWnd, ps, paint);
    ui::ReleaseDC(m_hWnd, source);
    ui::ReleaseDC(m_hWnd, destination);
    ui::DeleteDC(memory);
    AfterPaint();
    return result;
}

void COSDWindow::DrawImageItem(ui::Graphics& graphics, OSDImageItem& item) {
    if (!item.visible) {
        return;
    }
    // The focus image is used only when the item is focused and has one; otherwise the normal
    // image is used, and with neither loaded nothing is drawn.
    const ui::Image& image =
        item.focused && !item.focusImage.empty() ? item.focusImage : item.normalImage;
    if (image.empty()) {
        return;
    }
    // The drawn size is stored for ItemAt: x 100, width -1, a 200-pixel image and scale 0.5 draw
    // at 50 with width 100 and leave drawnWidth 200.
    item.drawnWidth = item.width >= 0 ? item.width : static_cast<float>(image.Width());
    item.drawnHeight = item.height >= 0 ? item.height : static_cast<float>(image.Height());
    graphics.DrawImage(image, ui::RectF{item.x * item.horizontalScale, item.y * item.verticalScale,
                                        item.drawnWidth * item.horizontalScale,
                                        item.drawnHeight * item.verticalScale});
}

void COSDWindow::DrawTextItem(ui::Graphics& graphics, const OSDTextItem& item) {
    // A face that is empty, longer than 1023 bytes or not available falls back to Arial.
    const bool faceUsable = !item.fontFace.empty() && item.fontFace.size() <= kMaxFaceLength;
    ui::FontFamily face(faceUsable ? item.fontFace : std::string("Arial"));
    const ui::FontFamily arial("Arial");
    const ui::FontFamily& family = face.IsAvailable() ? face : arial;
    // The point size follows the smaller of the two scales: size 18 at scales 0.5 and 0.75 gives 9
    // points.
    const ui::Font font(family, item.size * std::min(item.horizontalScale, item.verticalScale),
                        ui::FontStyleFromInt(item.style), ui::FontUnit::Point);
    graphics.SetTextRenderingHint(static_cast<ui::TextRenderingHint>(item.renderingHint));
    const plat::WString text = plat::Utf8ToUtf16(item.text);
    if (text.size() + 1 > kTextUnits) {
        return;  // does not fit the conversion buffer: not drawn
    }
    ui::StringFormat format;
    format.flags = item.formatFlags;
    format.trimming = static_cast<ui::StringTrimming>(item.trimming);
    graphics.DrawString(
        text, font,
        ui::RectF{item.x * item.horizontalScale, item.y * item.verticalScale,
                  item.width * item.horizontalScale, item.height * item.verticalScale},
        format, ui::Color{item.colour});
}

int32_t COSDWindow::Refresh(int32_t opacity) {
    const int32_t result = Paint(opacity);
    RestartAutoHide();
    return result;
}

// Each call restarts the timer from now: m_autoHide 3 sets 3000 ms, and 0 or below stops it.
void COSDWindow::RestartAutoHide() {
    if (!ui::IsWindow(m_hWnd)) {
        return;
    }
    if (m_autoHide > 0) {
        ui::SetTimer(m_hWnd, kAutoHideTimer, static_cast<uint32_t>(m_autoHide) * 1000);
    } else {
        ui::KillTimer(m_hWnd, kAutoHideTimer);
    }
}

int32_t COSDWindow::SetAutoHide(int32_t seconds) {
    if (!ui::IsWindow(m_hWnd)) {
        return -1;
    }
    m_autoHide = seconds;
    RestartAutoHide();
    return 0;
}

int32_t COSDWindow::Show(int32_t seconds) {
    if (!m_enabled || !ui::IsWindow(m_hWnd)) {
        return -1;
    }
    // A positive count replaces the auto-hide time; 0 or below keeps the current one, which the
    // refresh inside Place then restarts.
    if (seconds > 0) {
        SetAutoHide(seconds);
    }
    Place();
    ui::RedrawWindow(m_hWnd, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
    // Cleared before showing: the show itself must not hide the window again.
    m_keepHidden = 0;
    ui::ShowWindow(m_hWnd, ui::SW_SHOWNOACTIVATE);
    return 0;
}

int32_t COSDWindow::Hide() {
    if (!ui::IsWindow(m_hWnd)) {
        return -1;
    }
    // ShowWindow reports whether the window was visible before. Hiding an already hidden window
    // sets m_keepHidden, so a later WM_SHOWWINDOW that does not come through Show hides it again
    // when the map handles that message.
    if (!ui::ShowWindow(m_hWnd, ui::SW_HIDE)) {
        m_keepHidden = 1;  // it was hidden already
    }
    return 0;
}

int32_t COSDWindow::IsVisible() const {
    return ui::IsWindowVisible(m_hWnd) ? 1 : 0;  // false for a window that is gone
}

int32_t COSDWindow::Place() {
    if (!m_enabled || !ui::IsWindow(m_hWnd)) {
        return -1;
    }
    // Without an owner the base is the last computed rectangle; with one it is the owner's screen
    // rectangle, so the window follows the owner's moves and size.
    ui::Rect base = m_rect;
    if (m_owner) {
        ui::GetWindowRect(m_owner, &base);
    }
    ui::Rect out;
    CalcRect(base, &out);
    m_rect = out;
    ui::WindowPos pos;
    pos.x = out.left;
    pos.y = out.top;
    pos.cx = out.Width();
    pos.cy = out.Height();
    pos.flags = ui::SWP_NOZORDER | ui::SWP_NOACTIVATE;
    ui::SetWindowPos(m_hWnd, pos);
    // Refresh also restarts the auto-hide timer, so every Place and every Show counts the time
    // anew.
    Refresh(255);
    return 0;
}

// ---------------------------------------------------------------------------
// Items and focus.

OSDImageItem* COSDWindow::FindItem(int32_t id, int32_t visible, int32_t enabled, int32_t focused) {
    // -1 matches any value of that flag; the first item in insertion order that matches wins.
    for (auto& item : m_images) {
        if (item->id == id && (visible == -1 || item->visible == visible) &&
            (enabled == -1 || item->enabled == enabled) &&
            (focused == -1 || item->focused == focused)) {
            return item.get();
        }
    }
    return nullptr;
}

OSDImageItem* COSDWindow::FocusedItem() {
    for (auto& item : m_images) {
        if (item->visible && item->enabled && item->focused) {
            return item.get();
        }
    }
    return nullptr;
}

OSDImageItem* COSDWindow::ItemAt(ui::Point point) {
    for (auto& item : m_images) {
        const OSDImageItem& i = *item;
        if (!i.visible || !i.enabled) {
            continue;
        }
        const float px = static_cast<float>(point.x);
        const float py = static_cast<float>(point.y);
        // The test is in scaled coordinates and includes both edges: x 100 and width 200 at scale
        // 0.5 cover 50 to 150. With width unset, an item not yet drawn is tested at its image's
        // size.
        if (i.x * i.horizontalScale <= px && px <= i.horizontalScale * (i.x + i.EffectiveWidth()) &&
            i.y * i.verticalScale <= py && py <= i.verticalScale * (i.y + i.EffectiveHeight())) {
            return item.get();
        }
    }
    return nullptr;
}

bool COSDWindow::Hover(ui::Point point, bool keepFocusOverNothing) {
    OSDImageItem* under = ItemAt(point);
    OSDImageItem* focused = FocusedItem();
    // Returns false and changes nothing when the pointer stays on the focused item, or when
    // keepFocusOverNothing is set and the pointer is over no item. Otherwise, over nothing, the
    // focus is cleared. True tells the caller to repaint.
    if (under == focused || (under == nullptr && keepFocusOverNothing)) {
        return false;
    }
    if (focused != nullptr) {
        focused->focused = 0;
    }
    if (under != nullptr) {
        under->focused = 1;
    }
    return true;
}

void COSDWindow::Focus(OSDImageItem* item) {
    if (OSDImageItem* focused = FocusedItem()) {
        focused->focused = 0;
    }
    // Focus forces the item visible and enabled as well, and does not repaint; callers pass a
    // non-null item and repaint through Focused.
    item->visible = 1;
    item->enabled = 1;
    item->focused = 1;
}

OSDImageItem* COSDWindow::Focused(OSDImageItem* item) {
    if (item != nullptr) {
        Refresh(255);
    }
    return item;
}

OSDImageItem* COSDWindow::FocusItem(int32_t id) {
    OSDImageItem* item = FindItem(id, -1, 1, -1);
    if (item != nullptr) {
        Focus(item);
    }
    return item;
}

OSDImageItem* COSDWindow::FocusSideways(bool right) {
    const auto count = static_cast<std::ptrdiff_t>(m_images.size());
    const std::ptrdiff_t step = right ? 1 : -1;
    OSDImageItem* focused = FocusedItem();
    std::ptrdiff_t at = right ? -1 : count;  // without focus: from the near end
    if (focused != nullptr) {
        const int32_t neighbourId = right ? focused->rightId : focused->leftId;
        // An explicit neighbour id takes priority if an enabled item carries it; otherwise the
        // walk goes by position in the list, starting without focus at index 0 going right or the
        // last index going left.
        if (neighbourId != 0) {
            if (OSDImageItem* neighbour = FindItem(neighbourId, -1, 1, -1)) {
                Focus(neighbour);
                return Focused(neighbour);
            }
        }
        at = std::find_if(m_images.begin(), m_images.end(),
                          [focused](const auto& item) { return item.get() == focused; }) -
             m_images.begin();
    }
    // The walk does not wrap: past either end it returns nullptr and the focus stays where it was.
    // With three items and the third focused, FocusRight gives nullptr.
    for (at += step; at >= 0 && at < count; at += step) {
        OSDImageItem* item = m_images[static_cast<size_t>(at)].get();
        if (item->visible && item->enabled) {
            Focus(item);
            return Focused(item);
        }
    }
    return nullptr;
}

OSDImageItem* COSDWindow::FocusLeft() {
    return FocusSideways(false);
}

OSDImageItem* COSDWindow::FocusRight() {
    return FocusSideways(true);
}

OSDImageItem* COSDWindow::FocusUp() {
    OSDImageItem* focused = FocusedItem();
    // Up and down follow only the ids: the result is nullptr when nothing is focused or no enabled
    // item carries that id, and then nothing is repainted.
    return focused != nullptr ? Focused(FocusItem(focused->upId)) : nullptr;
}

OSDImageItem* COSDWindow::FocusDown() {
    OSDImageItem* focused = FocusedItem();
    return focused != nullptr ? Focused(FocusItem(focused->downId)) : nullptr;
}

OSDImageItem* COSDWindow::FocusFirst() {
    for (auto& item : m_images) {
        if (item->visible && item->enabled) {
            Focus(item.get());
            return Focused(item.get());
        }
    }
    return nullptr;
}

OSDImageItem* COSDWindow::ClearFocus() {
    OSDImageItem* focused = FocusedItem();
    if (focused != nullptr) {
        focused->focused = 0;
        Refresh(255);
    }
    return focused;
}

void COSDWindow::SetItemText(OSDTextItem* item, std::string_view text) {
    if (item == nullptr) {
        return;
    }
    // The limit counts bytes, not characters; a longer text is cut at maxLength - 4 bytes, which
    // is 1020 with the default 1024.
    if (static_cast<int64_t>(text.size()) <= item->maxLength) {
        item->text = std::string(text);
        return;
    }
    // Whole UTF-8 characters only: a cut inside one would leave text that is
    // not drawn at all.
    item->text = std::string(Utf8Prefix(text, item->maxLength - 4));
}

void COSDWindow::HideCursorIfOver(uintptr_t timerId) {
    // Only the pointer timer acts here, and only while this window is visible; the pointer is
    // hidden when it lies over the owner.
    if (timerId != kPointerTimer || !IsVisible()) {
        return;
    }
    ui::Rect owner;
    ui::Point cursor;
    if (!ui::GetWindowRect(m_owner, &owner) || !ui::GetCursorPos(&cursor)) {
        return;
    }
    // Unlike RestsOn's rectangle, this test counts the right and bottom edges as inside.
    const bool inside = cursor.x >= owner.left && cursor.x <= owner.right &&
                        cursor.y >= owner.top && cursor.y <= owner.bottom;
    if (inside) {
        HidePlayerPointer();
    }
}

// ---------------------------------------------------------------------------
// Messages.

bool COSDWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam, ui::LParam lParam,
                                      ui::LResult& result) {
    switch (message) {
        case ui::WM_CREATE:
            // OnCreate runs first so that CommonCreate's first paint draws the items it added.
            OnCreate();
            result = CommonCreate();
            return true;
        case ui::WM_DESTROY:
            for (auto& item : m_images) {
                item->normalImage = ui::Image();
                item->focusImage = ui::Image();
            }
            // Destroying the window also posts a quit message to the thread's queue.
            ui::PostQuitMessage(0);
            result = 0;
            return true;
        case ui::WM_SHOWWINDOW:
            // Without the map's flag the message goes to DefWindowProc; with it, a window marked
            // keep-hidden is hidden again.
            if (!m_map.showWindow) {
                return false;
            }
            if (m_keepHidden) {
                Hide();
            }
            result = 1;
            return true;
        case ui::WM_TIMER:
            // A tick that finds the window already hidden stops the timer; a tick that hides it
            // leaves the timer running until the next tick.
            if (wParam == kAutoHideTimer) {
                if (IsVisible()) {
                    Hide();
                } else {
                    ui::KillTimer(m_hWnd, kAutoHideTimer);
                }
            }
            HideCursorIfOver(wParam);
            result = 0;
            return true;
        case ui::WM_MOUSEMOVE:
            // Repaints only when an item under the pointer took or lost focus.
            if (Hover(ui::Point{ui::XFromLParam(lParam), ui::YFromLParam(lParam)})) {
                Refresh(255);
            }
            result = 1;
            return true;
        case ui::WM_LBUTTONDBLCLK:
            // A press gives keyboard focus back to the owner; a double click does so only when the
            // map allows it, and otherwise goes to DefWindowProc.
            if (!m_map.doubleClick) {
                return false;
            }
            [[fallthrough]];
        case ui::WM_LBUTTONDOWN:
            ui::SetFocus(m_owner);
            result = 1;
            return true;
        case ui::WM_LBUTTONUP:
            // The release hides first only in kHideThenClick mode; any mode but kNothing then
            // calls OnClick, and the result comes from the map.
            if (m_map.release == Release::kHideThenClick) {
                Hide();
            }
            if (m_map.release != Release::kNothing) {
                OnClick();
            }
            result = m_map.releaseResult;
            return true;
        default:
            return false;
    }
}
