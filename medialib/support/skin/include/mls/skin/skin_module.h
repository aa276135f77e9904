// SkinControl::CSkinModule: the skin library's process-wide module object.
// Init starts the image and font service (GDI+) and binds, by name at run
// time, the optional layered-window, theme and buffered-paint functions;
// Uninit undoes it. The media tree window calls Init before it loads the
// skin and Uninit after it released it.
#pragma once

#include <cstdint>

#include "mls/skin/window_names.h"
#include "platform/ui/gdi.h"

namespace SkinControl {

using FnSetLayeredWindowAttributes = bool (*)(plat::ui::Hwnd, plat::ui::ColorRef, uint8_t,
                                              uint32_t);
using FnUpdateLayeredWindow = plat::ui::UpdateLayeredWindowFunction;
// The theme library's entries; bound only where a theme library offers them.
using FnDrawThemeParentBackground = long (*)(HWND, HDC, const RECT*);
using FnBeginBufferedPaint = void* (*)(HDC, const RECT*, int, void*, HDC*);
using FnBufferedPaintSetAlpha = long (*)(void*, const RECT*, uint8_t);
using FnEndBufferedPaint = long (*)(void*, BOOL);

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
