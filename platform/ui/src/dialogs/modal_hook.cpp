// The process's modal-start hook.
#include "platform/ui/modal_hook.h"

#include <mutex>
#include <utility>

namespace plat::ui {

namespace {

std::mutex& HookMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
ModalHook& Hook() {
    static auto* hook = new ModalHook;
    return *hook;
}

}  // namespace

// Returns the hook that was installed before.
ModalHook SetModalHook(ModalHook hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    return std::exchange(Hook(), std::move(hook));
}

// The hook is copied under the lock and called after the lock is released, so a hook may itself
// call SetModalHook without deadlock.
void NotifyModalStart(Hwnd window, ModalKind kind) {
    ModalHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (hook) {
        hook(ModalStart{window, kind});
    }
}

}  // namespace plat::ui
