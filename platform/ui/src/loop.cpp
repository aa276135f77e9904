// Message loops with pre-translate filters and idle handlers, and modal
// loops.
#include <algorithm>

#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

// Filters and idle handlers are held by raw pointer and are not owned by the loop.
struct MessageLoop::State {
    std::vector<MessageFilter*> filters;
    std::vector<IdleHandler*> idle;
};

MessageLoop::MessageLoop() : state_(std::make_unique<State>()) {}

// Only the destroying thread's loop list is searched.
MessageLoop::~MessageLoop() {
    auto& loops = CurrentQueue().loops;
    std::erase(loops, this);
}

void MessageLoop::AddFilter(MessageFilter* filter) {
    state_->filters.push_back(filter);
}

void MessageLoop::RemoveFilter(MessageFilter* filter) {
    std::erase(state_->filters, filter);
}

void MessageLoop::AddIdleHandler(IdleHandler* handler) {
    state_->idle.push_back(handler);
}

void MessageLoop::RemoveIdleHandler(IdleHandler* handler) {
    std::erase(state_->idle, handler);
}

bool MessageLoop::PreTranslate(Msg& msg) {
    // Newest first; a copy, since a filter may remove itself.
    const std::vector<MessageFilter*> filters = state_->filters;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if ((*it)->PreTranslateMessage(msg)) {
            return true;
        }
    }
    return false;
}

namespace {

// Messages after which idle handlers are not run again.
bool KeepsIdleState(MessageId m) {
    return m == WM_MOUSEMOVE || m == WM_PAINT || m == 0x0118 /* system timer */;
}

}  // namespace

int MessageLoop::Run(const std::function<bool(const Msg&)>& afterDispatch) {
    ThreadQueue& q = CurrentQueue();
    // Pushing this loop lets CurrentMessageLoop return the innermost loop that is running on this
    // thread.
    q.loops.push_back(this);
    bool doIdle = true;
    int exitCode = 0;
    for (;;) {
        Msg msg;
        // Idle handlers run again and again while the queue is empty and at least one of them
        // returns true. After a round where all return false, idle work stops until a message that
        // resets doIdle arrives.
        while (doIdle && !PeekMessage(&msg, kNoWindow, 0, 0, PM_NOREMOVE)) {
            bool more = false;
            const std::vector<IdleHandler*> handlers = state_->idle;
            for (IdleHandler* h : handlers) {
                // OnIdle is called before the OR, so every handler runs even after an earlier one
                // returned true.
                more = h->OnIdle() || more;
            }
            if (!more) {
                doIdle = false;
            }
        }
        if (!GetMessage(&msg)) {
            // The quit message's wParam becomes the loop's return value.
            exitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (!PreTranslate(msg)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        if (!KeepsIdleState(msg.message)) {
            doIdle = true;
        }
        // Stopping through afterDispatch returns 0.
        if (afterDispatch && !afterDispatch(msg)) {
            break;
        }
    }
    std::erase(q.loops, this);
    return exitCode;
}

MessageLoop* CurrentMessageLoop() {
    ThreadQueue& q = CurrentQueue();
    return q.loops.empty() ? nullptr : q.loops.back();
}

bool RunModalLoop(const ModalLoopOptions& options) {
    // The owner is disabled only if it was enabled, so an owner that was already disabled stays
    // disabled afterwards.
    const bool disableOwner = options.owner && IsWindowEnabled(options.owner);
    if (disableOwner) {
        EnableWindow(options.owner, false);
    }
    bool quit = false;
    int quitCode = 0;
    // Both exit conditions are checked before each GetMessage, so a done callback that already
    // returns true dispatches nothing.
    while (!(options.done && options.done()) && (!options.window || IsWindow(options.window))) {
        Msg msg;
        if (!GetMessage(&msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // Unlike MessageLoop::Run, no pre-translate filters are applied here.
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if (disableOwner && IsWindow(options.owner)) {
        EnableWindow(options.owner, true);
    }
    if (quit) {
        // The quit is posted again so the enclosing loop also ends, and the false return tells the
        // caller the modal loop ended by quitting.
        PostQuitMessage(quitCode);
    }
    return !quit;
}

}  // namespace plat::ui
