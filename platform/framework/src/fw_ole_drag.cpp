// COleDataSource, COleDataObject and COleDropTarget over the window
// system's drag and drop.
#include "platform/framework/fw_ole_drag.h"

#include <cstring>

#include "platform/ui/input.h"

namespace plat::fw {

namespace {

// Copies the whole block as bytes. A block that cannot be locked gives an empty vector.
std::vector<unsigned char> BytesOf(HGLOBAL block) {
    const size_t size = ui::GlobalSize(block);
    const auto* data = static_cast<const unsigned char*>(ui::GlobalLock(block));
    std::vector<unsigned char> bytes;
    if (data != nullptr) {
        bytes.assign(data, data + size);
        ui::GlobalUnlock(block);
    }
    return bytes;
}

CPoint ClientPoint(HWND hwnd, ui::Point screen) {
    ui::ScreenToClient(hwnd, &screen);
    return CPoint(screen.x, screen.y);
}

}  // namespace

// ---- COleDataObject

BOOL COleDataObject::AttachClipboard() {
    if (!ui::OpenClipboard(HWND{})) {
        return FALSE;
    }
    // A snapshot of the text and the registered formats asked for later
    // would need the clipboard held; the common text format is read now.
    clipboard_ = std::make_shared<ui::DragData>();
    if (const HGLOBAL text = ui::GetClipboardData(ui::CF_UNICODETEXT)) {
        clipboard_->formats[ui::CF_UNICODETEXT] = BytesOf(text);
    }
    ui::CloseClipboard();
    // data_ points into clipboard_, which this object holds, so the snapshot stays valid after the
    // clipboard is closed. Only the Unicode text format is captured, so every other format reads
    // as unavailable.
    data_ = clipboard_.get();
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
    return data_ != nullptr && data_->Has(format);
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
    return data_ != nullptr ? data_->Copy(format) : 0;
}

// ---- COleDataSource

COleDataSource::~COleDataSource() {
    Empty();
}

// The source takes over the block. It is freed when another block replaces it for the same format,
// or in Empty. Caching the same block twice keeps one entry and frees nothing.
void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
    if (ui::GlobalLock(block) == nullptr) {
        return;  // freed or foreign: nothing to cache
    }
    ui::GlobalUnlock(block);
    auto it = cache_.find(format);
    if (it != cache_.end() && it->second != block) {
        ui::GlobalFree(it->second);
    }
    cache_[format] = block;
}

void COleDataSource::Empty() {
    for (const auto& [format, block] : cache_) {
        ui::GlobalFree(block);
    }
    cache_.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, LPCRECT, void*) {
    ui::DragData data;
    for (const auto& [format, block] : cache_) {
        data.formats[format] = BytesOf(block);
    }
    // The window system needs a source window: the one with mouse capture, else the focus window,
    // else the active window. With none of them, no drag starts.
    HWND source = ui::GetCapture();
    if (!source) {
        const HWND focus = ui::GetFocus();
        source = focus ? focus : ui::GetActiveWindow();
    }
    if (!source) {
        return DROPEFFECT_NONE;
    }
    // The drag box is around where the button went down: the point of the
    // button message being handled, when there is one.
    ui::Point start;
    ui::GetCursorPos(&start);
    const MSG* current = CWnd::GetCurrentMessage();
    if (current != nullptr &&
        (current->message == ui::WM_LBUTTONDOWN || current->message == ui::WM_RBUTTONDOWN)) {
        // A button message carries client coordinates in lParam, hence the conversion to screen
        // coordinates, matching GetCursorPos.
        start = ui::Point{ui::XFromLParam(current->lParam), ui::YFromLParam(current->lParam)};
        ui::ClientToScreen(current->hwnd, &start);
    }
    const ui::DragResult result = ui::DoDragDrop(source, data, allowed, &start);
    // An effect is reported only for a completed drop. A cancelled drag gives DROPEFFECT_NONE
    // whatever effect came back.
    return result.dropped ? result.effect : DROPEFFECT_NONE;
}

void COleDataSource::SetClipboard() {
    if (!ui::OpenClipboard(HWND{})) {
        return;
    }
    ui::EmptyClipboard();
    for (const auto& [format, block] : cache_) {
        // Each block is duplicated for the clipboard, so the cache keeps its own blocks and Empty
        // still frees them.
        ui::SetClipboardData(format, ui::GlobalDuplicate(block));
    }
    ui::CloseClipboard();
}

// ---- COleDropTarget

struct COleDropTarget::Bridge : ui::DropTarget {
    COleDropTarget* owner = nullptr;

    uint32_t Ask(HWND window, const ui::DragData& data, uint32_t keyState, ui::Point point,
                 bool enter) {
        // The data object lives only for this call, so a handler must not keep the pointer it
        // receives.
        COleDataObject object;
        object.Attach(&data);
        CWnd* wnd = CWnd::FromHandle(window);
        // Screen coordinates from the window system become client coordinates of the target
        // window.
        const CPoint at = ClientPoint(window, point);
        return enter ? owner->OnDragEnter(wnd, &object, keyState, at)
                     : owner->OnDragOver(wnd, &object, keyState, at);
    }
    uint32_t DragEnter(HWND window, const ui::DragData& data, uint32_t keyState, ui::Point point,
                       uint32_t) override {
        return Ask(window, data, keyState, point, true);
    }
    uint32_t DragOver(HWND window, const ui::DragData& data, uint32_t keyState, ui::Point point,
                      uint32_t) override {
        return Ask(window, data, keyState, point, false);
    }
    void DragLeave(HWND window) override { owner->OnDragLeave(CWnd::FromHandle(window)); }
    uint32_t Drop(HWND window, const ui::DragData& data, uint32_t, ui::Point point,
                  uint32_t effect) override {
        COleDataObject object;
        object.Attach(&data);
        // The offered effect is passed back only when OnDrop accepts; otherwise the answer is
        // none.
        return owner->OnDrop(CWnd::FromHandle(window), &object, effect, ClientPoint(window, point))
                   ? effect
                   : DROPEFFECT_NONE;
    }
};

COleDropTarget::COleDropTarget() : bridge_(std::make_unique<Bridge>()) {
    bridge_->owner = this;
}

COleDropTarget::~COleDropTarget() {
    // Revoking here stops the window system from calling the bridge after it is destroyed along
    // with this object.
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* wnd) {
    // Fails for a missing window, or when this target already serves a window. hwnd_ is set only
    // after the window system has accepted the bridge.
    if (wnd == nullptr || !wnd->GetSafeHwnd() || hwnd_) {
        return FALSE;
    }
    if (!ui::RegisterDragDrop(wnd->GetSafeHwnd(), bridge_.get())) {
        return FALSE;
    }
    hwnd_ = wnd->GetSafeHwnd();
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (hwnd_) {
        ui::RevokeDragDrop(hwnd_);
        hwnd_ = HWND{};
    }
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState,
                                       CPoint point) {
    // Enter gives the same answer as Over by default, so a subclass that overrides only OnDragOver
    // handles both.
    return OnDragOver(wnd, data, keyState, point);
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) {
    // The defaults refuse everything; subclasses override them to accept data.
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd*) {}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) {
    return FALSE;
}

}  // namespace plat::fw
