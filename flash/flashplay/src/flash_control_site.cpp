/*
 * Implements the site's behaviour from creation to painting. The constructor makes an HTML
 * document object whose service provider later answers one service for child windows. DoVerb runs
 * FirstActivation until it completes, which sets the control's display properties, decides whether
 * two renders are needed and collects the view and in-place interfaces. After that, default verb
 * handling takes over. Paint then chooses a path from the mode flags the Flash window set: child
 * windows get a region cut from a black-backed render, windowless pop-ups get layered-window
 * images that are kept while the window rectangle stays the same, and any other window draws
 * directly.
 */
#include "flash_control_site.h"

#include <cstring>

#include "debug_log.h"
#include "glintcast_ids.h"
#include "image_shape.h"
#include "platform/codepage.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/debug_output.h"
#include "platform/ui/dib_section.h"
#include "platform/ui/window.h"
#include "platform/ui/window_region.h"

namespace glintcast {

using namespace plat;
using namespace plat::com;

namespace {

// The HTML document's interface, known only by its id here.
class IHtmlDocument2 : public IUnknown {
public:
    static constexpr Iid kIid = kHtmlDocument2Iid;
    using Base = IUnknown;
};

// Narrower frames keep the last good frame and its shape.
constexpr int kMinRegionWidth = 8;

ui::Rect ClientRect(ui::Hwnd window) {
    ui::Rect client;
    ui::GetClientRect(window, &client);
    return client;
}

// A memory DC holding a new 32-bit DIB section of the size.
ui::Dc MakeImage(const ui::Dc& like, int width, int height, ui::BitmapPtr* bitmap,
                 uint32_t** bits) {
    // The DC is returned even when the DIB section could not be made, so callers must check the
    // bitmap or the bits pointer before drawing.
    ui::Dc dc = ui::CreateCompatibleDC(&like);
    *bitmap = ui::CreateDibSection32(width, height, bits);
    if (*bitmap) {
        dc.SelectBitmap(*bitmap);
    }
    return dc;
}

}  // namespace

CFlashControlSite::CFlashControlSite(ui::Hwnd container) : ControlSite(container) {
    ComPtr<IHtmlDocument2> document;
    // When the document cannot be made, m_document stays empty and QueryService answers
    // E_NOINTERFACE to every request.
    if (Failed(CoCreateInstance(kHtmlDocumentClsid, &document)) || !document) {
        OutputDebugString("CoCreateInstance   FAILED\n");
        return;
    }
    m_document = QueryAs<IUnknown>(document.Get());
}

CFlashControlSite::~CFlashControlSite() = default;

HResult CFlashControlSite::DoVerb(int32_t verb) {
    // FirstActivation clears m_firstActivation only when it finishes, so a failed attempt returns
    // S_OK without the base verb and is retried on the next DoVerb.
    if (m_firstActivation) {
        FirstActivation();
        if (m_firstActivation) {
            return S_OK;  // no view object or in-place interface: never activated
        }
    }
    return ControlSite::DoVerb(verb);
}

void CFlashControlSite::FirstActivation() {
    if (control() == nullptr) {
        return;
    }
    ComPtr<IDispatch> flash = QueryAs<IDispatch>(control());
    if (flash && ui::IsWindow(container())) {
        PutProperty(flash.Get(), dispid::kWMode, ComVariant::Utf8("Transparent"));
        PutProperty(flash.Get(), dispid::kScale, ComVariant::Utf8("showAll"));
        PutProperty(flash.Get(), dispid::kBGColor, ComVariant::Utf8("C8C8C8"));
        PutProperty(flash.Get(), dispid::kEmbedMovie, ComVariant::Bool(false));
        ComVariant version;
        if (Succeeded(CallMethod(flash.Get(), dispid::kFlashVersion, {}, &version)) &&
            version.vt == VT_I4) {
            // The major version sits in bits 16–23: 0x000A0000 shifts to 0x0A, giving 10, so two
            // renders are used; any other major, or a failed call, keeps one render.
            const int major = (version.lVal >> 16) & 0xFF;
            m_twoRender = major == 8 || major == 9 || major == 10;
        }
    }
    // IViewObjectEx is preferred and View() hands it out as an IViewObject, so m_view is only
    // filled when the Ex interface is missing.
    m_viewEx = QueryAs<IViewObjectEx>(control());
    if (!m_viewEx) {
        m_view = QueryAs<IViewObject>(control());
        if (!m_view) {
            return;
        }
    }
    // Windowless mode needs the windowless in-place interface; without it the site falls back to
    // windowed before telling the base class.
    if (m_windowless) {
        m_windowlessObject = QueryAs<IOleInPlaceObjectWindowless>(control());
        if (!m_windowlessObject) {
            m_windowless = false;
        }
    }
    m_inPlace = QueryAs<IOleInPlaceObject>(control());
    if (!m_inPlace) {
        return;
    }
    SetWindowlessAllowed(m_windowless);
    m_firstActivation = false;
}

IViewObject* CFlashControlSite::View() const {
    return m_viewEx ? static_cast<IViewObject*>(m_viewEx.Get()) : m_view.Get();
}

// Service forwarding ---------------------------------------------------------

HResult CFlashControlSite::QueryExtraInterface(const Iid& iid, void** object) {
    // The service provider is a member that forwards reference counting to the site, so the site
    // itself is AddRef'd for the pointer handed out.
    if (iid == IServiceProvider::kIid) {
        *object = static_cast<IServiceProvider*>(&m_serviceProvider);
        AddRef();
        return S_OK;
    }
    return ControlSite::QueryExtraInterface(iid, object);
}

HResult CFlashControlSite::QueryService(const Guid& service, const Iid&, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Only child windows forward, and only the one known service, and only when the document was
    // created.
    if (!m_child || !m_document || service != kForwardedService) {
        return E_NOINTERFACE;
    }
    ComPtr<IServiceProvider> provider = QueryAs<IServiceProvider>(m_document.Get());
    if (provider && Succeeded(provider->QueryService(service, service, object))) {
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HResult CFlashControlSite::ServiceProvider::QueryInterface(const Iid& iid, void** object) {
    return m_site->QueryInterface(iid, object);
}
uint32_t CFlashControlSite::ServiceProvider::AddRef() {
    return m_site->AddRef();
}
uint32_t CFlashControlSite::ServiceProvider::Release() {
    return m_site->Release();
}
HResult CFlashControlSite::ServiceProvider::QueryService(const Guid& service, const Iid& iid,
                                                         void** object) {
    return m_site->QueryService(service, iid, object);
}

// Painting ---------------------------------------------------------------------

void CFlashControlSite::Paint(ui::Hwnd window, ui::Dc* paintDc) {
    if (!ui::IsWindow(window)) {
        return;
    }
    IViewObject* view = View();
    if (view == nullptr || control() == nullptr) {
        return;
    }
    // The child flag is checked first, so a child window never takes the layered path even when
    // windowless is set.
    if (m_child) {
        PaintChild(window, view);
    } else if (m_windowless) {
        PaintPopup(window, view);
    } else {
        PaintPlain(window, paintDc, view);
    }
}

void CFlashControlSite::DeleteLayeredImages() {
    m_layeredDc = ui::Dc();
    m_layeredBitmap.reset();
    m_blackBits = nullptr;
    m_whiteDc = ui::Dc();
    m_whiteBitmap.reset();
    m_whiteBits = nullptr;
}

void CFlashControlSite::PaintPopup(ui::Hwnd window, IViewObject* view) {
    ui::Rect rect;
    ui::GetWindowRect(window, &rect);
    const int width = rect.Width();
    const int height = rect.Height();
    // Images are rebuilt on the first paint or when the window moves or resizes, since the
    // rectangle covers both position and size.
    if (!m_layeredDc || rect != m_storedRect) {
        DeleteLayeredImages();
        m_storedRect = rect;
        const ui::Dc windowDc = ui::GetDC(window);
        m_layeredDc = MakeImage(windowDc, width, height, &m_layeredBitmap, &m_blackBits);
        if (m_twoRender) {
            m_whiteDc = MakeImage(windowDc, width, height, &m_whiteBitmap, &m_whiteBits);
        }
        // The colour depth is read once, from the first memory DC, and then decides the fill, the
        // blend flags and the owner copy for every later paint.
        if (m_colorDepth == 0) {
            m_colorDepth = ui::GetDeviceCaps(m_layeredDc, ui::BITSPIXEL);
        }
    }
    // This stops when a DIB section failed, so no null bits reach memset.
    if (m_blackBits == nullptr || (m_twoRender && m_whiteBits == nullptr)) {
        return;
    }
    const ui::Rect client = ClientRect(window);
    // A 200×100 window gives 20000 pixels, so each 32-bit image clears 80000 bytes.
    const size_t pixels = static_cast<size_t>(width) * height;
    // At 32 bits the movie is drawn over a black image and, with two renders, also over a white
    // one. SetAlphaFromTwoRenders then writes its result into the black image that
    // UpdateLayeredWindow shows.
    if (m_colorDepth == 32) {
        std::memset(m_blackBits, 0, pixels * 4);
        ui::DibPixelsWritten(*m_layeredBitmap);
        if (m_twoRender) {
            std::memset(m_whiteBits, 255, pixels * 4);
            ui::DibPixelsWritten(*m_whiteBitmap);
            view->Draw(DVASPECT_TRANSPARENT, m_layeredDc, client);
            view->Draw(DVASPECT_TRANSPARENT, m_whiteDc, client);
            SetAlphaFromTwoRenders(m_blackBits, m_whiteBits, pixels);
            ui::DibPixelsWritten(*m_layeredBitmap);
        } else {
            view->Draw(DVASPECT_TRANSPARENT, m_layeredDc, client);
        }
    } else {
        // Without per-pixel alpha the movie sits on a copy of its owner.
        const ui::Dc ownerDc = ui::GetDC(ui::GetParent(window));
        // Below 32 bits the owner's pixels, from its origin, become the background the movie is
        // drawn on, and the window is updated as opaque.
        ui::BitBlt(m_layeredDc, client, ownerDc, ui::Point{0, 0});
        view->Draw(DVASPECT_TRANSPARENT, m_layeredDc, client);
    }
    ui::LayeredUpdate update;
    update.position = ui::Point{rect.left, rect.top};
    update.size = ui::Size{width, height};
    update.source = &m_layeredDc;
    update.sourceOrigin = ui::Point{0, 0};
    update.blend = ui::BlendFunction{ui::AC_SRC_OVER, 0, 255, ui::AC_SRC_ALPHA};
    update.flags = m_colorDepth == 32 ? ui::ULW_ALPHA : ui::ULW_OPAQUE;
    ui::UpdateLayeredWindow(window, update);
}

void CFlashControlSite::PaintPlain(ui::Hwnd window, ui::Dc* paintDc, IViewObject* view) {
    const ui::Rect client = ClientRect(window);
    // This draws into the caller's paint DC when one is given and valid; otherwise it uses a
    // window DC.
    if (paintDc != nullptr && *paintDc) {
        view->Draw(DVASPECT_CONTENT, *paintDc, client);
        return;
    }
    ui::Dc own = ui::GetDC(window);
    view->Draw(DVASPECT_CONTENT, own, client);
}

void CFlashControlSite::PaintChild(ui::Hwnd window, IViewObject* view) {
    // While the Flash window marks itself hidden, nothing is drawn and the current region stays.
    if (m_hidden != nullptr && *m_hidden) {
        return;
    }
    ui::Dc windowDc = ui::GetDC(window);
    const ui::Rect client = ClientRect(window);
    // The child image is recreated on every paint at the current client size, releasing the
    // previous one first.
    m_childDc = ui::Dc();
    m_childBitmap.reset();
    m_storedRect = client;
    if (m_colorDepth == 0) {
        m_colorDepth = ui::GetDeviceCaps(windowDc, ui::BITSPIXEL);
    }
    m_childDc = MakeImage(windowDc, client.Width(), client.Height(), &m_childBitmap, &m_childBits);
    if (!m_childBitmap) {
        return;
    }
    // The black fill makes every pixel the movie leaves untouched equal 0, the key passed to
    // BuildRegionFromImage, so those pixels fall outside the region.
    const ui::Brush black{0};
    ui::FillRect(m_childDc, client, black);
    view->Draw(DVASPECT_CONTENT, m_childDc, client);

    CStopwatch stopwatch;
    stopwatch.Start();
    m_currentRegion = BuildRegionFromImage(m_childBits, client.Width(), client.Height(),
                                           m_colorDepth, 0, &m_regionScratch);
    // The region time is logged only when the window gave a flag pointer and that flag is nonzero.
    if (m_paintLog != nullptr && *m_paintLog != 0) {
        WriteDebugLog("flash_paint", Utf8ToAnsi("计算区域耗时:%7.2f 毫秒.").c_str(),
                      stopwatch.Elapsed() * 1000.0);
    }
    if (!m_currentRegion) {
        return;
    }
    // A box narrower than kMinRegionWidth (a 5-pixel-wide box, say) is treated as a bad frame. The
    // last saved region and image are shown instead, or an empty region when none exist.
    if (m_currentRegion->Box().Width() >= kMinRegionWidth) {
        ui::SetWindowRgn(window, *m_currentRegion, true);
        ui::BitBlt(windowDc, client, m_childDc, ui::Point{0, 0});
        uint32_t* savedBits = nullptr;
        m_savedDc = ui::Dc();
        // The saved image is a separate render, so the fallback keeps working after m_childDc is
        // replaced on the next paint.
        m_savedDc =
            MakeImage(windowDc, client.Width(), client.Height(), &m_savedBitmap, &savedBits);
        ui::FillRect(m_savedDc, client, black);
        view->Draw(DVASPECT_CONTENT, m_savedDc, client);
        m_savedRegion = *m_currentRegion;
    } else if (m_savedRegion) {
        ui::SetWindowRgn(window, *m_savedRegion, true);
        ui::BitBlt(windowDc, client, m_savedDc, ui::Point{0, 0});
    } else {
        // Nothing good was shown yet: show nothing rather than a black frame.
        ui::SetWindowRgn(window, ui::Region(), true);
    }
    // The region is dropped here so the next paint always builds its own.
    m_currentRegion.reset();
}

}  // namespace glintcast
