// The base of every on-screen window the player draws over the video: a
// borderless layered pop-up owned by the view window, whose whole look is
// its ordered image items and then its text items, painted into an
// off-screen bitmap and handed to the system as per-pixel-alpha image.
//
// All of it runs on the player's loop thread; nothing is locked. Concrete
// windows fill their lists in OnCreate and say what a click does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "osd_items.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

// The framework window under the on-screen windows: one procedure that
// finds the object behind a window and hands it the message.
class CWindowBase {
public:
    virtual ~CWindowBase();
    plat::ui::Hwnd m_hWnd;

protected:
    // True when handled, with the result in `result`.
    virtual bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                                      plat::ui::LParam lParam, plat::ui::LResult& result) = 0;
    static plat::ui::LResult WindowProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                        plat::ui::WParam wParam, plat::ui::LParam lParam);
};

class COSDWindow : public CWindowBase {
public:
    static constexpr float kDesignWidth = 1280.0f;
    static constexpr float kDesignHeight = 720.0f;
    static constexpr uintptr_t kAutoHideTimer = 257;
    static constexpr uintptr_t kPointerTimer = 1;
    static constexpr const char* kTitle = "CVEMKOSDWindow";

    COSDWindow();
    ~COSDWindow() override;

    // The window class of this build ("<name>OSDWindow").
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    plat::ui::Hwnd Create(plat::ui::Hwnd owner, const plat::ui::Rect& rect, uint32_t style,
                          uint32_t exStyle, plat::ui::ShowCmd show);
    int32_t Paint(int32_t opacity);
    int32_t Refresh(int32_t opacity);
    int32_t SetAutoHide(int32_t seconds);
    int32_t Show(int32_t seconds);
    int32_t Hide();
    int32_t IsVisible() const;
    int32_t Place();
    // What a click or Enter on the focused item does.
    void Click() { OnClick(); }

    OSDImageItem* FocusItem(int32_t id);
    OSDImageItem* FocusLeft();
    OSDImageItem* FocusRight();
    OSDImageItem* FocusUp();
    OSDImageItem* FocusDown();
    OSDImageItem* FocusFirst();
    OSDImageItem* ClearFocus();
    void SetItemText(OSDTextItem* item, std::string_view text);
    void HideCursorIfOver(uintptr_t timerId);

    // The first image item with this id whose visible, enabled and focused
    // values match (-1: any).
    OSDImageItem* FindItem(int32_t id, int32_t visible = -1, int32_t enabled = -1,
                           int32_t focused = -1);
    OSDImageItem* FocusedItem();
    // The first visible enabled item under a client point.
    OSDImageItem* ItemAt(plat::ui::Point point);
    // Moves the focus to the item under the point; true when it changed.
    // Over no item the focus goes, unless `keepFocusOverNothing` (the
    // question windows' variant).
    bool Hover(plat::ui::Point point, bool keepFocusOverNothing = false);

    OSDImageItem& AddImage(int32_t id, std::string_view normalFile, std::string_view focusFile,
                           float x, float y);
    OSDTextItem& AddText(int32_t id, float x, float y);
    // An image of the player's image folder ("group\\file.png" under the host
    // folder's media\castdeck\); an empty image when it cannot be read.
    static plat::ui::Image LoadImage(std::string_view relativeAnsi);

    const plat::ui::Rect& windowRect() const { return m_rect; }
    uint8_t constantAlpha() const { return m_blend.constantAlpha; }
    int32_t enabled() const { return m_enabled; }
    void SetEnabled(int32_t enabled) { m_enabled = enabled; }
    int32_t keepHidden() const { return m_keepHidden; }
    int32_t autoHideSeconds() const { return m_autoHide; }
    std::vector<std::unique_ptr<OSDImageItem>>& images() { return m_images; }
    std::vector<std::unique_ptr<OSDTextItem>>& texts() { return m_texts; }

protected:
    // View rectangle (screen) to window rectangle; sets the scales.
    virtual void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) = 0;
    virtual void BeforePaint() = 0;
    virtual void AfterPaint() = 0;
    virtual void OnClick() = 0;
    // Fills the lists and sets the design size (WM_CREATE, before the
    // common creation step).
    virtual void OnCreate() {}

    // Where a window's map of the button and show messages differs from the
    // common one; each window sets its own in its constructor.
    enum class Release {
        kHideThenClick,  // hide the window, then OnClick
        kClickOnly,      // OnClick with the window left up
        kNothing,        // the window only shows something
    };
    struct MessageMap {
        Release release = Release::kHideThenClick;
        plat::ui::LResult releaseResult = 1;
        bool doubleClick = true;  // false: left to the system
        bool showWindow = true;   // false: WM_SHOWWINDOW left to the system
    };
    // The map of a window that only shows something: a release does nothing
    // and a double click is left to the system.
    static MessageMap ShowOnlyMap(plat::ui::LResult releaseResult = 1) {
        return MessageMap{Release::kNothing, releaseResult, false, true};
    }
    MessageMap m_map;

    bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                              plat::ui::LParam lParam, plat::ui::LResult& result) override;
    // The common creation step: the layered update, blend, first paint.
    int32_t CommonCreate();
    // Writes the scales into every image item (and text item when asked).
    void SetScales(float horizontal, float vertical, bool texts);

    plat::ui::Rect m_rect;  // the last placement (screen)
    plat::ui::Hwnd m_owner;
    std::vector<std::unique_ptr<OSDImageItem>> m_images;
    std::vector<std::unique_ptr<OSDTextItem>> m_texts;
    int32_t m_autoHide = 0;
    plat::ui::UpdateLayeredWindowFunction m_updateLayered = nullptr;
    plat::ui::BlendFunction m_blend;
    int32_t m_paintWidth = 0;
    int32_t m_paintHeight = 0;
    int32_t m_designWidth = 0;
    int32_t m_designHeight = 0;
    int32_t m_enabled = 1;
    int32_t m_keepHidden = 0;

private:
    plat::ui::BitmapPtr m_surface;  // the paint's off-screen bitmap, reused
    void DrawImageItem(plat::ui::Graphics& graphics, OSDImageItem& item);
    void DrawTextItem(plat::ui::Graphics& graphics, const OSDTextItem& item);
    void Focus(OSDImageItem* item);
    // Left or right: the neighbour by id, else the next visible enabled item
    // in list order (from the near end without a focused item).
    OSDImageItem* FocusSideways(bool right);
    OSDImageItem* Focused(OSDImageItem* item);
    void RestartAutoHide();
};
