// Base types of the application framework, with the names and meanings the
// window kit was written against: integer widths, handles, message
// parameters, and the records that travel in notifications.
#pragma once

#include <cstdint>

#include "platform/module_resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"
#include "platform/win_types.h"

namespace plat::fw {

using ::BOOL;
using UINT = uint32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using WPARAM = ui::WParam;
using LPARAM = ui::LParam;
using LRESULT = ui::LResult;
using HWND = ui::Hwnd;
using MSG = ui::Msg;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCTSTR = LPCWSTR;
using WNDPROC = ui::WindowProc;
using POINT = ui::Point;
using SIZE = ui::Size;
using RECT = ui::Rect;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using CREATESTRUCT = ui::CreateStruct;
using LPCREATESTRUCT = CREATESTRUCT*;
using SCROLLINFO = ui::ScrollInfo;
using LPSCROLLINFO = SCROLLINFO*;

// Drawing handles (platform/ui/gdi/handles.h).
using HGDIOBJ = ui::HGDIOBJ;
using HDC = ui::HDC;
using HPEN = ui::HPEN;
using HBRUSH = ui::HBRUSH;
using HFONT = ui::HFONT;
using HBITMAP = ui::HBITMAP;
using HRGN = ui::HRGN;
using HCURSOR = ui::CursorHandle;
using COLORREF = ui::ColorRef;
using LOGFONT = ui::LOGFONTW;
using LOGFONTW = ui::LOGFONTW;
using BITMAP = ui::BITMAP;
// Modules, resources and global memory (platform/module_resources.h).
using HMODULE = plat::HMODULE;
using HINSTANCE = plat::HINSTANCE;
using HRSRC = plat::HRSRC;
using HGLOBAL = plat::HGLOBAL;

// What WM_NOTIFY carries first (lParam points to it) and WM_DRAWITEM's
// record: the window system's own, so its controls and the framework agree.
using NMHDR = ui::NmHdr;
using LPNMHDR = NMHDR*;
using DRAWITEMSTRUCT = ui::DrawItemStruct;
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

}  // namespace plat::fw
