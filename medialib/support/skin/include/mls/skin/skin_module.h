// SkinControl::CSkinModule: the skin library's process-wide module object.
// Init starts the image and font service (GDI+) and binds, by name at run
// time, the optional layered-window, theme and buffered-paint functions;
// Uninit undoes it. The media tree window calls Init before it loads the
// skin and Uninit after it released it.
#pragma once

#include <cstdint>

#include "mls/skin/window_names.h"
#include "platform/error_codes.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/buffered_paint.h"

namespace SkinControl {

using FnSetLayeredWindowAttributes = bool (*)(plat::ui::Hwnd, plat::ui::ColorRef, uint8_t,
                                              uint32_t);
using FnUpdateLayeredWindow = plat::ui::UpdateLayeredWindowFunction;
// The theme library's entries; bound only where a theme library offers them.
using FnDrawThemeParentBackground = plat::HResult (*)(HWND, HDC, const RECT*);
using FnBeginBufferedPaint = plat::ui::BeginBufferedPaintFunction;
using FnBufferedPaintSetAlpha = plat::ui::BufferedPaintSetAlphaFunction;
using FnEndBufferedPaint = plat::ui::EndBufferedPaintFunction;

class CSkinModule {
public:
    CSkinModule();
    // Does nothing: only Uninit shuts the service down and frees the libraries.
    ~CSkinModule() = default;
    CSkinModule(const CSkinModule&) = delete;
    CSkinModule& operator=(const CSkinModule&) = delete;

    // FALSE only when the image service does not start.
    BOOL Init();
    void Uninit();

    // Paints the parent's background into the child's DC (only inside
    // `rect` when given): through the theme function when bound and it
    // succeeds (TRUE), else by the parent's WM_ERASEBKGND at the child's
    // offset (what the parent answers).
    BOOL DrawParentBackground(CWnd* child, CDC* dc, const RECT* rect);

    uintptr_t m_gdiplusToken = 0;
    HMODULE m_hUser32 = nullptr;
    FnSetLayeredWindowAttributes m_pfnSetLayeredWindowAttributes = nullptr;
    FnUpdateLayeredWindow m_pfnUpdateLayeredWindow = nullptr;
    HMODULE m_hUxTheme = nullptr;
    FnDrawThemeParentBackground m_pfnDrawThemeParentBackground = nullptr;
    FnBeginBufferedPaint m_pfnBeginBufferedPaint = nullptr;
    FnBufferedPaintSetAlpha m_pfnBufferedPaintSetAlpha = nullptr;
    FnEndBufferedPaint m_pfnEndBufferedPaint = nullptr;
};

CSkinModule& GetSkinModule();

}  // namespace SkinControl
