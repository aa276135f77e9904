// The standard controls of the window system, under their usual class
// names: "Button", "Edit", "Static" and the column header "SysHeader32".
// They are ordinary windows of the layer (created with CreateWindowEx; the
// classes register themselves on first use), drawn plainly, that talk to
// their parent with the usual notifications: WM_COMMAND with the control id
// and a notification code in the high word, WM_NOTIFY with an NmHdr record,
// WM_DRAWITEM for owner-drawn parts, and WM_CTLCOLOR* before they draw (the
// parent may set the DC's text and background colours; a non-zero answer
// asks the control to fill its background with the DC's background colour).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace plat::ui {

inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kHeaderClass = "SysHeader32";

// Registers the class of a standard control when `name` names one; true when
// it exists afterwards. CreateWindowEx calls it for an unknown class name.
bool EnsureStandardClass(std::string_view name);

// ---------------------------------------------------------------------------
// Records that travel with notifications.

struct NmHdr {
    Hwnd hwndFrom;
    uintptr_t idFrom = 0;
    uint32_t code = 0;
};

inline constexpr uint32_t ODT_MENU = 1;
inline constexpr uint32_t ODT_BUTTON = 4;
inline constexpr uint32_t ODT_STATIC = 5;
inline constexpr uint32_t ODT_HEADER = 100;
inline constexpr uint32_t ODA_DRAWENTIRE = 1;
inline constexpr uint32_t ODA_SELECT = 2;
inline constexpr uint32_t ODA_FOCUS = 4;
inline constexpr uint32_t ODS_SELECTED = 0x0001;
inline constexpr uint32_t ODS_GRAYED = 0x0002;
inline constexpr uint32_t ODS_DISABLED = 0x0004;
inline constexpr uint32_t ODS_CHECKED = 0x0008;
inline constexpr uint32_t ODS_FOCUS = 0x0010;

// WM_DRAWITEM's record (lParam points to it during the call).
struct DrawItemStruct {
    uint32_t CtlType = 0;
    uint32_t CtlID = 0;
    uint32_t itemID = 0;
    uint32_t itemAction = 0;
    uint32_t itemState = 0;
    Hwnd hwndItem;
    HDC hDC = nullptr;
    Rect rcItem;
    uintptr_t itemData = 0;
};

// WM_GETDLGCODE answers: what keys a control wants from the dialog manager.
inline constexpr MessageId WM_GETDLGCODE = 0x0087;
inline constexpr LResult DLGC_WANTARROWS = 0x0001;
inline constexpr LResult DLGC_WANTTAB = 0x0002;
inline constexpr LResult DLGC_WANTALLKEYS = 0x0004;
inline constexpr LResult DLGC_HASSETSEL = 0x0008;
inline constexpr LResult DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LResult DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LResult DLGC_RADIOBUTTON = 0x0040;
inline constexpr LResult DLGC_WANTCHARS = 0x0080;
inline constexpr LResult DLGC_STATIC = 0x0100;
inline constexpr LResult DLGC_BUTTON = 0x2000;

inline constexpr uint32_t WS_GROUP = 0x00020000;

// ---------------------------------------------------------------------------
// Buttons.

inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_OWNERDRAW = 0xB;
inline constexpr uint32_t BS_TYPEMASK = 0xF;
inline constexpr uint32_t BS_NOTIFY = 0x4000;

inline constexpr MessageId BM_GETCHECK = 0x00F0;
inline constexpr MessageId BM_SETCHECK = 0x00F1;
inline constexpr MessageId BM_GETSTATE = 0x00F2;
inline constexpr MessageId BM_SETSTATE = 0x00F3;
inline constexpr MessageId BM_SETSTYLE = 0x00F4;
inline constexpr MessageId BM_CLICK = 0x00F5;
inline constexpr WParam BST_UNCHECKED = 0x0;
inline constexpr WParam BST_CHECKED = 0x1;
inline constexpr LResult BST_PUSHED = 0x4;
inline constexpr LResult BST_FOCUS = 0x8;

inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t BN_DOUBLECLICKED = 5;
inline constexpr uint16_t BN_SETFOCUS = 6;
inline constexpr uint16_t BN_KILLFOCUS = 7;

// ---------------------------------------------------------------------------
// Edits. Text is kept as UTF-16; WM_SETTEXT / WM_GETTEXT speak UTF-8 as
// everywhere in the layer.

inline constexpr uint32_t ES_LEFT = 0x0000;
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;
inline constexpr uint32_t ES_NUMBER = 0x2000;

inline constexpr MessageId EM_GETSEL = 0x00B0;
inline constexpr MessageId EM_SETSEL = 0x00B1;
inline constexpr MessageId EM_GETLINECOUNT = 0x00BA;
inline constexpr MessageId EM_REPLACESEL = 0x00C2;  // lParam: UTF-8 text
inline constexpr MessageId EM_LIMITTEXT = 0x00C5;
inline constexpr MessageId EM_SETLIMITTEXT = 0x00C5;
inline constexpr MessageId EM_SETREADONLY = 0x00CF;
inline constexpr MessageId EM_GETLIMITTEXT = 0x00D5;
inline constexpr MessageId WM_CUT = 0x0300;
inline constexpr MessageId WM_COPY = 0x0301;
inline constexpr MessageId WM_PASTE = 0x0302;
inline constexpr MessageId WM_CLEAR = 0x0303;

inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t EN_UPDATE = 0x0400;
inline constexpr uint16_t EN_MAXTEXT = 0x0501;

// The limit an edit starts with, and the largest.
inline constexpr uint32_t kEditDefaultLimit = 30000;
inline constexpr uint32_t kEditMaxLimit = 0x7FFFFFFE;

// ---------------------------------------------------------------------------
// Statics.

inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_ICON = 0x3;
inline constexpr uint32_t SS_TYPEMASK = 0x1F;
inline constexpr uint32_t SS_NOTIFY = 0x0100;
inline constexpr uint32_t SS_CENTERIMAGE = 0x0200;
inline constexpr uint32_t SS_ENDELLIPSIS = 0x4000;
inline constexpr MessageId STM_SETICON = 0x0170;
inline constexpr MessageId STM_GETICON = 0x0171;
inline constexpr uint16_t STN_CLICKED = 0;
inline constexpr uint16_t STN_DBLCLK = 1;

// ---------------------------------------------------------------------------
// The column header.

inline constexpr uint32_t HDS_HORZ = 0x0000;
inline constexpr uint32_t HDS_BUTTONS = 0x0002;
inline constexpr uint32_t HDS_HOTTRACK = 0x0004;
inline constexpr uint32_t HDS_FULLDRAG = 0x0080;

inline constexpr MessageId HDM_FIRST = 0x1200;
inline constexpr MessageId HDM_GETITEMCOUNT = HDM_FIRST + 0;
inline constexpr MessageId HDM_INSERTITEMA = HDM_FIRST + 1;
inline constexpr MessageId HDM_DELETEITEM = HDM_FIRST + 2;
inline constexpr MessageId HDM_GETITEMA = HDM_FIRST + 3;
inline constexpr MessageId HDM_SETITEMA = HDM_FIRST + 4;
inline constexpr MessageId HDM_LAYOUT = HDM_FIRST + 5;
inline constexpr MessageId HDM_HITTEST = HDM_FIRST + 6;
inline constexpr MessageId HDM_GETITEMRECT = HDM_FIRST + 7;
inline constexpr MessageId HDM_SETIMAGELIST = HDM_FIRST + 8;
inline constexpr MessageId HDM_GETIMAGELIST = HDM_FIRST + 9;
inline constexpr MessageId HDM_INSERTITEMW = HDM_FIRST + 10;
inline constexpr MessageId HDM_GETITEMW = HDM_FIRST + 11;
inline constexpr MessageId HDM_SETITEMW = HDM_FIRST + 12;
inline constexpr MessageId HDM_ORDERTOINDEX = HDM_FIRST + 15;
inline constexpr MessageId HDM_GETORDERARRAY = HDM_FIRST + 17;
inline constexpr MessageId HDM_SETORDERARRAY = HDM_FIRST + 18;
inline constexpr MessageId HDM_SETHOTDIVIDER = HDM_FIRST + 19;

inline constexpr uint32_t HDI_WIDTH = 0x0001;
inline constexpr uint32_t HDI_HEIGHT = HDI_WIDTH;
inline constexpr uint32_t HDI_TEXT = 0x0002;
inline constexpr uint32_t HDI_FORMAT = 0x0004;
inline constexpr uint32_t HDI_LPARAM = 0x0008;
inline constexpr uint32_t HDI_BITMAP = 0x0010;
inline constexpr uint32_t HDI_IMAGE = 0x0020;
inline constexpr uint32_t HDI_ORDER = 0x0080;

inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
inline constexpr int HDF_BITMAP = 0x2000;
inline constexpr int HDF_STRING = 0x4000;
inline constexpr int HDF_OWNERDRAW = 0x8000;

inline constexpr uint32_t HHT_NOWHERE = 0x0001;
inline constexpr uint32_t HHT_ONHEADER = 0x0002;
inline constexpr uint32_t HHT_ONDIVIDER = 0x0004;
inline constexpr uint32_t HHT_ONDIVOPEN = 0x0008;
inline constexpr uint32_t HHT_ABOVE = 0x0100;
inline constexpr uint32_t HHT_BELOW = 0x0200;
inline constexpr uint32_t HHT_TORIGHT = 0x0400;
inline constexpr uint32_t HHT_TOLEFT = 0x0800;

inline constexpr uint32_t HDN_FIRST = 0u - 300u;
inline constexpr uint32_t HDN_ITEMCHANGINGW = HDN_FIRST - 20;
inline constexpr uint32_t HDN_ITEMCHANGEDW = HDN_FIRST - 21;
inline constexpr uint32_t HDN_ITEMCLICKW = HDN_FIRST - 22;
inline constexpr uint32_t HDN_ITEMDBLCLICKW = HDN_FIRST - 23;
inline constexpr uint32_t HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25;
inline constexpr uint32_t HDN_BEGINTRACKW = HDN_FIRST - 26;
inline constexpr uint32_t HDN_ENDTRACKW = HDN_FIRST - 27;
inline constexpr uint32_t HDN_TRACKW = HDN_FIRST - 28;

// One header item. Wide texts; HDM_*A messages take narrow texts in the
// ANSI code page through HdItemA.
struct HdItemW {
    uint32_t mask = 0;
    int cxy = 0;
    char16_t* pszText = nullptr;
    uintptr_t hbm = 0;
    int cchTextMax = 0;
    int fmt = 0;
    LParam lParam = 0;
    int iImage = 0;
    int iOrder = 0;
};
struct HdItemA {
    uint32_t mask = 0;
    int cxy = 0;
    char* pszText = nullptr;
    uintptr_t hbm = 0;
    int cchTextMax = 0;
    int fmt = 0;
    LParam lParam = 0;
    int iImage = 0;
    int iOrder = 0;
};
struct HdHitTestInfo {
    Point pt;  // client coordinates
    uint32_t flags = 0;
    int iItem = -1;
};
// HDM_LAYOUT: the header takes its strip off the top of *prc and says where
// it goes in *pwpos.
struct HdLayout {
    Rect* prc = nullptr;
    WindowPos* pwpos = nullptr;
};
struct NmHeaderW {
    NmHdr hdr;
    int iItem = -1;
    int iButton = 0;
    HdItemW* pitem = nullptr;
};

}  // namespace plat::ui
