// The control site Glintcast gives the Flash control: it sets the control
// up for transparent rendering at its first activation, forwards one service
// of an HTML document, and paints the control through off-screen images:
// as a layered window for the pop-up (per-pixel alpha), through a window
// region for child windows (non-black parts only).
#pragma once

#include <cstdint>
#include <optional>

#include "image_shape.h"
#include "platform/com/control_site.h"
#include "platform/ui/gdi.h"

namespace glintcast {

class CFlashControlSite : public plat::com::ControlSite {
public:
    explicit CFlashControlSite(plat::ui::Hwnd container);

    // Set by the Flash window when it makes the site.
    void SetChild(bool child) { m_child = child; }
    void SetWindowless(bool windowless) { m_windowless = windowless; }
    // The Flash window's hidden mark, read by the child path.
    void SetHiddenFlag(const bool* hidden) { m_hidden = hidden; }
    // The Flash window's paint-log flag: the child path logs its region time.
    void SetPaintLogFlag(const int32_t* paintLog) { m_paintLog = paintLog; }

    // First activation (once), then the default verb handling.
    plat::HResult DoVerb(int32_t verb) override;

    // Renders the control into the window (pop-up, plain or child path).
    void Paint(plat::ui::Hwnd window, plat::ui::Dc* paintDc);

    plat::HResult QueryService(const plat::com::Guid& service, const plat::com::Iid& iid,
                               void** object);

    // What the Flash window's hit test and message routing read.
    plat::com::IViewObjectEx* ViewEx() const { return m_viewEx.Get(); }
    plat::com::IOleInPlaceObjectWindowless* Windowless() const { return m_windowlessObject.Get(); }

    bool child() const { return m_child; }
    bool windowless() const { return m_windowless; }
    bool twoRender() const { return m_twoRender; }
    int colorDepth() const { return m_colorDepth; }
    bool hasDocument() const { return static_cast<bool>(m_document); }

protected:
    ~CFlashControlSite() override;
    plat::HResult QueryExtraInterface(const plat::com::Iid& iid, void** object) override;

private:
    // The service provider, answering with the site's own identity.
    class ServiceProvider : public plat::com::IServiceProvider {
    public:
        explicit ServiceProvider(CFlashControlSite* site) : m_site(site) {}
        plat::HResult QueryInterface(const plat::com::Iid& iid, void** object) override;
        uint32_t AddRef() override;
        uint32_t Release() override;
        plat::HResult QueryService(const plat::com::Guid& service, const plat::com::Iid& iid,
                                   void** object) override;

    private:
        CFlashControlSite* m_site;
    };

    void FirstActivation();
    plat::com::IViewObject* View() const;
    void PaintPopup(plat::ui::Hwnd window, plat::com::IViewObject* view);
    void PaintPlain(plat::ui::Hwnd window, plat::ui::Dc* paintDc, plat::com::IViewObject* view);
    void PaintChild(plat::ui::Hwnd window, plat::com::IViewObject* view);
    void DeleteLayeredImages();

    ServiceProvider m_serviceProvider{this};
    // Child path.
    plat::ui::Dc m_childDc;
    plat::ui::BitmapPtr m_childBitmap;
    uint32_t* m_childBits = nullptr;
    std::optional<plat::ui::Region> m_currentRegion;
    RegionScratch m_regionScratch;
    plat::ui::Dc m_savedDc;
    plat::ui::BitmapPtr m_savedBitmap;
    std::optional<plat::ui::Region> m_savedRegion;
    bool m_child = false;
    bool m_windowless = false;
    bool m_twoRender = false;
    // Pop-up path: the render on black and, with two renders, on white.
    plat::ui::Dc m_layeredDc;
    plat::ui::BitmapPtr m_layeredBitmap;
    plat::ui::Rect m_storedRect;
    uint32_t* m_blackBits = nullptr;
    int m_colorDepth = 0;
    plat::ui::Dc m_whiteDc;
    plat::ui::BitmapPtr m_whiteBitmap;
    uint32_t* m_whiteBits = nullptr;
    plat::com::ComPtr<plat::com::IViewObject> m_view;
    plat::com::ComPtr<plat::com::IViewObjectEx> m_viewEx;
    plat::com::ComPtr<plat::com::IOleInPlaceObject> m_inPlace;
    plat::com::ComPtr<plat::com::IOleInPlaceObjectWindowless> m_windowlessObject;
    plat::com::ComPtr<plat::com::IUnknown> m_document;
    bool m_firstActivation = true;
    const bool* m_hidden = nullptr;
    const int32_t* m_paintLog = nullptr;
};

}  // namespace glintcast
