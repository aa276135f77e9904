// The pointer window: a small picture of the mouse pointer drawn over the
// video just below the pointer's hot spot. One object per loaded library,
// outliving the views; each view creates its window, shows it where the
// pointer moves over the view and hides it when the pointer leaves.
//
// The control bar, the volume window and the window-button bar stay up
// while it shows over them; the question windows move it with the pointer.
#pragma once

#include <cstdint>

#include "osd_window.h"

class CVEMKMouseWindow : public COSDWindow {
public:
    static CVEMKMouseWindow& Get();

    // Hides the mouse pointer and then this window: 0, or -1 when the
    // window does not exist.
    int32_t HidePointer();
    // Shown and at the mouse pointer, over `rect` (screen coordinates,
    // right and bottom edges outside).
    bool RestsOn(const plat::ui::Rect& rect) const;

protected:
    // The pointer's screen position; the view's rectangle plays no part and
    // the picture keeps its own size.
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override {}
    void AfterPaint() override {}
    void OnClick() override {}
    void OnCreate() override;

private:
    CVEMKMouseWindow() { m_map = ShowOnlyMap(); }
};
