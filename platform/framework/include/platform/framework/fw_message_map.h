// Message maps: each window class has one static table of entries, searched
// from the most derived class up to `CWnd` when a message arrives. An entry
// names a message (or a command or notification with its code and control
// ids) and a small function that unpacks the message's arguments and calls
// the member with its typed parameters. A message no entry takes goes to
// the window's previous procedure (`CWnd::Default`).
//
//   class CList : public CWnd {
//       ...
//       void OnMouseMove(UINT flags, CPoint point);
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CList, CWnd)
//       ON_WM_MOUSEMOVE()
//       ON_MESSAGE(WM_APP + 1, &CList::OnRefresh)
//   END_MESSAGE_MAP()
//
// Reflected entries (ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT,
// ON_WM_DRAWITEM_REFLECT, ON_WM_CTLCOLOR_REFLECT) sit in a control's map and
// take what the control sends its parent, before the parent sees it.
#pragma once

#include "platform/framework/fw_types.h"

namespace plat::fw {

// Only declared here; the thunks and map_detail::As are expanded inside each window class's
// source, where CWnd is complete.
class CWnd;

// Messages a control's own map receives when its parent reflects them.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;
// All WM_CTLCOLOR* kinds reflect as this one, with the kind as a parameter.
inline constexpr UINT WM_CTLCOLOR = 0x0019;
// Kinds passed as lParam of the reflected WM_CTLCOLOR and handed on as the second argument of
// CtlColor.
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;
// The notification code ON_BN_CLICKED puts in its entry.
inline constexpr UINT BN_CLICKED = 0;

// Calls the member for a message; answers whether it was taken (entries of
// the _EX kinds may decline) and sets *result.
using MessageThunk = bool (*)(CWnd* self, WPARAM wParam, LPARAM lParam, LRESULT* result);

// One row of a class's table, built by the ON_ macros below; fields a macro does not use stay 0.
struct MessageMapEntry {
    UINT message = 0;  // 0 ends the table
    UINT code = 0;     // notification code of WM_COMMAND / WM_NOTIFY entries
    // ON_COMMAND and ON_CONTROL store the same id in both, ON_COMMAND_RANGE stores its two bounds,
    // and reflected and plain window-message entries leave both 0.
    UINT id = 0;       // first and last control id of command entries
    UINT lastId = 0;
    // Null only in the END_MESSAGE_MAP terminator.
    MessageThunk thunk = nullptr;
};

// The base is reached through a function that returns the base class's function-local static map,
// so a map can name its base without that base's map having been built yet.
struct MessageMap {
    const MessageMap* (*base)() = nullptr;  // null for the root
    // Ends with the all-zero entry END_MESSAGE_MAP appends.
    const MessageMapEntry* entries = nullptr;
};

namespace map_detail {
// An unchecked cast: correct only when the window really is a T or derives from it, as holds when
// the row was found through that object's own map chain.
template <typename T>
T* As(CWnd* w) {
    return static_cast<T*>(w);
}
}  // namespace map_detail

}  // namespace plat::fw

// Leaves access at protected for whatever follows in the class; GetMessageMap is declared
// override, so the base class must declare it virtual.
#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const ::plat::fw::MessageMap* GetThisMessageMap(); \
    const ::plat::fw::MessageMap* GetMessageMap() const override;

// Opens two function bodies and the entries array, all of which END_MESSAGE_MAP must close;
// ThisClass and TheBaseClass are used by the entry macros and the closing link, and the
// using-directive lets handler code name framework types unqualified.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                      \
    const ::plat::fw::MessageMap* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                                 \
    }                                                               \
    const ::plat::fw::MessageMap* theClass::GetThisMessageMap() {   \
        using ThisClass = theClass;                                 \
        using TheBaseClass = baseClass;                             \
        using namespace ::plat::fw;                                 \
        static const ::plat::fw::MessageMapEntry entries[] = {
// The terminator keeps the search from running past the last row; the map is built once, on the
// first call, and links upward through the base class's GetThisMessageMap.
#define END_MESSAGE_MAP()                                                               \
    { 0, 0, 0, 0, nullptr }                                                             \
    }                                                                                   \
    ;                                                                                   \
    static const ::plat::fw::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                                        \
    }

// An entry for message `msg` whose body (using self, wParam, lParam) calls
// the member and gives its answer.
#define VXT_FW_ENTRY(msg, code, id, lastId, body)                                        \
    {(msg), (code), (id), (lastId),                                                      \
     [](::plat::fw::CWnd* vxtSelf, ::plat::fw::WPARAM wParam, ::plat::fw::LPARAM lParam, \
        ::plat::fw::LRESULT* result) -> bool {                                           \
         ThisClass* self = ::plat::fw::map_detail::As<ThisClass>(vxtSelf);               \
         (void)self;                                                                     \
         (void)wParam;                                                                   \
         (void)lParam;                                                                   \
         body                                                                            \
     }},
// For handlers whose return is ignored: the result is 0 and the row always takes the message.
#define VXT_FW_VOID(msg, call) VXT_FW_ENTRY(msg, 0, 0, 0, call; *result = 0; return true;)
// The handler's return, cast to LRESULT, becomes the message result, and the row always takes the
// message.
#define VXT_FW_VALUE(msg, call) \
    VXT_FW_ENTRY(msg, 0, 0, 0, *result = static_cast<::plat::fw::LRESULT>(call); return true;)
// The signed 16-bit halves of lParam, so coordinates can be negative: a low word of 0xFFFE gives x
// = -2.
#define VXT_FW_POINT ::plat::fw::CPoint(lParam)
// Turns a window handle carried in wParam or lParam into a CWnd* through CWnd::FromHandle.
#define VXT_FW_WND(v) ::plat::fw::CWnd::FromHandle(::plat::ui::HwndFromParam(v))

// Window messages with typed handlers.
#define ON_WM_CREATE()                  \
    VXT_FW_VALUE(::plat::ui::WM_CREATE, \
                 self->OnCreate(reinterpret_cast<::plat::fw::LPCREATESTRUCT>(lParam)))
// Parameterless handlers: for WM_DESTROY, WM_NCDESTROY and WM_CLOSE nothing is unpacked, and each
// result is 0.
#define ON_WM_DESTROY() VXT_FW_VOID(::plat::ui::WM_DESTROY, self->OnDestroy())
#define ON_WM_NCDESTROY() VXT_FW_VOID(::plat::ui::WM_NCDESTROY, self->OnNcDestroy())
#define ON_WM_CLOSE() VXT_FW_VOID(::plat::ui::WM_CLOSE, self->OnClose())
// The size kind comes from wParam, then width and height as unsigned halves of lParam: lParam
// 0x00C80140 gives width 0x140 = 320 and height 0xC8 = 200.
#define ON_WM_SIZE()                                                                \
    VXT_FW_VOID(::plat::ui::WM_SIZE,                                                \
                self->OnSize(static_cast<UINT>(wParam), ::plat::ui::LoWord(lParam), \
                             ::plat::ui::HiWord(lParam)))
// Uses the signed halves, unlike ON_WM_SIZE, so negative positions survive.
#define ON_WM_MOVE()                 \
    VXT_FW_VOID(::plat::ui::WM_MOVE, \
                self->OnMove(::plat::ui::XFromLParam(lParam), ::plat::ui::YFromLParam(lParam)))
#define ON_WM_PAINT() VXT_FW_VOID(::plat::ui::WM_PAINT, self->OnPaint())
// wParam carries the device context handle, wrapped by CDC::FromHandle, and the handler's answer
// is the message result.
#define ON_WM_ERASEBKGND()                                                                  \
    VXT_FW_VALUE(::plat::ui::WM_ERASEBKGND, self->OnEraseBkgnd(::plat::fw::CDC::FromHandle( \
                                                reinterpret_cast<::plat::fw::HDC>(wParam))))
// A non-zero wParam becomes true, and lParam passes through as the status.
#define ON_WM_SHOWWINDOW()                 \
    VXT_FW_VOID(::plat::ui::WM_SHOWWINDOW, \
                self->OnShowWindow(wParam != 0, static_cast<UINT>(lParam)))
// The timer's id, from wParam.
#define ON_WM_TIMER() \
    VXT_FW_VOID(::plat::ui::WM_TIMER, self->OnTimer(static_cast<::plat::fw::UINT_PTR>(wParam)))
// The other window's handle comes in wParam.
#define ON_WM_SETFOCUS() VXT_FW_VOID(::plat::ui::WM_SETFOCUS, self->OnSetFocus(VXT_FW_WND(wParam)))
#define ON_WM_KILLFOCUS() \
    VXT_FW_VOID(::plat::ui::WM_KILLFOCUS, self->OnKillFocus(VXT_FW_WND(wParam)))
// The low word of wParam is the state, the other window comes from lParam, and a non-zero high
// word of wParam becomes the last flag.
#define ON_WM_ACTIVATE()                                                         \
    VXT_FW_VOID(::plat::ui::WM_ACTIVATE,                                         \
                self->OnActivate(::plat::ui::LoWord(wParam), VXT_FW_WND(lParam), \
                                 ::plat::ui::HiWord(wParam) != 0))
// Key messages, like the next two, pass wParam whole and split lParam into its low and high words.
#define ON_WM_KEYDOWN()                                                                \
    VXT_FW_VOID(::plat::ui::WM_KEYDOWN,                                                \
                self->OnKeyDown(static_cast<UINT>(wParam), ::plat::ui::LoWord(lParam), \
                                ::plat::ui::HiWord(lParam)))
#define ON_WM_KEYUP()                                                                \
    VXT_FW_VOID(::plat::ui::WM_KEYUP,                                                \
                self->OnKeyUp(static_cast<UINT>(wParam), ::plat::ui::LoWord(lParam), \
                              ::plat::ui::HiWord(lParam)))
#define ON_WM_CHAR()                                                                \
    VXT_FW_VOID(::plat::ui::WM_CHAR,                                                \
                self->OnChar(static_cast<UINT>(wParam), ::plat::ui::LoWord(lParam), \
                             ::plat::ui::HiWord(lParam)))
// Shared by the button and move entries: wParam as the flags, the point from lParam.
#define VXT_FW_MOUSE(msg, fn) VXT_FW_VOID(msg, self->fn(static_cast<UINT>(wParam), VXT_FW_POINT))
#define ON_WM_MOUSEMOVE() VXT_FW_MOUSE(::plat::ui::WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() VXT_FW_MOUSE(::plat::ui::WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VXT_FW_MOUSE(::plat::ui::WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VXT_FW_MOUSE(::plat::ui::WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VXT_FW_MOUSE(::plat::ui::WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VXT_FW_MOUSE(::plat::ui::WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() VXT_FW_MOUSE(::plat::ui::WM_MBUTTONDOWN, OnMButtonDown)
// The high word is cast to short so the wheel distance keeps its sign (0xFF88 becomes -120), and
// the handler's answer is the result.
#define ON_WM_MOUSEWHEEL()                                      \
    VXT_FW_VALUE(::plat::ui::WM_MOUSEWHEEL,                     \
                 self->OnMouseWheel(::plat::ui::LoWord(wParam), \
                                    static_cast<short>(::plat::ui::HiWord(wParam)), VXT_FW_POINT))
#define ON_WM_MOUSELEAVE() VXT_FW_VOID(::plat::ui::WM_MOUSELEAVE, self->OnMouseLeave())
// The window comes from lParam, not wParam.
#define ON_WM_CAPTURECHANGED() \
    VXT_FW_VOID(::plat::ui::WM_CAPTURECHANGED, self->OnCaptureChanged(VXT_FW_WND(lParam)))
// The window comes from wParam along with both halves of lParam, and the handler's answer becomes
// the result.
#define ON_WM_SETCURSOR()                                                          \
    VXT_FW_VALUE(::plat::ui::WM_SETCURSOR,                                         \
                 self->OnSetCursor(VXT_FW_WND(wParam), ::plat::ui::LoWord(lParam), \
                                   ::plat::ui::HiWord(lParam)))
// The point comes signed from lParam, and the handler's return is the message result.
#define ON_WM_NCHITTEST() VXT_FW_VALUE(::plat::ui::WM_NCHITTEST, self->OnNcHitTest(VXT_FW_POINT))
#define ON_WM_NCLBUTTONDOWN()                 \
    VXT_FW_VOID(::plat::ui::WM_NCLBUTTONDOWN, \
                self->OnNcLButtonDown(static_cast<UINT>(wParam), VXT_FW_POINT))
// Only the low word of wParam is passed; lParam goes through unchanged.
#define ON_WM_PARENTNOTIFY()                 \
    VXT_FW_VOID(::plat::ui::WM_PARENTNOTIFY, \
                self->OnParentNotify(::plat::ui::LoWord(wParam), lParam))
#define ON_WM_CONTEXTMENU() \
    VXT_FW_VOID(::plat::ui::WM_CONTEXTMENU, self->OnContextMenu(VXT_FW_WND(wParam), VXT_FW_POINT))
// The low word of wParam is the scroll code and the high word the position; a zero lParam becomes
// a null scroll bar, otherwise the window found for it is treated as a CScrollBar.
#define ON_WM_HSCROLL()                                                                 \
    VXT_FW_VOID(::plat::ui::WM_HSCROLL,                                                 \
                self->OnHScroll(::plat::ui::LoWord(wParam), ::plat::ui::HiWord(wParam), \
                                reinterpret_cast<::plat::fw::CScrollBar*>(              \
                                    lParam != 0 ? VXT_FW_WND(lParam) : nullptr)))
#define ON_WM_VSCROLL()                                                                 \
    VXT_FW_VOID(::plat::ui::WM_VSCROLL,                                                 \
                self->OnVScroll(::plat::ui::LoWord(wParam), ::plat::ui::HiWord(wParam), \
                                reinterpret_cast<::plat::fw::CScrollBar*>(              \
                                    lParam != 0 ? VXT_FW_WND(lParam) : nullptr)))
// The parent's form: wParam is the control id and lParam the item's draw structure; compare
// ON_WM_DRAWITEM_REFLECT.
#define ON_WM_DRAWITEM()                                   \
    VXT_FW_VOID(::plat::ui::WM_DRAWITEM,                   \
                self->OnDrawItem(static_cast<int>(wParam), \
                                 reinterpret_cast<::plat::fw::LPDRAWITEMSTRUCT>(lParam)))

// Any message, private numbers included: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn) \
    VXT_FW_ENTRY(msg, 0, 0, 0, *result = (self->*(fn))(wParam, lParam); return true;)

// Commands (WM_COMMAND from a menu, accelerator or control): void fn().
#define ON_COMMAND(id, fn) \
    VXT_FW_ENTRY(::plat::ui::WM_COMMAND, 0, id, id, (self->*(fn))(); *result = 0; return true;)
// The handler gets the command id from the low word of wParam, so one function serves the whole
// range: id 1005 in 1000..1010 calls fn(1005).
#define ON_COMMAND_RANGE(id, lastId, fn)                                                           \
    VXT_FW_ENTRY(::plat::ui::WM_COMMAND, 0, id, lastId, (self->*(fn))(::plat::ui::LoWord(wParam)); \
                 *result = 0; return true;)
// Matches a control's notification code as well as its id, and the handler takes no arguments.
#define ON_CONTROL(code, id, fn) \
    VXT_FW_ENTRY(::plat::ui::WM_COMMAND, code, id, id, (self->*(fn))(); *result = 0; return true;)
// Button clicks are the control notification with code 0.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(::plat::fw::BN_CLICKED, id, fn)
// Notifications (WM_NOTIFY): void fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                                       \
    VXT_FW_ENTRY(::plat::ui::WM_NOTIFY, code, id, id, *result = 0;                    \
                 (self->*(fn))(reinterpret_cast<::plat::fw::NMHDR*>(lParam), result); \
                 return true;)

// Reflected to the control that sent them.
#define ON_NOTIFY_REFLECT(code, fn)                                                            \
    VXT_FW_ENTRY(::plat::fw::WM_REFLECT_BASE + ::plat::ui::WM_NOTIFY, code, 0, 0, *result = 0; \
                 (self->*(fn))(reinterpret_cast<::plat::fw::NMHDR*>(lParam), result);          \
                 return true;)
// BOOL fn(NMHDR*, LRESULT*): FALSE lets the parent handle it too.
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                         \
    VXT_FW_ENTRY(::plat::fw::WM_REFLECT_BASE + ::plat::ui::WM_NOTIFY, code, 0, 0, *result = 0; \
                 return (self->*(fn))(reinterpret_cast<::plat::fw::NMHDR*>(lParam), result) != 0;)
// No id is stored because the control gets its own notification back; this row always takes it,
// while the _EX form below may decline.
#define ON_CONTROL_REFLECT(code, fn)                                               \
    VXT_FW_ENTRY(::plat::fw::WM_REFLECT_BASE + ::plat::ui::WM_COMMAND, code, 0, 0, \
                 (self->*(fn))();                                                  \
                 *result = 0; return true;)
// The result is set to 0 before the handler runs, and a FALSE answer declines the message so the
// parent handles it too.
#define ON_CONTROL_REFLECT_EX(code, fn)                                                         \
    VXT_FW_ENTRY(::plat::fw::WM_REFLECT_BASE + ::plat::ui::WM_COMMAND, code, 0, 0, *result = 0; \
                 return (self->*(fn))() != 0;)
// void DrawItem(LPDRAWITEMSTRUCT).
#define ON_WM_DRAWITEM_REFLECT()                                                         \
    VXT_FW_ENTRY(::plat::fw::WM_REFLECT_BASE + ::plat::ui::WM_DRAWITEM, 0, 0, 0,         \
                 self->DrawItem(reinterpret_cast<::plat::fw::LPDRAWITEMSTRUCT>(lParam)); \
                 *result = 1; return true;)
// HBRUSH CtlColor(CDC*, UINT kind): a null brush lets the parent answer.
#define ON_WM_CTLCOLOR_REFLECT()                                                             \
    VXT_FW_ENTRY(::plat::fw::WM_REFLECT_BASE + ::plat::fw::WM_CTLCOLOR, 0, 0, 0,             \
                 ::plat::fw::HBRUSH brush = self->CtlColor(                                  \
                     ::plat::fw::CDC::FromHandle(reinterpret_cast<::plat::fw::HDC>(wParam)), \
                     static_cast<UINT>(lParam));                                             \
                 *result = reinterpret_cast<::plat::fw::LRESULT>(brush); return brush != nullptr;)
