// Window message numbers and their parameter constants, each written once
// with the value the system's components were written against.
#pragma once

#include "platform/ui/types.h"

namespace plat::ui {

// Window messages.
inline constexpr MessageId WM_NULL = 0x0000;
inline constexpr MessageId WM_CREATE = 0x0001;
inline constexpr MessageId WM_DESTROY = 0x0002;
inline constexpr MessageId WM_MOVE = 0x0003;
inline constexpr MessageId WM_SIZE = 0x0005;
inline constexpr MessageId WM_ACTIVATE = 0x0006;
inline constexpr MessageId WM_SETFOCUS = 0x0007;
inline constexpr MessageId WM_KILLFOCUS = 0x0008;
inline constexpr MessageId WM_ENABLE = 0x000A;
inline constexpr MessageId WM_SETREDRAW = 0x000B;
inline constexpr MessageId WM_SETTEXT = 0x000C;
inline constexpr MessageId WM_GETTEXT = 0x000D;
inline constexpr MessageId WM_GETTEXTLENGTH = 0x000E;
inline constexpr MessageId WM_PAINT = 0x000F;
inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_QUIT = 0x0012;
inline constexpr MessageId WM_ERASEBKGND = 0x0014;
inline constexpr MessageId WM_SHOWWINDOW = 0x0018;
inline constexpr MessageId WM_ACTIVATEAPP = 0x001C;
inline constexpr MessageId WM_SETCURSOR = 0x0020;
inline constexpr MessageId WM_MOUSEACTIVATE = 0x0021;
inline constexpr MessageId WM_DRAWITEM = 0x002B;
inline constexpr MessageId WM_MEASUREITEM = 0x002C;
inline constexpr MessageId WM_SETFONT = 0x0030;
inline constexpr MessageId WM_GETFONT = 0x0031;
inline constexpr MessageId WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr MessageId WM_COPYDATA = 0x004A;
inline constexpr MessageId WM_NOTIFY = 0x004E;
inline constexpr MessageId WM_CONTEXTMENU = 0x007B;
inline constexpr MessageId WM_DISPLAYCHANGE = 0x007E;
inline constexpr MessageId WM_NCCREATE = 0x0081;
inline constexpr MessageId WM_NCDESTROY = 0x0082;
inline constexpr MessageId WM_NCCALCSIZE = 0x0083;
inline constexpr MessageId WM_NCHITTEST = 0x0084;
inline constexpr MessageId WM_NCPAINT = 0x0085;
inline constexpr MessageId WM_NCMOUSEMOVE = 0x00A0;
inline constexpr MessageId WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr MessageId WM_NCLBUTTONUP = 0x00A2;
inline constexpr MessageId WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr MessageId WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr MessageId WM_NCRBUTTONUP = 0x00A5;
inline constexpr MessageId WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr MessageId WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr MessageId WM_NCMBUTTONUP = 0x00A8;
inline constexpr MessageId WM_NCMBUTTONDBLCLK = 0x00A9;
inline constexpr MessageId WM_KEYDOWN = 0x0100;
inline constexpr MessageId WM_KEYUP = 0x0101;
inline constexpr MessageId WM_CHAR = 0x0102;
inline constexpr MessageId WM_SYSKEYDOWN = 0x0104;
inline constexpr MessageId WM_SYSKEYUP = 0x0105;
inline constexpr MessageId WM_SYSCHAR = 0x0106;
inline constexpr MessageId WM_INITDIALOG = 0x0110;
inline constexpr MessageId WM_COMMAND = 0x0111;
inline constexpr MessageId WM_SYSCOMMAND = 0x0112;
inline constexpr MessageId WM_TIMER = 0x0113;
inline constexpr MessageId WM_HSCROLL = 0x0114;
inline constexpr MessageId WM_VSCROLL = 0x0115;
// Colour requests a control sends its parent before it draws (wParam the
// DC, lParam the control).
inline constexpr MessageId WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr MessageId WM_CTLCOLOREDIT = 0x0133;
inline constexpr MessageId WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr MessageId WM_CTLCOLORBTN = 0x0135;
inline constexpr MessageId WM_CTLCOLORDLG = 0x0136;
inline constexpr MessageId WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr MessageId WM_CTLCOLORSTATIC = 0x0138;
inline constexpr MessageId WM_MOUSEMOVE = 0x0200;
inline constexpr MessageId WM_LBUTTONDOWN = 0x0201;
inline constexpr MessageId WM_LBUTTONUP = 0x0202;
inline constexpr MessageId WM_LBUTTONDBLCLK = 0x0203;
inline constexpr MessageId WM_RBUTTONDOWN = 0x0204;
inline constexpr MessageId WM_RBUTTONUP = 0x0205;
inline constexpr MessageId WM_RBUTTONDBLCLK = 0x0206;
inline constexpr MessageId WM_MBUTTONDOWN = 0x0207;
inline constexpr MessageId WM_MBUTTONUP = 0x0208;
inline constexpr MessageId WM_MBUTTONDBLCLK = 0x0209;
inline constexpr MessageId WM_MOUSEWHEEL = 0x020A;
inline constexpr MessageId WM_PARENTNOTIFY = 0x0210;
inline constexpr MessageId WM_CAPTURECHANGED = 0x0215;
inline constexpr MessageId WM_DROPFILES = 0x0233;
inline constexpr MessageId WM_MOUSELEAVE = 0x02A3;
inline constexpr MessageId WM_HOTKEY = 0x0312;
// First number free for a program's private messages, and the application range.
inline constexpr MessageId WM_USER = 0x0400;
inline constexpr MessageId WM_APP = 0x8000;

// WM_SYSCOMMAND commands (wParam; the low four bits are the system's own).
inline constexpr WParam SC_SIZE = 0xF000;
inline constexpr WParam SC_MOVE = 0xF010;
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_MAXIMIZE = 0xF030;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;

// WM_SIZE kinds (wParam).
inline constexpr WParam SIZE_RESTORED = 0;
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;

// WM_SHOWWINDOW reasons (lParam): 0 for an explicit show or hide.
inline constexpr LParam SW_PARENTCLOSING = 1;
inline constexpr LParam SW_PARENTOPENING = 3;

// WM_ACTIVATE states (low word of wParam).
inline constexpr WParam WA_INACTIVE = 0;
inline constexpr WParam WA_ACTIVE = 1;
inline constexpr WParam WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE answers.
inline constexpr LResult MA_ACTIVATE = 1;
inline constexpr LResult MA_NOACTIVATE = 3;

// WM_NCHITTEST answers used by the layer.
inline constexpr LResult HTTRANSPARENT = -1;  // look at the window below (same thread)
inline constexpr LResult HTNOWHERE = 0;
inline constexpr LResult HTCLIENT = 1;
inline constexpr LResult HTCAPTION = 2;
inline constexpr LResult HTSYSMENU = 3;
inline constexpr LResult HTHSCROLL = 6;
inline constexpr LResult HTVSCROLL = 7;
inline constexpr LResult HTMINBUTTON = 8;
inline constexpr LResult HTMAXBUTTON = 9;
inline constexpr LResult HTBORDER = 18;
inline constexpr LResult HTCLOSE = 20;

// Scroll requests (low word of WM_HSCROLL / WM_VSCROLL wParam; the high word
// carries the position for SB_THUMBTRACK and SB_THUMBPOSITION).
inline constexpr WParam SB_LINEUP = 0;
inline constexpr WParam SB_LINELEFT = 0;
inline constexpr WParam SB_LINEDOWN = 1;
inline constexpr WParam SB_LINERIGHT = 1;
inline constexpr WParam SB_PAGEUP = 2;
inline constexpr WParam SB_PAGELEFT = 2;
inline constexpr WParam SB_PAGEDOWN = 3;
inline constexpr WParam SB_PAGERIGHT = 3;
inline constexpr WParam SB_THUMBPOSITION = 4;
inline constexpr WParam SB_THUMBTRACK = 5;
inline constexpr WParam SB_TOP = 6;
inline constexpr WParam SB_LEFT = 6;
inline constexpr WParam SB_BOTTOM = 7;
inline constexpr WParam SB_RIGHT = 7;
inline constexpr WParam SB_ENDSCROLL = 8;

// One notch of the wheel (WM_MOUSEWHEEL's signed high word of wParam).
inline constexpr int WHEEL_DELTA = 120;

// Mouse message key flags (wParam of mouse messages).
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;

// WM_COPYDATA payload: the only message whose pointer is marshalled across
// processes (its bytes are copied; the receiver sees a pointer into its own
// copy, valid during the call).
struct CopyData {
    uintptr_t data = 0;  // a plain number chosen by the sender
    uint32_t size = 0;   // bytes at `bytes`
    const void* bytes = nullptr;
};

}  // namespace plat::ui
