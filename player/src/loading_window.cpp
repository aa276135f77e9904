/*
 * Drives the loading animation. Create starts a 100 ms timer, and each timer message calls
 * NextFrame, which hides every frame and shows the one after the visible frame, wrapping to the
 * first. OnCreate adds one hidden frame per entry of the skin's loading folder, named from 01.png
 * upward. CalcRect centres the design size in the view at the view's scale.
 */
#include "loading_window.h"

#include <cstdio>

#include "host_folder.h"
#include "osd_placement.h"
#include "platform/files.h"
#include "platform/ui/message.h"

namespace ui = plat::ui;

ui::Hwnd CVEMKLoadingWindow::Create(ui::Hwnd owner, const ui::Rect& rect, uint32_t style,
                                    uint32_t exStyle, ui::ShowCmd show) {
    const ui::Hwnd window = COSDWindow::Create(owner, rect, style, exStyle, show);
    if (window) {
        ui::SetTimer(window, kAnimationTimer, 100);
    }
    return window;
}

void CVEMKLoadingWindow::OnCreate() {
    // One frame per entry of the folder, whatever the folder's path length.
    const std::string folder = HostFolder() + "media\\castdeck\\loading\\";
    const auto entries = plat::fs::FindFiles(folder + "*.*");
    // A failed listing gives no frames; otherwise 12 entries yield frames 01.png to 12.png.
    const int count = entries ? static_cast<int>(entries->size()) : 0;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "loading\\%02d.png", i);
        OSDImageItem& frame = AddImage(i - 1, name, "", 0, 0);
        frame.visible = 0;
        // Each frame overwrites the design size, so the last frame's drawn size plus a 20-pixel
        // margin wins.
        m_designWidth = static_cast<int32_t>(frame.drawnWidth) + 20;
        m_designHeight = static_cast<int32_t>(frame.drawnHeight) + 20;
    }
}

void CVEMKLoadingWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, false);
    *out = ScaledRect(Centred(view.left, view.right, m_designWidth, scale.sx),
                      Centred(view.top, view.bottom, m_designHeight, scale.sy), m_designWidth,
                      m_designHeight, scale);
}

void CVEMKLoadingWindow::NextFrame() {
    if (m_images.empty()) {
        return;
    }
    // With no frame visible, as on the first tick, next stays 0 and frame 01 is shown. With three
    // frames and index 2 visible, next wraps to 0.
    size_t next = 0;
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i]->visible) {
            next = i + 1 < m_images.size() ? i + 1 : 0;
            break;
        }
    }
    for (auto& item : m_images) {
        item->visible = 0;
    }
    m_images[next]->visible = 1;
    Refresh(255);
}

bool CVEMKLoadingWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                              ui::LParam lParam, ui::LResult& result) {
    if (message == ui::WM_TIMER) {
        NextFrame();  // timer 257 too: a running animation is never hidden by it
    }
    return COSDWindow::ProcessWindowMessage(message, wParam, lParam, result);
}
