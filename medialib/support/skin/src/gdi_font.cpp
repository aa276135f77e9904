// CreateGdiFont: a GDI+ font's LOGFONT, read on the screen, made a GDI font.
#include "mls/skin/gdi_font.h"

#include "platform/ui/gdi/handles.h"

namespace Gdiplus = plat::fw::Gdiplus;
namespace ui = plat::ui;

namespace SkinControl {

HFONT CreateGdiFont(LPCWSTR family, float emSize, int style, Gdiplus::Unit unit) {
    HDC screen = ui::AdoptDc(ui::GetDC(ui::Hwnd{}));
    LOGFONT logFont{};
    Gdiplus::Status status = Gdiplus::GenericError;
    {
        Gdiplus::Font font(family, emSize, style, unit);
        Gdiplus::Graphics graphics(screen);
        status = font.GetLogFontW(&graphics, &logFont);
    }
    ui::ReleaseDC(ui::Hwnd{}, screen);
    return status == Gdiplus::Ok ? ui::CreateFontIndirectW(&logFont) : nullptr;
}

}  // namespace SkinControl
