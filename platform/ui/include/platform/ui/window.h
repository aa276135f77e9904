// The window manager of the platform layer: window classes and procedures,
// creating and destroying windows, styles, showing, rectangles, z-order,
// activation, focus and capture, owner and child relations.
//
// One window manager per process (vxt_ui is a shared library). A window
// belongs to the thread that created it: its procedure runs on that thread,
// only that thread may destroy it, and calls from other threads that change
// it (show, move, foreground) are carried out on the owner's thread while it
// reads messages, as on the original platform. Reading state (rectangles,
// visibility, text) works from any thread.
//
// Top-level windows are also listed in a per-user window directory (in the
// runtime folder, 0700), so another process of the same user can find them
// (FindWindow, EnumWindows) and post, send, show, restore, minimise or bring
// them to the front through the socket each message-loop thread serves.
//
// Texts are UTF-8 unless a function says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/types.h"

namespace plat::ui {

// ---------------------------------------------------------------------------
// Styles (GWL_STYLE) and extended styles (GWL_EXSTYLE), with their values.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr uint32_t WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr uint32_t WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
inline constexpr uint32_t WS_EX_LAYERED = 0x00080000;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t CS_DBLCLKS = 0x0008;
inline constexpr uint32_t CS_OWNDC = 0x0020;
inline constexpr uint32_t CS_NOCLOSE = 0x0200;

// "Use the system's default" for a position or size: a pop-up gets 0 x 0,
// an overlapped window a cascade position and a share of the screen.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Show commands, with their values.
enum class ShowCmd : int32_t {
    Hide = 0,
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
    ShowNoActivate = 4,
    Show = 5,
    Minimize = 6,
    ShowMinNoActive = 7,
    ShowNA = 8,
    Restore = 9,
    ShowDefault = 10,
};
inline constexpr ShowCmd SW_HIDE = ShowCmd::Hide;
inline constexpr ShowCmd SW_SHOWNORMAL = ShowCmd::ShowNormal;
inline constexpr ShowCmd SW_NORMAL = ShowCmd::ShowNormal;
inline constexpr ShowCmd SW_SHOWMINIMIZED = ShowCmd::ShowMinimized;
inline constexpr ShowCmd SW_SHOWMAXIMIZED = ShowCmd::ShowMaximized;
inline constexpr ShowCmd SW_MAXIMIZE = ShowCmd::ShowMaximized;
inline constexpr ShowCmd SW_SHOWNOACTIVATE = ShowCmd::ShowNoActivate;
inline constexpr ShowCmd SW_SHOW = ShowCmd::Show;
inline constexpr ShowCmd SW_MINIMIZE = ShowCmd::Minimize;
inline constexpr ShowCmd SW_SHOWMINNOACTIVE = ShowCmd::ShowMinNoActive;
inline constexpr ShowCmd SW_SHOWNA = ShowCmd::ShowNA;
inline constexpr ShowCmd SW_RESTORE = ShowCmd::Restore;
inline constexpr ShowCmd SW_SHOWDEFAULT = ShowCmd::ShowDefault;

// Window-long indexes for GetWindowLongPtr / SetWindowLongPtr.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// SetWindowPos: special insert-after handles and flags.
inline constexpr Hwnd HWND_TOP{0};
inline constexpr Hwnd HWND_BOTTOM{1};
inline constexpr Hwnd HWND_TOPMOST{0xFFFFFFFFu};
inline constexpr Hwnd HWND_NOTOPMOST{0xFFFFFFFEu};
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
inline constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;

// GetWindow relations and GetAncestor kinds.
inline constexpr uint32_t GW_HWNDFIRST = 0;
inline constexpr uint32_t GW_HWNDLAST = 1;
inline constexpr uint32_t GW_HWNDNEXT = 2;
inline constexpr uint32_t GW_HWNDPREV = 3;
inline constexpr uint32_t GW_OWNER = 4;
inline constexpr uint32_t GW_CHILD = 5;
inline constexpr uint32_t GA_PARENT = 1;
inline constexpr uint32_t GA_ROOT = 2;
inline constexpr uint32_t GA_ROOTOWNER = 3;

// ---------------------------------------------------------------------------
// Window procedures and classes.

// A window procedure. Plain function pointer, so C exports can take one.
using WindowProc = LResult (*)(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

// The default handling of every message a procedure does not handle itself:
// WM_CLOSE destroys the window; WM_SYSCOMMAND with SC_MINIMIZE, SC_RESTORE,
// SC_MAXIMIZE or SC_CLOSE minimises, restores, maximises or closes; Alt+F4
// (WM_SYSKEYDOWN) asks SC_CLOSE; WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH
// keep the title; WM_PAINT validates; WM_ERASEBKGND fills the class
// background; WM_NCCREATE answers 1; WM_NCHITTEST, WM_NCPAINT and
// WM_NCLBUTTONDOWN work the non-client area (below); WM_SETCURSOR asks the
// parent of a child first, else sets the arrow; WM_MOUSEWHEEL goes on to the
// parent of a child; anything else answers 0.
LResult DefWindowProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

// Calls `proc` for a message (for procedures that chain to a previous one).
LResult CallWindowProc(WindowProc proc, Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

struct WindowClassOptions {
    std::string name;                // class name, compared ignoring ASCII case
    WindowProc procedure = nullptr;  // nullptr: DefWindowProc
    uint32_t style = 0;              // CS_* flags (CS_DBLCLKS makes double clicks)
    // Colour the default erase fills the client area with; nullopt: no erase.
    std::optional<ColorRef> background;
};

// Registers a class for this process. Returns a non-zero atom, or 0 when a
// class of that name exists (last error kErrorClassAlreadyExists) or the
// name is empty.
uint16_t RegisterClass(const WindowClassOptions& options);
bool UnregisterClass(std::string_view name);
bool ClassExists(std::string_view name);

// ---------------------------------------------------------------------------
// Creating and destroying.

// What WM_NCCREATE and WM_CREATE carry in lParam (a pointer to this record,
// valid during the call).
struct CreateStruct {
    void* createParam = nullptr;
    Hwnd parent;  // parent of a child window, owner of a pop-up
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    const char* className = "";
    const char* title = "";
};

struct CreateWindowOptions {
    std::string className;
    std::string title;
    uint32_t style = 0;    // WS_*; WS_CHILD needs a parent
    uint32_t exStyle = 0;  // WS_EX_*
    // Position and size: screen coordinates for top-level windows, parent
    // client coordinates for child windows. CW_USEDEFAULT as on the original.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    // Parent of a child window (WS_CHILD) or owner of a top-level window.
    // Owned windows stay above their owner and hide with its minimising.
    Hwnd parent;
    uintptr_t id = 0;             // control id of a child window (GWLP_ID)
    void* createParam = nullptr;  // handed to WM_NCCREATE / WM_CREATE
};

// Creates a window on the calling thread. Sends WM_NCCREATE, WM_CREATE, then
// WM_SIZE and WM_MOVE, tells the ancestors of a child (WM_PARENTNOTIFY with
// WM_CREATE and the id in wParam, the child in lParam, unless the child has
// WS_EX_NOPARENTNOTIFY; the same with WM_DESTROY when it goes; a button press
// on a child tells them with the button message and the point in the
// ancestor's client coordinates), and shows the window when WS_VISIBLE is
// given. Returns
// kNoWindow when the class is unknown, the parent is invalid, or WM_NCCREATE
// answers 0 / WM_CREATE answers -1 (the window is then destroyed again).
Hwnd CreateWindowEx(const CreateWindowOptions& options);

// Destroys a window, its owned windows and its children: owned windows
// first, then WM_DESTROY to the window and its children (parent first), then
// WM_NCDESTROY (children first). Timers, capture, focus, hot keys and the
// window's posted messages are dropped, and it leaves the window directory.
// Only the owning thread may destroy a window: from any other thread this
// fails with kErrorAccessDenied and changes nothing.
bool DestroyWindow(Hwnd hwnd);

// True while the handle names a live window: one of this process, or a
// top-level window of a live process of the same user.
bool IsWindow(Hwnd hwnd);

// Thread id (kernel thread id) owning the window; its process id into *pid.
// 0 for an invalid handle.
uint32_t GetWindowThreadProcessId(Hwnd hwnd, uint32_t* pid = nullptr);

// The calling thread's id in the form GetWindowThreadProcessId returns.
uint32_t GetCurrentThreadId();

// ---------------------------------------------------------------------------
// Attributes.

intptr_t GetWindowLongPtr(Hwnd hwnd, int index);
// Returns the previous value. GWL_STYLE and GWL_EXSTYLE take effect at once
// (WS_EX_TOPMOST moves the window into or out of the top-most band;
// WS_EX_LAYERED switches to or from layered drawing) from any thread.
intptr_t SetWindowLongPtr(Hwnd hwnd, int index, intptr_t value);
// Replaces the procedure (subclassing); returns the previous one.
WindowProc SetWindowProc(Hwnd hwnd, WindowProc procedure);
WindowProc GetWindowProc(Hwnd hwnd);

// Title. Set through WM_SETTEXT (so a procedure may react); a window of
// another process can be read (from the window directory) but not set.
bool SetWindowText(Hwnd hwnd, std::string_view text);
std::string GetWindowText(Hwnd hwnd);
bool SetWindowTextW(Hwnd hwnd, WStringView text);
WString GetWindowTextW(Hwnd hwnd);
std::string GetClassName(Hwnd hwnd);

// Named properties of a window (in process only).
bool SetProp(Hwnd hwnd, std::string_view name, uintptr_t value);
uintptr_t GetProp(Hwnd hwnd, std::string_view name);
uintptr_t RemoveProp(Hwnd hwnd, std::string_view name);

// ---------------------------------------------------------------------------
// Showing. The visibility rules:
//  - WM_SHOWWINDOW (wParam 1 show / 0 hide, lParam 0) is sent only when the
//    window's visibility really changes, before the change; a procedure that
//    hides the window while handling a show cancels the show.
//  - Minimising a window hides its visible owned windows, each told by
//    WM_SHOWWINDOW(0, SW_PARENTCLOSING); restoring it shows exactly those
//    again, each told first by WM_SHOWWINDOW(1, SW_PARENTOPENING).
//  - A minimised window stays "visible" (IsWindowVisible) but is not drawn.

// Shows, hides, minimises or restores. Returns whether the window was
// visible before the call. From another thread the call waits until the
// owner thread has carried it out; for a window of another process the
// command travels through the owner's socket (also waiting).
bool ShowWindow(Hwnd hwnd, ShowCmd command);
// The same without waiting (posted to the owner thread or process).
bool ShowWindowAsync(Hwnd hwnd, ShowCmd command);

bool IsWindowVisible(Hwnd hwnd);
bool IsIconic(Hwnd hwnd);                   // minimised
bool IsZoomed(Hwnd hwnd);                   // maximised
bool EnableWindow(Hwnd hwnd, bool enable);  // returns true when it WAS disabled
bool IsWindowEnabled(Hwnd hwnd);

// ---------------------------------------------------------------------------
// Rectangles and coordinates. The layer draws a window's non-client parts
// itself: a frame (WS_BORDER 1 pixel, WS_DLGFRAME alone 3, WS_THICKFRAME 4,
// WS_EX_CLIENTEDGE 2 more), a caption with the title and, with WS_SYSMENU, a
// close box (WS_CAPTION), and the standard scroll bars (WS_VSCROLL,
// WS_HSCROLL; scroll_bar.h); sizes in metrics.h. The client area is what
// they leave: GetClientRect is {0, 0, client width, client height}, client
// coordinates start at its corner, and child windows are placed and clipped
// in it. A window without those styles is all client area. The default
// procedure answers WM_NCHITTEST with HTCAPTION, HTCLOSE, HTBORDER,
// HTVSCROLL, HTHSCROLL or HTCLIENT; mouse input off the client area comes as
// WM_NC* messages (wParam the hit code, lParam the screen point), and the
// default WM_NCLBUTTONDOWN drags by the caption, closes by the close box
// (WM_SYSCOMMAND SC_CLOSE) and works the scroll bars.

bool GetWindowRect(Hwnd hwnd, Rect* rect);  // screen coordinates
bool GetClientRect(Hwnd hwnd, Rect* rect);
bool ClientToScreen(Hwnd hwnd, Point* point);
bool ScreenToClient(Hwnd hwnd, Point* point);

struct WindowPos {
    Hwnd insertAfter = HWND_TOP;  // HWND_TOP/BOTTOM/TOPMOST/NOTOPMOST or a sibling
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    uint32_t flags = 0;  // SWP_*
};
// Moves, sizes, reorders, shows or hides (SWP_SHOWWINDOW / SWP_HIDEWINDOW),
// sending WM_MOVE / WM_SIZE on changes; SWP_FRAMECHANGED lays the frame out
// again after a change of frame styles (WM_SIZE with the new client size). Cross-thread and
// cross-process like ShowWindow.
bool SetWindowPos(Hwnd hwnd, const WindowPos& pos);
// Grows a client rectangle to the window rectangle the styles give it.
bool AdjustWindowRectEx(Rect* rect, uint32_t style, uint32_t exStyle);
bool MoveWindow(Hwnd hwnd, const Rect& rect, bool repaint = true);
// Brings the window (with its owned windows) to the top of its band.
bool BringWindowToTop(Hwnd hwnd);

// ---------------------------------------------------------------------------
// Relations and enumeration.

Hwnd GetParent(Hwnd hwnd);  // parent of a child window, owner of a pop-up
Hwnd GetAncestor(Hwnd hwnd, uint32_t kind);
Hwnd GetWindow(Hwnd hwnd, uint32_t relation);
bool IsChild(Hwnd parent, Hwnd hwnd);
Hwnd GetDlgItem(Hwnd parent, int id);
int GetDlgCtrlID(Hwnd hwnd);

// Moves a window of this process under another parent, keeping its
// position numbers (now relative to the new parent's client area, or to the
// screen) and its children. With a parent, the window becomes a child
// (WS_CHILD set, WS_POPUP cleared) at the top of the new parent's children;
// with kNoWindow it becomes a top-level pop-up (WS_CHILD cleared, WS_POPUP
// set) at the top of the z-order, listed in the window directory. Returns
// the previous parent (kNoWindow when it was top-level) with last error
// kErrorSuccess; kNoWindow with kErrorInvalidWindowHandle for an unknown
// window or parent, or kErrorInvalidParameter when the new parent is the
// window itself or lies inside it.
Hwnd SetParent(Hwnd hwnd, Hwnd newParent);

// Top-level windows of all the user's processes, top of the z-order first
// (top-most band above the rest). Return false from the callback to stop.
using EnumWindowsCallback = std::function<bool(Hwnd)>;
bool EnumWindows(const EnumWindowsCallback& callback);
bool EnumChildWindows(Hwnd parent, const EnumWindowsCallback& callback);
bool EnumThreadWindows(uint32_t threadId, const EnumWindowsCallback& callback);

// First top-level window (in z-order) whose class and title match; an empty
// view matches any. Looks at this process and at the window directory.
Hwnd FindWindow(std::string_view className, std::string_view title);
Hwnd FindWindowW(WStringView className, WStringView title);

// Top-most visible window under a screen point (children resolved; window
// regions honoured, so a point outside a window's region is not in it).
Hwnd WindowFromPoint(Point screenPoint);
Hwnd ChildWindowFromPoint(Hwnd parent, Point clientPoint);

// ---------------------------------------------------------------------------
// Activation, foreground, focus and capture.

// The user's foreground window (shared by the user's processes through the
// window directory). Setting it brings the window to the top, activates it
// on its thread (WM_ACTIVATE) and gives it the focus when the focus is not
// already inside it. Works on windows of other threads and processes
// (another process raises and focuses its window when it reads its
// messages; GetForegroundWindow answers the new window at once). The latest
// request holds the front, in every order of events: work of an earlier one
// that runs late leaves it alone, and no request waits for another.
Hwnd GetForegroundWindow();
bool SetForegroundWindow(Hwnd hwnd);
// Accepted and ignored: every process may take the foreground here.
inline constexpr uint32_t LSFW_LOCK = 1;
inline constexpr uint32_t LSFW_UNLOCK = 2;
bool LockSetForegroundWindow(uint32_t code);
bool AllowSetForegroundWindow(uint32_t processId);
// Input of all threads is shared here; kept for callers that attach.
bool AttachThreadInput(uint32_t attachThread, uint32_t toThread, bool attach);

// Active top-level window of the calling thread.
Hwnd GetActiveWindow();
Hwnd SetActiveWindow(Hwnd hwnd);

// Keyboard focus of the calling thread (WM_KILLFOCUS / WM_SETFOCUS). Key
// input goes to the focus window of the foreground window's thread. A child
// window that holds the focus (or contains it) and hides or is destroyed
// hands it to its parent.
Hwnd GetFocus();
Hwnd SetFocus(Hwnd hwnd);

// Mouse capture: all mouse input goes to the capture window.
Hwnd GetCapture();
Hwnd SetCapture(Hwnd hwnd);
bool ReleaseCapture();

// ---------------------------------------------------------------------------
// Painting requests (the drawing itself is in gdi.h).

// Adds a rectangle (nullptr: the whole client area) to the update region.
// Several invalidations coalesce into one WM_PAINT, which the owner thread's
// message reading produces when no other message waits. Any thread.
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
bool ValidateRect(Hwnd hwnd, const Rect* rect);
bool GetUpdateRect(Hwnd hwnd, Rect* rect);
// Sends WM_PAINT now when the update region is not empty (to the owner
// thread, waiting, when called from another thread).
bool UpdateWindow(Hwnd hwnd);
inline constexpr uint32_t RDW_INVALIDATE = 0x0001;
inline constexpr uint32_t RDW_ERASE = 0x0004;
inline constexpr uint32_t RDW_VALIDATE = 0x0008;
inline constexpr uint32_t RDW_ALLCHILDREN = 0x0080;
inline constexpr uint32_t RDW_UPDATENOW = 0x0100;
inline constexpr uint32_t RDW_FRAME = 0x0400;
bool RedrawWindow(Hwnd hwnd, const Rect* rect, uint32_t flags);

}  // namespace plat::ui
