// Window classes, creating and destroying windows, attributes, rectangles
// and the window directory mirror.
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "directory.h"
#include "automation/ipc.h"
#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "prompts.h"
#include "wm.h"
#include "wm/create_hook_internal.h"

namespace plat::ui {

using namespace detail;

namespace {

// Counts default-placed overlapped windows. DefaultRect updates it while CreateWindowEx holds the
// window manager mutex.
int g_cascade = 0;

// A child's creation or destruction is told to its ancestors
// (WM_PARENTNOTIFY, lParam the child) up to the first window that has
// WS_EX_NOPARENTNOTIFY itself, or the top level.
void NotifyParents(Hwnd child, MessageId event) {
    // Parents are collected under the lock and sent to after it is released. The loop checks each
    // window's own WS_EX_NOPARENTNOTIFY before adding its parent, and stops at a top-level window
    // or after 64 steps.
    std::vector<Hwnd> parents;
    uintptr_t id = 0;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Window* w = FindLocked(child);
        if (w == nullptr) {
            return;
        }
        id = w->id;
        for (int depth = 0; w != nullptr && w->IsChild() && depth < 64; ++depth) {
            if ((w->exStyle & WS_EX_NOPARENTNOTIFY) != 0) {
                break;
            }
            parents.push_back(w->parent);
            w = FindLocked(w->parent);
        }
    }
    for (Hwnd parent : parents) {
        // The event and the child's id are packed into wParam, and the child's handle goes in
        // lParam.
        SendMessage(parent, WM_PARENTNOTIFY,
                    MakeWParam(static_cast<uint16_t>(event), static_cast<uint16_t>(id)),
                    static_cast<LParam>(child.value));
    }
}

Rect DefaultRect(const CreateWindowOptions& o, bool child) {
    const Size screen = GetScreenSize();
    int x = o.x;
    int y = o.y;
    int cx = o.width;
    int cy = o.height;
    const bool popup = (o.style & WS_POPUP) != 0;
    // Children and popups default to 0,0. Overlapped windows cascade in 26-pixel steps over 8
    // slots, so the third such window gets x = y = 52 and the ninth starts again at 0.
    if (x == CW_USEDEFAULT) {
        if (child || popup) {
            x = 0;
            y = 0;
        } else {
            x = 26 * (g_cascade % 8);
            y = x;
            ++g_cascade;
        }
    } else if (y == CW_USEDEFAULT) {
        y = 0;
    }
    if (cx == CW_USEDEFAULT) {
        if (child || popup) {
            cx = 0;
            cy = 0;
        } else {
            // Overlapped windows default to three quarters of the screen. On a 1920x1080 screen
            // the third window gets {52,52,1492,862}.
            cx = screen.cx * 3 / 4;
            cy = screen.cy * 3 / 4;
        }
    } else if (cy == CW_USEDEFAULT) {
        cy = 0;
    }
    // Sizes are clamped, so a negative width gives an empty rectangle.
    cx = std::clamp(cx, 0, kMaxBitmapSide);
    cy = std::clamp(cy, 0, kMaxBitmapSide);
    return Rect{x, y, x + cx, y + cy};
}

uint32_t StyleBits(const Window& w) {
    // The four state bits are rebuilt from the window's fields each time, so the stored style
    // never holds them.
    uint32_t style = w.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
    if (w.visible) {
        style |= WS_VISIBLE;
    }
    if (w.minimized) {
        style |= WS_MINIMIZE;
    }
    if (w.maximized) {
        style |= WS_MAXIMIZE;
    }
    if (!w.enabled) {
        style |= WS_DISABLED;
    }
    return style;
}

// Removes a destroyed window from every table (lock held).
void RemoveWindowLocked(Hwnd hwnd) {
    WindowManager& wm = Wm();
    auto it = wm.windows.find(hwnd.value);
    if (it == wm.windows.end()) {
        return;
    }
    Window& w = *it->second;
    QueuePtr q = QueueOfThreadLocked(w.threadId);
    // Queued messages for the window are purged, and every reference to it is cleared: active,
    // focus, capture, tracking, foreground, last active and hotkeys.
    PurgeWindowLocked(hwnd, q.get());
    if (q) {
        if (q->active == hwnd) {
            q->active = kNoWindow;
        }
        if (q->focus == hwnd) {
            q->focus = kNoWindow;
        }
    }
    if (wm.capture == hwnd) {
        wm.capture = kNoWindow;
    }
    if (wm.leaveTracked == hwnd) {
        wm.leaveTracked = kNoWindow;
    }
    if (wm.foreground == hwnd) {
        wm.foreground = kNoWindow;
    }
    if (wm.lastActive == hwnd) {
        wm.lastActive = kNoWindow;
    }
    Directory* dir = Directory::Get();
    std::erase_if(wm.hotKeys, [&](const HotKey& k) {
        if (k.hwnd != hwnd) {
            return false;
        }
        if (dir != nullptr) {
            // Each hotkey is removed from the directory as well as from the local table.
            dir->RemoveHotKey(hwnd, k.id);
        }
        return true;
    });
    if (w.IsChild()) {
        if (Window* parent = FindLocked(w.parent)) {
            std::erase(parent->children, hwnd);
        }
    }
    UnpublishLocked(w);
    // Owned windows of other threads lose their owner.
    for (auto& [value, other] : wm.windows) {
        if (other->owner == hwnd) {
            other->owner = kNoWindow;
        }
    }
    // Erased last because `w` refers to the map entry being removed.
    wm.windows.erase(it);
}

// The change itself (SetWindowLongPtr then tells the display).
intptr_t ChangeWindowLong(Hwnd hwnd, int index, intptr_t value) {
    // Changes only the fields under the lock and sends no messages. SetWindowLongPtr reports style
    // changes afterwards.
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    intptr_t previous = 0;
    switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<intptr_t>(w->procedure);
            w->procedure = reinterpret_cast<WindowProc>(value);
            break;
        case GWLP_ID:
            previous = static_cast<intptr_t>(w->id);
            w->id = static_cast<uintptr_t>(value);
            break;
        case GWL_STYLE: {
            // The previous value reported includes the state bits. The new value cannot set them,
            // and an existing WS_CHILD bit is kept even when `value` lacks it.
            previous = static_cast<intptr_t>(StyleBits(*w));
            const uint32_t v = static_cast<uint32_t>(value);
            // Visibility, minimising and enabling go through their own calls.
            w->style = (v & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED)) |
                       (w->style & WS_CHILD);
            PublishLocked(*w);
            break;
        }
        case GWL_EXSTYLE: {
            previous = static_cast<intptr_t>(w->exStyle);
            const uint32_t v = static_cast<uint32_t>(value);
            const bool layeredBefore = w->IsLayered();
            w->exStyle = v;
            // Turning WS_EX_LAYERED off resets both layered modes and invalidates the window, so
            // it is painted normally again.
            if (layeredBefore && !w->IsLayered()) {
                w->layeredByUpdate = false;
                w->layeredAttributes = false;
                InvalidateAllLocked(*w, true);
            }
            PublishLocked(*w);
            break;
        }
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            break;
        default:
            // An unknown index returns 0 with kErrorInvalidParameter and changes nothing.
            SetLastError(kErrorInvalidParameter);
            return 0;
    }
    return previous;
}

}  // namespace

// ---------------------------------------------------------------------------
// Directory mirror.

namespace detail {

void PublishLocked(Window& w) {
    // Only top-level windows are mirrored in the directory.
    if (w.IsChild()) {
        return;
    }
    Directory* dir = Directory::Get();
    if (dir == nullptr) {
        return;
    }
    QueuePtr q = QueueOfThreadLocked(w.threadId);
    // The IPC server is created lazily, only on the window's own thread, so other processes have a
    // socket name to reach it.
    if (q && !q->server && w.threadId == CurrentThreadIdFast()) {
        q->server = IpcServer::Create(w.threadId);
    }
    DirEntry e;
    e.hwnd = w.handle;
    e.threadId = w.threadId;
    e.flags = (w.visible ? kDirVisible : 0) | (w.minimized ? kDirMinimized : 0) |
              (IsTopmostLocked(w) ? kDirTopmost : 0) | (w.IsLayered() ? kDirLayered : 0) |
              (w.enabled ? 0 : kDirDisabled);
    e.owner = w.owner;
    e.rect = w.rect;
    e.zStamp = w.zStamp;
    e.socket = q && q->server ? q->server->name() : std::string();
    e.className = w.cls ? w.cls->name : std::string();
    e.title = w.title;
    // Remembers whether the directory accepted the entry. UnpublishLocked removes only entries it
    // accepted.
    w.published = dir->Publish(e);
}

void UnpublishLocked(Window& w) {
    if (!w.published) {
        return;
    }
    if (Directory* dir = Directory::Get()) {
        dir->Remove(w.handle);
    }
    w.published = false;
}

void DropThreadWindows(uint32_t threadId) {
    // Every window of the thread is removed without WM_DESTROY or WM_NCDESTROY. Prompts are
    // forgotten and notifications sent after the lock is released.
    std::vector<Hwnd> gone;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (auto& [value, w] : Wm().windows) {
            if (w->threadId == threadId) {
                gone.push_back(w->handle);
            }
        }
        for (Hwnd h : gone) {
            RemoveWindowLocked(h);
        }
    }
    for (Hwnd h : gone) {
        ForgetPrompt(h);
        NotifyWindowChanged(h, WindowChange::Destroyed);
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Classes.

uint16_t RegisterClass(const WindowClassOptions& options) {
    if (options.name.empty()) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    // Class names are matched case-insensitively through their lowercased key, while the class
    // keeps the name as given. Atoms come from an increasing counter.
    const std::string key = LowerAscii(options.name);
    if (Wm().classes.count(key) != 0) {
        SetLastError(kErrorClassAlreadyExists);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = options.name;
    cls->procedure = options.procedure;
    cls->style = options.style;
    cls->background = options.background;
    cls->atom = Wm().nextAtom++;
    Wm().classes[key] = cls;
    return cls->atom;
}

bool UnregisterClass(std::string_view name) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const std::string key = LowerAscii(name);
    auto it = Wm().classes.find(key);
    if (it == Wm().classes.end()) {
        SetLastError(kErrorClassDoesNotExist);
        return false;
    }
    // A class still used by any window cannot be unregistered.
    for (auto& [value, w] : Wm().windows) {
        if (w->cls == it->second) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
    }
    Wm().classes.erase(it);
    return true;
}

bool ClassExists(std::string_view name) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return Wm().classes.count(LowerAscii(name)) != 0;
}

// ---------------------------------------------------------------------------
// Creating and destroying.

Hwnd CreateWindowEx(const CreateWindowOptions& options) {
    const bool child = (options.style & WS_CHILD) != 0;
    // Creates the thread's queue first, since the window's messages need it.
    CurrentQueueShared();  // the window's messages need the thread's queue
    if (!ClassExists(options.className)) {
        EnsureStandardClass(options.className);  // the standard controls register on first use
    }
    Hwnd hwnd;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        auto cit = Wm().classes.find(LowerAscii(options.className));
        if (cit == Wm().classes.end()) {
            SetLastError(kErrorClassDoesNotExist);
            return kNoWindow;
        }
        Window* parent = options.parent ? FindLocked(options.parent) : nullptr;
        // A child needs an existing parent, and any parent given must exist.
        if ((child && parent == nullptr) || (options.parent && parent == nullptr)) {
            SetLastError(kErrorInvalidWindowHandle);
            return kNoWindow;
        }
        auto w = std::make_shared<Window>();
        hwnd = AllocateHandleLocked();
        w->handle = hwnd;
        w->cls = cit->second;
        w->procedure = cit->second->procedure;
        w->threadId = CurrentThreadIdFast();
        // The state bits are stripped. WS_DISABLED sets enabled, and WS_VISIBLE is honoured by
        // ShowWindow at the end.
        w->style = options.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
        w->exStyle = options.exStyle;
        w->enabled = (options.style & WS_DISABLED) == 0;
        w->title = options.title;
        w->id = options.id;
        w->rect = DefaultRect(options, child);
        w->restoreRect = w->rect;
        if (child) {
            w->parent = parent->handle;
            // A new child goes first in its parent's children list.
            parent->children.insert(parent->children.begin(), hwnd);
        } else if (parent != nullptr) {
            // A top-level window given a parent becomes owned by that parent's root.
            w->owner = RootLocked(parent)->handle;
        }
        if (!w->rect.IsEmpty()) {
            w->surface = Bitmap::Create(w->rect.Width(), w->rect.Height());
        }
        Wm().windows[hwnd.value] = w;
        // Only top-level windows get a z-stamp and are published.
        if (!child) {
            w->zStamp = NextZStampLocked(false);
            PublishLocked(*w);
        }
    }
    CreateStruct cs;
    cs.createParam = options.createParam;
    cs.parent = options.parent;
    cs.style = options.style;
    cs.exStyle = options.exStyle;
    {
        // The create struct carries the rectangle after defaults and clamping.
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            cs.x = w->rect.left;
            cs.y = w->rect.top;
            cs.cx = w->rect.Width();
            cs.cy = w->rect.Height();
        }
    }
    // These pointers and csParam stay valid only during the creation calls below.
    cs.className = options.className.c_str();
    cs.title = options.title.c_str();
    const LParam csParam = reinterpret_cast<LParam>(&cs);
    RunCreateWindowHook(hwnd);
    // WM_NCCREATE returning 0, or WM_CREATE returning -1, destroys the window and fails creation.
    if (CallProcedure(hwnd, WM_NCCREATE, 0, csParam) == 0) {
        DestroyWindow(hwnd);
        return kNoWindow;
    }
    if (CallProcedure(hwnd, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(hwnd);
        return kNoWindow;
    }
    Rect rect;
    if (!GetWindowRect(hwnd, &rect)) {
        return kNoWindow;  // destroyed while being created
    }
    Rect client;
    GetClientRect(hwnd, &client);
    // Sends the client size, with client right and bottom as width and height because the client
    // origin is 0,0.
    CallProcedure(
        hwnd, WM_SIZE, SIZE_RESTORED,
        MakeLParam(static_cast<uint16_t>(client.right), static_cast<uint16_t>(client.bottom)));
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            // Read again because the WM_SIZE handler may have moved the window.
            rect = w->rect;
        }
    }
    CallProcedure(hwnd, WM_MOVE, 0,
                  MakeLParam(static_cast<uint16_t>(rect.left), static_cast<uint16_t>(rect.top)));
    NotifyParents(hwnd, WM_CREATE);
    if ((options.style & WS_VISIBLE) != 0 && IsWindow(hwnd)) {
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    }
    // The procedure may have destroyed the window during any step, and then no window is returned.
    return IsWindow(hwnd) ? hwnd : kNoWindow;
}

bool DestroyWindow(Hwnd hwnd) {
    std::vector<Hwnd> owned;
    std::vector<Hwnd> tree;
    bool wasShown = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        // Only the owning thread may destroy a window. A second call while destruction is running
        // returns false.
        if (w->threadId != CurrentThreadIdFast()) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
        if (w->destroying) {
            return false;
        }
        w->destroying = true;
        for (auto& [value, other] : Wm().windows) {
            // Owned windows of the same thread are destroyed first. Others lose their owner in
            // RemoveWindowLocked.
            if (other->owner == hwnd && other->threadId == w->threadId && !other->destroying) {
                owned.push_back(other->handle);
            }
        }
        wasShown = w->visible;
    }
    for (Hwnd o : owned) {
        DestroyWindow(o);
    }
    if (wasShown) {
        // Hidden without WM_SHOWWINDOW, as destruction does.
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            w->visible = false;
            PublishLocked(*w);
        }
    }
    ReleaseActivation(hwnd);
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            CollectTreeLocked(*w, tree);
        }
    }
    // Parents are told before any WM_DESTROY, while the window can still be found.
    NotifyParents(hwnd, WM_DESTROY);
    for (Hwnd h : tree) {
        // WM_DESTROY goes out in the order CollectTreeLocked returns. WM_NCDESTROY and the removal
        // go in reverse order.
        CallProcedure(h, WM_DESTROY, 0, 0);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        CallProcedure(*it, WM_NCDESTROY, 0, 0);
    }
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
            RemoveWindowLocked(*it);
        }
    }
    for (Hwnd h : tree) {
        ForgetPrompt(h);
        NotifyWindowChanged(h, WindowChange::Destroyed);
    }
    return true;
}

bool IsWindow(Hwnd hwnd) {
    // A null handle is never a window. Windows of other processes count when the directory knows
    // them.
    if (!hwnd) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (FindLocked(hwnd) != nullptr) {
            return true;
        }
    }
    Directory* dir = Directory::Get();
    return dir != nullptr && dir->Find(hwnd).has_value();
}

uint32_t GetWindowThreadProcessId(Hwnd hwnd, uint32_t* pid) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            if (pid != nullptr) {
                *pid = static_cast<uint32_t>(getpid());
            }
            return w->threadId;
        }
    }
    if (Directory* dir = Directory::Get()) {
        if (auto e = dir->Find(hwnd)) {
            if (pid != nullptr) {
                *pid = e->pid;
            }
            return e->threadId;
        }
    }
    if (pid != nullptr) {
        *pid = 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Attributes.

intptr_t GetWindowLongPtr(Hwnd hwnd, int index) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<intptr_t>(w->procedure);
        case GWLP_ID:
            return static_cast<intptr_t>(w->id);
        case GWL_STYLE:
            // The style includes the state bits rebuilt from the window's fields.
            return static_cast<intptr_t>(StyleBits(*w));
        case GWL_EXSTYLE:
            return static_cast<intptr_t>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        default:
            SetLastError(kErrorInvalidParameter);
            return 0;
    }
}

intptr_t SetWindowLongPtr(Hwnd hwnd, int index, intptr_t value) {
    const intptr_t previous = ChangeWindowLong(hwnd, index, value);
    // Style changes are announced after ChangeWindowLong has released the lock.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        NotifyWindowChanged(hwnd, WindowChange::Style);
    }
    return previous;
}

WindowProc SetWindowProc(Hwnd hwnd, WindowProc procedure) {
    return reinterpret_cast<WindowProc>(
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<intptr_t>(procedure)));
}

WindowProc GetWindowProc(Hwnd hwnd) {
    return reinterpret_cast<WindowProc>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
}

bool SetWindowText(Hwnd hwnd, std::string_view text) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (FindLocked(hwnd) == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
    }
    const std::string copy(text);
    // The title is not stored here. The procedure receives WM_SETTEXT with a NUL-terminated copy
    // that lives until SendMessage returns, and a nonzero result means success.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::string GetWindowText(Hwnd hwnd) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            return w->title;
        }
    }
    if (Directory* dir = Directory::Get()) {
        if (auto e = dir->Find(hwnd)) {
            return e->title;
        }
    }
    return std::string();
}

bool SetWindowTextW(Hwnd hwnd, WStringView text) {
    return SetWindowText(hwnd, Utf16ToUtf8(text));
}

WString GetWindowTextW(Hwnd hwnd) {
    return Utf8ToUtf16(GetWindowText(hwnd));
}

std::string GetClassName(Hwnd hwnd) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            return w->cls ? w->cls->name : std::string();
        }
    }
    if (Directory* dir = Directory::Get()) {
        if (auto e = dir->Find(hwnd)) {
            return e->className;
        }
    }
    return std::string();
}

bool SetProp(Hwnd hwnd, std::string_view name, uintptr_t value) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return false;
    }
    // Props are keyed by exact name. GetProp and RemoveProp return 0 when missing, which looks the
    // same as a stored 0.
    w->props[std::string(name)] = value;
    return true;
}

uintptr_t GetProp(Hwnd hwnd, std::string_view name) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return 0;
    }
    auto it = w->props.find(std::string(name));
    return it == w->props.end() ? 0 : it->second;
}

uintptr_t RemoveProp(Hwnd hwnd, std::string_view name) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return 0;
    }
    auto it = w->props.find(std::string(name));
    if (it == w->props.end()) {
        return 0;
    }
    const uintptr_t value = it->second;
    w->props.erase(it);
    return value;
}

// ---------------------------------------------------------------------------
// Rectangles.

bool GetWindowRect(Hwnd hwnd, Rect* rect) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            *rect = ScreenRectLocked(*w);
            return true;
        }
    }
    if (Directory* dir = Directory::Get()) {
        if (auto e = dir->Find(hwnd)) {
            *rect = e->rect;
            return true;
        }
    }
    SetLastError(kErrorInvalidWindowHandle);
    return false;
}

bool GetClientRect(Hwnd hwnd, Rect* rect) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (const Window* w = FindLocked(hwnd)) {
            const Rect client = ClientRectLocked(*w);
            *rect = Rect{0, 0, client.Width(), client.Height()};
            return true;
        }
    }
    // For a window of another process, no frame is known, so the client size is the whole window
    // rectangle's size.
    Rect r;
    if (!GetWindowRect(hwnd, &r)) {
        return false;
    }
    *rect = Rect{0, 0, r.Width(), r.Height()};
    return true;
}

namespace {

// Screen position of a window's client 0, 0 (a window of another process has
// no frame known here: its window rectangle counts).
bool ClientOrigin(Hwnd hwnd, Point* origin) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (const Window* w = FindLocked(hwnd)) {
            *origin = ClientOriginLocked(*w);
            return true;
        }
    }
    Rect r;
    if (!GetWindowRect(hwnd, &r)) {
        return false;
    }
    *origin = Point{r.left, r.top};
    return true;
}

}  // namespace

bool ClientToScreen(Hwnd hwnd, Point* point) {
    Point origin;
    if (!ClientOrigin(hwnd, &origin)) {
        return false;
    }
    // With a client origin of (100,50), the client point (10,20) becomes the screen point
    // (110,70).
    point->x += origin.x;
    point->y += origin.y;
    return true;
}

bool ScreenToClient(Hwnd hwnd, Point* point) {
    Point origin;
    if (!ClientOrigin(hwnd, &origin)) {
        return false;
    }
    // The inverse of ClientToScreen: with a client origin of (100,50), the screen point (110,70)
    // becomes (10,20).
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

}  // namespace plat::ui
