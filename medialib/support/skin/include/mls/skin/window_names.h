// The framework's window, drawing and value names as the media library's
// window code spells them: the control and its window kit are written
// against these plain names, so they are brought into the global namespace
// once, here.
#pragma once

#include "platform/framework/fw_dc.h"
#include "platform/framework/fw_gdi_object.h"
#include "platform/framework/fw_geometry.h"
#include "platform/framework/fw_string.h"
#include "platform/framework/fw_sync.h"
#include "platform/framework/fw_types.h"
#include "platform/framework/fw_window.h"

using plat::fw::CBitmap;
using plat::fw::CBrush;
using plat::fw::CClientDC;
using plat::fw::CCriticalSection;
using plat::fw::CDC;
using plat::fw::CFont;
using plat::fw::CGdiObject;
using plat::fw::CPaintDC;
using plat::fw::CPen;
using plat::fw::CPoint;
using plat::fw::CRect;
using plat::fw::CRgn;
using plat::fw::CScrollBar;
using plat::fw::CSingleLock;
using plat::fw::CSize;
using plat::fw::CString;
using plat::fw::CWnd;

using COLORREF = plat::ui::ColorRef;
using UINT = plat::fw::UINT;
using DWORD = plat::fw::DWORD;
using LONG = plat::fw::LONG;
using WORD = plat::fw::WORD;
using BYTE = plat::fw::BYTE;
using WPARAM = plat::fw::WPARAM;
using LPARAM = plat::fw::LPARAM;
using LRESULT = plat::fw::LRESULT;
using HWND = plat::fw::HWND;
using LPCWSTR = plat::fw::LPCWSTR;
using LPWSTR = plat::fw::LPWSTR;
using POINT = plat::fw::POINT;
using SIZE = plat::fw::SIZE;
using RECT = plat::fw::RECT;
using LPRECT = plat::fw::LPRECT;
using LPCRECT = plat::fw::LPCRECT;
using HDC = plat::fw::HDC;
using HBITMAP = plat::fw::HBITMAP;
using HFONT = plat::fw::HFONT;
using HRGN = plat::fw::HRGN;
using HGDIOBJ = plat::fw::HGDIOBJ;
using HMODULE = plat::fw::HMODULE;
using HINSTANCE = plat::fw::HINSTANCE;
using HRSRC = plat::fw::HRSRC;
using LOGFONT = plat::fw::LOGFONT;
using BITMAP = plat::fw::BITMAP;
using NMHDR = plat::fw::NMHDR;
using LPCREATESTRUCT = plat::fw::LPCREATESTRUCT;
