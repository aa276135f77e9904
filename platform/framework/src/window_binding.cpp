// Binding objects to windows, the framework's window procedure, temporary
// wrappers and the pre-translate walk.
#include "window_binding.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/message_hook.h"

namespace plat::fw {

namespace {

struct HandleMap {
    std::shared_mutex mutex;
    std::unordered_map<uint32_t, CWnd*> objects;
    // Counts every change of the map; a thread's last answer stays good while
    // the count is unchanged, so a window's own messages skip the lock.
    std::atomic<uint64_t> generation{1};
};

struct LastFound {
    uint32_t handle = 0;
    CWnd* object = nullptr;
    uint64_t generation = 0;
};

// Made when the library loads and kept through exit; read on every message.
HandleMap* const g_map = new HandleMap;

HandleMap& Map() {
    return *g_map;
}

struct ThreadState {
    std::vector<std::unique_ptr<CWnd>> temporaries;
    std::vector<std::unique_ptr<CDC>> temporaryDcs;
    std::vector<std::unique_ptr<CGdiObject>> temporaryObjects;
    bool hooked = false;
};

// The messages a thread's framework procedures are handling, innermost
// first, each in its procedure's frame. Plain values: every message reads
// them, so they stay trivial thread-locals.
struct HandledMessage {
    MSG msg;
    const HandledMessage* outer = nullptr;
};
// Initial-exec: read on every message, without a call into the loader.
#define VXT_FW_FAST_TLS __attribute__((tls_model("initial-exec")))
thread_local const HandledMessage* t_handling VXT_FW_FAST_TLS = nullptr;

ThreadState& State() {
    thread_local ThreadState state;
    return state;
}

// Offers a message to the objects from its window up to the top level.
bool WalkPreTranslate(MSG& msg, void*) {
    for (HWND h = msg.hwnd; h;) {
        if (CWnd* w = WindowBinding::Find(h); w != nullptr && w->PreTranslateMessage(&msg)) {
            return true;
        }
        if ((ui::GetWindowLongPtr(h, ui::GWL_STYLE) & ui::WS_CHILD) == 0) {
            break;
        }
        h = ui::GetAncestor(h, ui::GA_PARENT);
    }
    return false;
}

void OnIdle(void*) {
    if (t_handling == nullptr) {
        WindowBinding::FreeTemporaries();
    }
}

}  // namespace

bool WindowBinding::Bind(CWnd* wnd, HWND hwnd) {
    if (wnd == nullptr || !hwnd || wnd->m_hWnd || !ui::IsWindow(hwnd)) {
        return false;
    }
    {
        std::unique_lock<std::shared_mutex> lock(Map().mutex);
        if (!Map().objects.emplace(hwnd.value, wnd).second) {
            return false;
        }
        Map().generation.fetch_add(1, std::memory_order_release);
    }
    wnd->m_hWnd = hwnd;
    EnsureThreadHooks();
    return true;
}

void WindowBinding::Unbind(CWnd* wnd) {
    if (wnd == nullptr || !wnd->m_hWnd) {
        return;
    }
    std::unique_lock<std::shared_mutex> lock(Map().mutex);
    auto it = Map().objects.find(wnd->m_hWnd.value);
    if (it != Map().objects.end() && it->second == wnd) {
        Map().objects.erase(it);
        Map().generation.fetch_add(1, std::memory_order_release);
    }
}

CWnd* WindowBinding::Find(HWND hwnd) {
    thread_local LastFound last VXT_FW_FAST_TLS;
    HandleMap& map = Map();
    const uint64_t generation = map.generation.load(std::memory_order_acquire);
    if (last.handle == hwnd.value && last.generation == generation) {
        return last.object;
    }
    std::shared_lock<std::shared_mutex> lock(map.mutex);
    auto it = map.objects.find(hwnd.value);
    CWnd* found = it != map.objects.end() ? it->second : nullptr;
    last = LastFound{hwnd.value, found, map.generation.load(std::memory_order_relaxed)};
    return found;
}

void WindowBinding::Hook(CWnd* wnd) {
    const WNDPROC previous = ui::SetWindowProc(wnd->m_hWnd, &WindowBinding::Procedure);
    if (previous != &WindowBinding::Procedure) {
        wnd->m_pfnSuper = previous;
    }
}

void WindowBinding::Unhook(CWnd* wnd) {
    if (wnd->m_hWnd && ui::GetWindowProc(wnd->m_hWnd) == &WindowBinding::Procedure) {
        ui::SetWindowProc(wnd->m_hWnd, wnd->m_pfnSuper);
    }
    wnd->m_pfnSuper = nullptr;
}

LRESULT WindowBinding::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = Find(hwnd);
    if (wnd == nullptr) {
        // Unbound meanwhile: the window is served as a plain one.
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    HandledMessage current;
    current.msg.hwnd = hwnd;
    current.msg.message = message;
    current.msg.wParam = wParam;
    current.msg.lParam = lParam;
    current.outer = t_handling;
    t_handling = &current;
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // Exceptions never leave a window procedure.
        result = 0;
    }
    t_handling = current.outer;
    if (message == ui::WM_NCDESTROY && Find(hwnd) == wnd) {
        Unbind(wnd);
        wnd->m_pfnSuper = nullptr;
        wnd->m_hWnd = HWND{};
        wnd->PostNcDestroy();
    }
    return result;
}

CWnd* WindowBinding::Temporary(HWND hwnd) {
    ThreadState& state = State();
    for (const auto& t : state.temporaries) {
        if (t->m_hWnd == hwnd) {
            return t.get();
        }
    }
    auto wnd = std::make_unique<CWnd>();
    wnd->m_hWnd = hwnd;
    wnd->temporary_ = true;
    state.temporaries.push_back(std::move(wnd));
    EnsureThreadHooks();
    return state.temporaries.back().get();
}

void WindowBinding::FreeTemporaries() {
    ThreadState& state = State();
    // Moved out first: a destructor must not see a half-cleared list.
    auto windows = std::move(state.temporaries);
    auto dcs = std::move(state.temporaryDcs);
    auto objects = std::move(state.temporaryObjects);
    for (auto& w : windows) {
        w->m_hWnd = HWND{};  // a wrapper never destroys the window
    }
    for (auto& dc : dcs) {
        dc->Detach();  // nor the DC or object it wraps
    }
    for (auto& o : objects) {
        o->Detach();
    }
}

void WindowBinding::EnsureThreadHooks() {
    ThreadState& state = State();
    if (!state.hooked) {
        state.hooked = true;
        ui::AddGetMessageHook(&WalkPreTranslate, nullptr);
        ui::AddIdleHook(&OnIdle, nullptr);
    }
}

size_t WindowBinding::TemporaryCount() {
    return State().temporaries.size();
}

const MSG* CWnd::GetCurrentMessage() {
    return t_handling != nullptr ? &t_handling->msg : nullptr;
}

CDC* WindowBinding::KeepTemporary(std::unique_ptr<CDC> dc) {
    ThreadState& state = State();
    state.temporaryDcs.push_back(std::move(dc));
    EnsureThreadHooks();
    return state.temporaryDcs.back().get();
}

CGdiObject* WindowBinding::KeepTemporary(std::unique_ptr<CGdiObject> object) {
    ThreadState& state = State();
    state.temporaryObjects.push_back(std::move(object));
    EnsureThreadHooks();
    return state.temporaryObjects.back().get();
}

}  // namespace plat::fw
