// The process map from window handles to bound objects, the framework's
// window procedure, and the threads' temporary wrappers.
#pragma once

#include <memory>

#include "platform/framework/fw_dc.h"
#include "platform/framework/fw_gdi_object.h"
#include "platform/framework/fw_window.h"

namespace plat::fw {

struct WindowBinding {
    // Binds `wnd` to `hwnd` (false when either is bound already).
    static bool Bind(CWnd* wnd, HWND hwnd);
    // Takes the object's entry out of the map.
    static void Unbind(CWnd* wnd);
    static CWnd* Find(HWND hwnd);
    // Routes the window's messages to its object; the previous procedure
    // is kept in the object.
    static void Hook(CWnd* wnd);
    static void Unhook(CWnd* wnd);
    // The window procedure of framework windows.
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // A wrapper that the thread frees at its next idle.
    static CWnd* Temporary(HWND hwnd);
    // Keeps a DC or GDI object wrapper until the thread's next idle (it is
    // detached first: a wrapper never frees the handle).
    static CDC* KeepTemporary(std::unique_ptr<CDC> dc);
    static CGdiObject* KeepTemporary(std::unique_ptr<CGdiObject> object);
    static void FreeTemporaries();
    static size_t TemporaryCount();
    // The pre-translate walk runs on this thread from now on.
    static void EnsureThreadHooks();
};

}  // namespace plat::fw
