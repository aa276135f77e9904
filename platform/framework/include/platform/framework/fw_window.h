// `CWnd`: a window of the window system as an object. Threading and
// ownership, stated once:
//  - An object is bound to one window handle through one process-wide map
//    (Attach, Create, SubclassWindow) and unbound when the window gets
//    WM_NCDESTROY (then PostNcDestroy runs; an object that owns itself may
//    delete itself there) or by Detach. Destroying a bound object destroys
//    its window (on the window's thread) after unbinding it.
//  - FromHandle gives the bound object, else a temporary wrapper that the
//    thread frees when its loop is next idle (GetMessage about to wait,
//    outside every window procedure of the framework): never keep one. A
//    handle that names no window gives nullptr.
//  - A bound window's messages go to the virtual WindowProc, which searches
//    the message maps (fw_message_map.h) from the most derived class up; a
//    message nobody takes goes to the window's previous procedure (Default).
//  - Notifications a control sends its parent (WM_COMMAND with a control,
//    WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*) are first offered to the
//    control's own object (OnChildNotify, reflected map entries); one it
//    takes never reaches the parent's map.
//  - Every message a thread with bound windows reads, in any loop, is first
//    offered to PreTranslateMessage of the objects from its window up to the
//    top-level window, innermost first; a message one takes becomes WM_NULL.
// Objects are used on their window's thread; the map may be read anywhere.
#pragma once

#include "platform/framework/fw_dc.h"
#include "platform/framework/fw_geometry.h"
#include "platform/framework/fw_message_map.h"
#include "platform/framework/fw_object.h"
#include "platform/framework/fw_string.h"
#include "platform/framework/fw_types.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_drop.h"

namespace plat::fw {

class CScrollBar;

// Registers (once) a window class of the framework for the style, cursor
// and background and returns its generated name ("VxtFw:..."), which lives
// as long as the process.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = 0, HBRUSH background = nullptr,
                            uintptr_t icon = 0);

class CWnd : public CObject {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd;

    // ---- Binding.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Frees the calling thread's temporary wrappers now.
    static void DeleteTempMap();
    // How many temporary wrappers the calling thread holds now.
    static size_t TemporaryCount();
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    BOOL Attach(HWND hwnd);
    // Unbinds; a window whose messages this object took gets its previous
    // procedure back.
    HWND Detach();
    // Binds to a window and routes its messages here; the window's
    // procedure stays the previous one for Default.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- Creating and destroying. A null class name uses the framework's
    // default class; the creation messages already reach this object.
    // Create makes a child window (WS_CHILD is added); CreateEx makes what
    // the style says.
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, UINT id, void* param = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();

    // ---- Virtual hooks.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The current message, handled by the previous procedure.
    LRESULT Default();
    // Looks a reflected message up in this object's map.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The message the thread is handling (for handlers that need it).
    static const MSG* GetCurrentMessage();

    // ---- Default handlers (each gives the message to Default).
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnShowWindow(BOOL show, UINT status);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnMouseLeave();
    void OnCaptureChanged(CWnd* wnd);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    LRESULT OnNcHitTest(CPoint point);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnParentNotify(UINT message, LPARAM lParam);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnDropFiles(ui::Hdrop drop);
    UINT OnGetDlgCode();

    // ---- A message box owned by this window's top-level window.
    int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = ui::MB_OK);

    // ---- Placing and rectangles.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void BringWindowToTop();
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // ---- Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr,
                      UINT flags = ui::RDW_INVALIDATE | ui::RDW_UPDATENOW | ui::RDW_ERASE);

    // ---- Timers, focus, capture.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, ui::TimerProc proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // ---- Relations.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetTopLevelParent() const;
    CWnd* GetOwner() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    BOOL IsChild(const CWnd* wnd) const;

    // ---- Properties, styles, texts, fonts.
    BOOL SetProp(LPCWSTR name, uintptr_t value);
    uintptr_t GetProp(LPCWSTR name) const;
    uintptr_t RemoveProp(LPCWSTR name);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(LPCWSTR text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;

    // ---- Scroll bars.
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = ui::SIF_ALL);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* min, int* max) const;
    int GetScrollLimit(int bar);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);

    // ---- Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ui::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    WNDPROC m_pfnSuper = nullptr;  // the procedure before this object's

private:
    friend struct WindowBinding;
    bool temporary_ = false;
};

// The standard scroll bar parameter of WM_HSCROLL / WM_VSCROLL handlers.
class CScrollBar : public CWnd {};

}  // namespace plat::fw
