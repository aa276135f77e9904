// The calling thread's creation hook.
#include "platform/ui/create_hook.h"

#include "create_hook_internal.h"

namespace plat::ui {

namespace {

struct ThreadHook {
    CreateWindowHook hook = nullptr;
    void* context = nullptr;
};

ThreadHook& Current() {
    thread_local ThreadHook hook;
    return hook;
}

}  // namespace

void SetCreateWindowHook(CreateWindowHook hook, void* context, CreateWindowHook* previousHook,
                         void** previousContext) {
    ThreadHook& h = Current();
    if (previousHook != nullptr) {
        *previousHook = h.hook;
    }
    if (previousContext != nullptr) {
        *previousContext = h.context;
    }
    h = ThreadHook{hook, context};
}

namespace detail {

void RunCreateWindowHook(Hwnd hwnd) {
    // Taken once: a window created by the hook's own code sees none.
    const ThreadHook h = Current();
    if (h.hook != nullptr) {
        Current() = ThreadHook{};
        h.hook(hwnd, h.context);
    }
}

}  // namespace detail
}  // namespace plat::ui
