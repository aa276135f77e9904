// The calling thread's get-message hooks.
#include "platform/ui/message_hook.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "get_message_hook.h"

namespace plat::ui {

namespace {

using HookEntry = std::pair<GetMessageHook, void*>;

// Keeps two ordered lists per thread, one of get-message hooks and one of idle hooks, each entry a
// function paired with its context. Adding ignores a null function or an exact pair already
// present, and removing erases that pair. RunGetMessageHooks offers a taken message to the hooks
// newest first. The first hook to return true swallows the message by turning it into WM_NULL with
// zero parameters. Both runners iterate a copy, so hooks may add or remove hooks while running;
// idle hooks run oldest first.
std::vector<HookEntry>& ThreadHooks() {
    thread_local std::vector<HookEntry> hooks;
    return hooks;
}

using IdleEntry = std::pair<IdleHook, void*>;

std::vector<IdleEntry>& ThreadIdleHooks() {
    thread_local std::vector<IdleEntry> hooks;
    return hooks;
}

}  // namespace

void AddIdleHook(IdleHook hook, void* context) {
    auto& hooks = ThreadIdleHooks();
    const IdleEntry entry{hook, context};
    if (hook != nullptr && std::find(hooks.begin(), hooks.end(), entry) == hooks.end()) {
        hooks.push_back(entry);
    }
}

void RemoveIdleHook(IdleHook hook, void* context) {
    std::erase(ThreadIdleHooks(), IdleEntry{hook, context});
}

void AddGetMessageHook(GetMessageHook hook, void* context) {
    auto& hooks = ThreadHooks();
    const HookEntry entry{hook, context};
    if (hook != nullptr && std::find(hooks.begin(), hooks.end(), entry) == hooks.end()) {
        hooks.push_back(entry);
    }
}

void RemoveGetMessageHook(GetMessageHook hook, void* context) {
    std::erase(ThreadHooks(), HookEntry{hook, context});
}

namespace detail {

void RunGetMessageHooks(Msg& msg) {
    auto& hooks = ThreadHooks();
    // WM_QUIT is never offered to hooks, so no hook can swallow a loop's exit.
    if (hooks.empty() || msg.message == WM_QUIT) {
        return;
    }
    // Newest first; a copy, since a hook may add or remove hooks.
    const std::vector<HookEntry> snapshot = hooks;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (it->first(msg, it->second)) {
            msg.message = WM_NULL;
            msg.wParam = 0;
            msg.lParam = 0;
            return;
        }
    }
}

void RunIdleHooks() {
    const std::vector<IdleEntry> snapshot = ThreadIdleHooks();
    for (const IdleEntry& e : snapshot) {
        e.first(e.second);
    }
}

}  // namespace detail
}  // namespace plat::ui
