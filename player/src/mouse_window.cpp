#include "mouse_window.h"

#include "platform/ui/input.h"
#include "pointer_rule.h"

namespace ui = plat::ui;

CVEMKMouseWindow& CVEMKMouseWindow::Get() {
    static CVEMKMouseWindow window;
    return window;
}

void CVEMKMouseWindow::OnCreate() {
    // The object outlives its windows: each new window starts from the
    // item alone.
    m_images.clear();
    m_texts.clear();
    const OSDImageItem& picture = AddImage(0, "mouse\\pointer-focus.png", "", 0, 0);
    m_designWidth = picture.normalImage.Width();
    m_designHeight = picture.normalImage.Height();
}

void CVEMKMouseWindow::CalcRect(const ui::Rect&, ui::Rect* out) {
    ui::Point cursor;
    ui::GetCursorPos(&cursor);
    // One pixel below the hot spot, so the picture never lies under the
    // pointer that it follows.
    *out =
        ui::Rect{cursor.x, cursor.y + 1, cursor.x + m_designWidth, cursor.y + 1 + m_designHeight};
}

int32_t CVEMKMouseWindow::HidePointer() {
    HidePlayerPointer();
    return m_enabled ? Hide() : 0;
}

bool CVEMKMouseWindow::RestsOn(const ui::Rect& rect) const {
    ui::Point cursor;
    return m_enabled && IsVisible() && ui::GetCursorPos(&cursor) && rect.Contains(cursor);
}
