// The channel guide: a plain pop-up in the lower fifth of the host window,
// dark grey, that the host shows with a programme text and hides again.
// Its text is kept for the host's later shows; only the background is
// drawn.
#pragma once

#include <cstdint>
#include <string>

#include "osd_window.h"

// The base of the guide: text, auto-hide seconds and the owner (the host
// window), over the framework window.
class CVEMKOSDWindow : public CWindowBase {
public:
    static constexpr uintptr_t kAutoHideTimer = 257;
    static constexpr uintptr_t kRedrawTimer = 258;  // every second

    const std::string& text() const { return m_text; }
    int32_t autoHideSeconds() const { return m_autoHide; }

protected:
    std::string m_text;
    int32_t m_autoHide = 0;
    plat::ui::Hwnd m_owner;
};

class CVEMKEPGWindow : public CVEMKOSDWindow {
public:
    static constexpr const char* kTitle = "VEMK OSD Window";
    static constexpr plat::ui::ColorRef kBackground = 0x141414;

    // The window class of this build ("<name>EPGWindow").
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    ~CVEMKEPGWindow() override;
    plat::ui::Hwnd Create(plat::ui::Hwnd owner, const plat::ui::Rect& rect, plat::ui::ShowCmd show);
    int32_t Init(const char* text, int32_t seconds);
    int32_t SetAutoHide(int32_t seconds);
    int32_t Show(const char* text, int32_t seconds);
    int32_t Place();
    int32_t Hide();

protected:
    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;

private:
    void RedrawNow();
};
