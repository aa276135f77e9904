// The skin module: the image service started once for the skin, and the
// optional window functions bound by name where the system has them.
#include "mls/skin/skin_module.h"

#include "platform/framework/fw_gdiplus.h"
#include "platform/module_handle.h"

namespace SkinControl {

namespace Gdiplus = plat::fw::Gdiplus;

CSkinModule::CSkinModule() = default;

// GDI+ starts first, and if it fails FALSE is returned before any library is loaded. A function
// pointer is not assigned when its library or export is missing, and Init still returns TRUE, so
// every user checks its pointer before calling.
BOOL CSkinModule::Init() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
        return FALSE;
    }
    m_hUser32 = plat::LoadLibraryW(u"USER32.DLL");
    if (m_hUser32 != nullptr) {
        m_pfnSetLayeredWindowAttributes = reinterpret_cast<FnSetLayeredWindowAttributes>(
            plat::GetProcAddress(m_hUser32, "SetLayeredWindowAttributes"));
        m_pfnUpdateLayeredWindow = reinterpret_cast<FnUpdateLayeredWindow>(
            plat::GetProcAddress(m_hUser32, "UpdateLayeredWindow"));
    }
    m_hUxTheme = plat::LoadLibraryW(u"UxTheme.dll");
    if (m_hUxTheme != nullptr) {
        m_pfnDrawThemeParentBackground = reinterpret_cast<FnDrawThemeParentBackground>(
            plat::GetProcAddress(m_hUxTheme, "DrawThemeParentBackground"));
        m_pfnBeginBufferedPaint = reinterpret_cast<FnBeginBufferedPaint>(
            plat::GetProcAddress(m_hUxTheme, "BeginBufferedPaint"));
        m_pfnBufferedPaintSetAlpha = reinterpret_cast<FnBufferedPaintSetAlpha>(
            plat::GetProcAddress(m_hUxTheme, "BufferedPaintSetAlpha"));
        m_pfnEndBufferedPaint = reinterpret_cast<FnEndBufferedPaint>(
            plat::GetProcAddress(m_hUxTheme, "EndBufferedPaint"));
    }
    return TRUE;
}

// Frees the libraries that Init loaded and shuts GDI+ down; GDI+ objects, such as those the
// resource cache holds, must be released before this call.
void CSkinModule::Uninit() {
    if (m_hUser32 != nullptr) {
        plat::FreeLibrary(m_hUser32);
        m_hUser32 = nullptr;
    }
    if (m_hUxTheme != nullptr) {
        plat::FreeLibrary(m_hUxTheme);
        m_hUxTheme = nullptr;
    }
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
}

// One module per process, built on first use; every caller shares its bound functions and its GDI+
// token.
CSkinModule& GetSkinModule() {
    static CSkinModule module;
    return module;
}

}  // namespace SkinControl
