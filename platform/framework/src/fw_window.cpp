// CWnd: binding, creation, dispatch through the message maps, reflection.
#include "platform/framework/fw_window.h"

#include "platform/ui/create_hook.h"
#include "window_binding.h"

namespace plat::fw {

IMPLEMENT_DYNCREATE(CWnd, CObject)

namespace {

// The map entry of a message, searching from the most derived class up.
const MessageMapEntry* SearchEntry(const MessageMap* map, UINT message, UINT code, UINT id,
                                   bool byCode) {
    // Maps are searched from the most derived class up through its bases. Each entry list ends
    // with an entry whose message is 0.
    for (; map != nullptr; map = map->base != nullptr ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->message != 0; ++e) {
            if (e->message != message) {
                continue;
            }
            if (!byCode) {
                return e;
            }
            // An entry with id and lastId both 0 matches any id. Otherwise the id must lie in the
            // inclusive range, so an entry for 100 to 110 catches a control with id 105.
            if (e->code == code &&
                (e->id == 0 && e->lastId == 0 ? true : id >= e->id && id <= e->lastId)) {
                return e;
            }
        }
    }
    return nullptr;
}

// The thread's last plain lookup: maps never change, so it never goes stale,
// and a window's run of the same message skips the search.
struct LastLookup {
    const MessageMap* map = nullptr;
    UINT message = 0;
    const MessageMapEntry* entry = nullptr;
};
thread_local LastLookup t_lastLookup __attribute__((tls_model("initial-exec")));

const MessageMapEntry* FindEntry(const MessageMap* map, UINT message, UINT code, UINT id,
                                 bool byCode) {
    if (byCode) {
        return SearchEntry(map, message, code, id, true);
    }
    LastLookup& last = t_lastLookup;
    // Only plain lookups are cached, keyed by map and message. A miss is cached too, as null.
    if (last.map == map && last.message == message) {
        return last.entry;
    }
    const MessageMapEntry* entry = SearchEntry(map, message, 0, 0, false);
    last = LastLookup{map, message, entry};
    return entry;
}

// Relies on the control-colour messages being numbered contiguously, from the message box one to
// the static one.
bool IsCtlColor(UINT message) {
    return message >= ui::WM_CTLCOLORMSGBOX && message <= ui::WM_CTLCOLORSTATIC;
}

// The control a parent-bound notification comes from, or none.
HWND ChildOf(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ui::WM_COMMAND && lParam != 0) {
        // For WM_COMMAND, a zero lParam means a menu or accelerator, with no control to ask.
        return ui::HwndFromParam(static_cast<uintptr_t>(lParam));
    }
    if (message == ui::WM_NOTIFY && lParam != 0) {
        return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    }
    // A zero wParam in WM_DRAWITEM means a menu item, not a control.
    if (message == ui::WM_DRAWITEM && lParam != 0 && wParam != 0) {
        return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    }
    if (IsCtlColor(message)) {
        return ui::HwndFromParam(static_cast<uintptr_t>(lParam));
    }
    return HWND{};
}

// Installed only around CreateWindowEx below. It binds the new handle to the object given as
// context, then hooks its procedure.
void CreationHook(HWND hwnd, void* context) {
    auto* wnd = static_cast<CWnd*>(context);
    if (WindowBinding::Bind(wnd, hwnd)) {
        WindowBinding::Hook(wnd);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Temporary wrappers and objects without a window have nothing to tear down.
    if (!m_hWnd || temporary_) {
        return;
    }
    const HWND hwnd = m_hWnd;
    const bool bound = WindowBinding::Find(hwnd) == this;
    // If the handle is bound to another object, that binding and the window are left alone.
    if (!bound) {
        return;
    }
    // No message reaches this object from here on.
    WindowBinding::Unbind(this);
    WindowBinding::Unhook(this);
    m_hWnd = HWND{};
    // The window is destroyed only from its own thread; from any other thread the handle is just
    // dropped.
    if (ui::GetWindowThreadProcessId(hwnd) == ui::GetCurrentThreadId()) {
        ui::DestroyWindow(hwnd);
    }
}

const MessageMap* CWnd::GetThisMessageMap() {
    // CWnd's map is empty and has no base, which ends every search.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    // Returns only bound objects; unlike FromHandle, this never makes a temporary.
    return hwnd ? WindowBinding::Find(hwnd) : nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !ui::IsWindow(hwnd)) {
        return nullptr;
    }
    if (CWnd* bound = WindowBinding::Find(hwnd)) {
        return bound;
    }
    // The temporary wrapper lives until DeleteTempMap, so its pointer must not be kept beyond
    // that.
    return WindowBinding::Temporary(hwnd);
}

void CWnd::DeleteTempMap() {
    WindowBinding::FreeTemporaries();
}

size_t CWnd::TemporaryCount() {
    return WindowBinding::TemporaryCount();
}

BOOL CWnd::Attach(HWND hwnd) {
    return WindowBinding::Bind(this, hwnd) ? TRUE : FALSE;
}

HWND CWnd::Detach() {
    const HWND hwnd = m_hWnd;
    if (hwnd && !temporary_ && WindowBinding::Find(hwnd) == this) {
        // The window goes back to the procedure it had before this object.
        WindowBinding::Unhook(this);
        WindowBinding::Unbind(this);
    }
    // A temporary wrapper, or a handle bound to another object, is not touched; only this object's
    // handle is cleared.
    m_hWnd = HWND{};
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd)) {
        return FALSE;
    }
    // PreSubclassWindow runs with m_hWnd already set but before the procedure is replaced, so
    // messages are not yet routed here.
    PreSubclassWindow();
    WindowBinding::Hook(this);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent == nullptr) {
        return FALSE;
    }
    return SubclassWindow(ui::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    return Detach();
}

// ---------------------------------------------------------------------------

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* context) {
    return CreateEx(0, className, windowName, style | ui::WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
    // A null parent creates the window without a parent handle.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.Width(),
                    rect.Height(), parent != nullptr ? parent->m_hWnd : HWND{}, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT id, void* param) {
    if (m_hWnd) {
        return FALSE;  // one window per object
    }
    CREATESTRUCT cs;
    cs.createParam = param;
    cs.parent = parent;
    cs.style = style;
    cs.exStyle = exStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    // A null class name uses a framework-registered class with double clicks enabled.
    const std::string classUtf8 = plat::Utf16ToUtf8(
        className != nullptr ? std::u16string_view(className)
                             : std::u16string_view(AfxRegisterWndClass(ui::CS_DBLCLKS)));
    const std::string title = plat::Utf16ToUtf8(windowName != nullptr ? windowName : u"");
    // classUtf8 and title must outlive CreateWindowEx, because cs and options keep only their
    // c_str pointers.
    cs.className = classUtf8.c_str();
    cs.title = title.c_str();
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    // options is filled from cs after PreCreateWindow, so an override's changes to cs take effect.
    ui::CreateWindowOptions options;
    options.className = cs.className;
    options.title = cs.title;
    options.style = cs.style;
    options.exStyle = cs.exStyle;
    options.x = cs.x;
    options.y = cs.y;
    options.width = cs.cx;
    options.height = cs.cy;
    options.parent = cs.parent;
    options.id = id;
    options.createParam = cs.createParam;

    ui::CreateWindowHook previousHook = nullptr;
    void* previousContext = nullptr;
    // The previous hook is saved and restored, so a window created during another window's
    // creation leaves the outer hook in place.
    ui::SetCreateWindowHook(&CreationHook, this, &previousHook, &previousContext);
    const HWND hwnd = ui::CreateWindowEx(options);
    ui::SetCreateWindowHook(previousHook, previousContext);
    if (!hwnd) {
        // A failed creation destroyed the window; the object is unbound.
        WindowBinding::Unbind(this);
        m_hWnd = HWND{};
        m_pfnSuper = nullptr;
        return FALSE;
    }
    // Success requires the hook to have bound this object to the new window; a handle created
    // without that binding reports FALSE.
    return m_hWnd == hwnd ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) {
        return FALSE;
    }
    return ui::DestroyWindow(m_hWnd) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        // Anything unhandled goes to the procedure the window had before it was hooked.
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    if (result == nullptr) {
        result = &local;
    }
    if (message == ui::WM_COMMAND) {
        // A handled command reports 1 as its result.
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == ui::WM_NOTIFY) {
        *result = 0;
        return OnNotify(wParam, lParam, result);
    }
    // Only WM_DRAWITEM and the WM_CTLCOLOR* messages take the child-first path below.
    if (message != ui::WM_DRAWITEM && !IsCtlColor(message)) {
        // Most messages: straight to the maps.
        if (const MessageMapEntry* e = FindEntry(GetMessageMap(), message, 0, 0, false)) {
            return e->thunk(this, wParam, lParam, result) ? TRUE : FALSE;
        }
        return FALSE;
    }
    if (const HWND child = ChildOf(message, wParam, lParam)) {
        // WM_DRAWITEM and WM_CTLCOLOR* go to the control first.
        CWnd* control = FromHandlePermanent(child);
        // The control != this check stops a window that sends a message to itself from reflecting
        // it back into itself.
        if (control != nullptr && control != this &&
            control->OnChildNotify(message, wParam, lParam, result)) {
            return TRUE;
        }
    }
    if (const MessageMapEntry* e = FindEntry(GetMessageMap(), message, 0, 0, false)) {
        return e->thunk(this, wParam, lParam, result) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the id and the high word the notification code.
    const UINT id = ui::LoWord(wParam);
    const UINT code = ui::HiWord(wParam);
    if (lParam != 0) {
        CWnd* control = FromHandlePermanent(ui::HwndFromParam(static_cast<uintptr_t>(lParam)));
        LRESULT ignored = 0;
        if (control != nullptr && control != this &&
            control->OnChildNotify(ui::WM_COMMAND, wParam, lParam, &ignored)) {
            return TRUE;
        }
    }
    LRESULT result = 0;
    if (const MessageMapEntry* e = FindEntry(GetMessageMap(), ui::WM_COMMAND, code, id, true)) {
        return e->thunk(this, wParam, lParam, &result) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) {
        return FALSE;
    }
    if (CWnd* control = FromHandlePermanent(header->hwndFrom);
        control != nullptr && control != this &&
        control->OnChildNotify(ui::WM_NOTIFY, header->idFrom, lParam, result)) {
        return TRUE;
    }
    const auto id = static_cast<UINT>(header->idFrom);
    if (const MessageMapEntry* e =
            FindEntry(GetMessageMap(), ui::WM_NOTIFY, header->code, id, true)) {
        // The handler receives the id from the header as its wParam.
        return e->thunk(this, header->idFrom, lParam, result) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const MessageMap* map = GetMessageMap();
    LRESULT local = 0;
    if (result == nullptr) {
        result = &local;
    }
    if (message == ui::WM_COMMAND) {
        const MessageMapEntry* e =
            FindEntry(map, WM_REFLECT_BASE + ui::WM_COMMAND, ui::HiWord(wParam), 0, true);
        return e != nullptr && e->thunk(this, wParam, lParam, result);
    }
    if (message == ui::WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const MessageMapEntry* e =
            FindEntry(map, WM_REFLECT_BASE + ui::WM_NOTIFY, header->code, 0, true);
        return e != nullptr && e->thunk(this, wParam, lParam, result);
    }
    if (IsCtlColor(message)) {
        const MessageMapEntry* e = FindEntry(map, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, false);
        return e != nullptr &&
               e->thunk(this, wParam, static_cast<LPARAM>(message - ui::WM_CTLCOLORMSGBOX), result);
    }
    // Any other message, such as WM_DRAWITEM, is looked up as WM_REFLECT_BASE plus its number.
    if (const MessageMapEntry* e = FindEntry(map, WM_REFLECT_BASE + message, 0, 0, false)) {
        return e->thunk(this, wParam, lParam, result);
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ui::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const MSG* msg = GetCurrentMessage();
    // Without a current message for this window there is nothing to pass on, so 0 is returned.
    if (msg == nullptr || msg->hwnd != m_hWnd) {
        return 0;
    }
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

}  // namespace plat::fw
