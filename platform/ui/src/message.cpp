// Posting, sending, reading, translating and dispatching messages; quit;
// timers; queue status.
#include "platform/ui/message.h"

#include <algorithm>
#include <cstring>

#include "automation/ipc.h"
#include "automation/remote.h"
#include "directory.h"
#include "input_internal.h"
#include "messages/get_message_hook.h"
#include "platform/clock.h"
#include "platform/kill_point.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

// SetTimer raises shorter intervals, including 0, to 10 ms.
constexpr uint32_t kMinimumTimerMs = 10;

// A filter of 0, 0 accepts every message id.
bool InRange(MessageId m, MessageId min, MessageId max) {
    if (min == 0 && max == 0) {
        return true;
    }
    return m >= min && m <= max;
}

// A null filter matches every window; otherwise the target must be the filter window itself or one
// of its descendants.
bool WindowMatchesLocked(Hwnd target, Hwnd filter) {
    if (!filter) {
        return true;
    }
    return target == filter || IsDescendantLocked(target, filter);
}

// A thread sees the key state as of the input message it takes; once none
// of its input waits any more, it sees the state now again.
void TakeKeyStateLocked(ThreadQueue& q, const QueuedMsg* taken) {
    // Adopts the snapshot carried by the taken message. Otherwise the snapshot is cleared, but
    // only once no remaining posted message carries one.
    if (taken != nullptr && taken->keys) {
        q.keyState = taken->keys;
    } else if (q.keyState && std::none_of(q.posted.begin(), q.posted.end(),
                                          [](const QueuedMsg& m) { return m.keys != nullptr; })) {
        q.keyState.reset();
    }
}

// Takes the next message of the thread by the priorities of message.h.
bool PickLocked(ThreadQueue& q, Msg* out, Hwnd filter, MessageId min, MessageId max, bool remove) {
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (InRange(it->message, min, max) &&
            (!it->hwnd || WindowMatchesLocked(it->hwnd, filter)) && (!filter || it->hwnd)) {
            *out = *it;
            if (remove) {
                TakeKeyStateLocked(q, &*it);
                q.posted.erase(it);
            }
            return true;
        }
    }
    // The quit is offered whatever the window and id filters are. Removing it clears the flag, so
    // it is delivered once per PostQuitMessage.
    if (q.quit && q.posted.empty()) {
        *out = MakeMsg(kNoWindow, WM_QUIT, static_cast<WParam>(q.quitCode), 0);
        if (remove) {
            q.quit = false;
            TakeKeyStateLocked(q, nullptr);
        }
        return true;
    }
    // WM_PAINT is never queued. It is made for any shown window of this thread that has a
    // non-empty update region and is neither being destroyed nor layeredByUpdate. Picking does not
    // clear the region, so the window is offered again on each pick while its region stays
    // non-empty.
    if (InRange(WM_PAINT, min, max)) {
        for (auto& [value, w] : Wm().windows) {
            if (w->threadId != q.threadId || !w->update || w->update->IsEmpty() || w->destroying) {
                continue;
            }
            if (w->layeredByUpdate || !IsShownLocked(*w) ||
                !WindowMatchesLocked(w->handle, filter)) {
                continue;
            }
            *out = MakeMsg(w->handle, WM_PAINT, 0, 0);
            if (remove) {
                TakeKeyStateLocked(q, nullptr);
            }
            return true;
        }
    }
    // Removing a timer message reschedules it from now, not from its old due time. With elapse 100
    // and due 1000, a pick at 1250 sets the next due to 1350, so late ticks do not pile up.
    // Peeking without removal leaves due unchanged.
    if (InRange(WM_TIMER, min, max)) {
        const uint64_t now = GetTickCount64();
        for (Timer& t : q.timers) {
            if (t.due <= now && (!t.hwnd || WindowMatchesLocked(t.hwnd, filter)) &&
                (!filter || t.hwnd)) {
                *out = MakeMsg(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LParam>(t.proc));
                if (remove) {
                    t.due = now + t.elapse;
                    TakeKeyStateLocked(q, nullptr);
                }
                return true;
            }
        }
    }
    return false;
}

// The earliest due time among this thread's timers, or nullopt when there are none; the wait loops
// use it as their deadline.
std::optional<uint64_t> NextTimerDueLocked(const ThreadQueue& q) {
    std::optional<uint64_t> next;
    for (const Timer& t : q.timers) {
        if (!next || t.due < *next) {
            next = t.due;
        }
    }
    return next;
}

// Messages whose lParam points into this process's memory. Posting or sending them to another
// process fails with kErrorMessageSyncOnly; WM_COPYDATA is sent by copying its data instead.
bool CarriesPointer(MessageId message) {
    switch (message) {
        case WM_CREATE:
        case WM_NCCREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_NOTIFY:
        case WM_WINDOWPOSCHANGED:
        case WM_COPYDATA:
            return true;
        default:
            return false;
    }
}

std::optional<DirEntry> RemoteWindow(Hwnd hwnd) {
    auto e = RemoteEntry(hwnd);
    if (!e || e->socket.empty()) {
        return std::nullopt;
    }
    return e;
}

// A window message for a window of another process.
Request RemoteMessage(RequestKind kind, Hwnd hwnd, MessageId message, WParam wParam,
                      LParam lParam) {
    Request r;
    r.kind = kind;
    r.hwnd = hwnd;
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    return r;
}

SentPtr MakeSent(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    auto sp = std::make_shared<SentMessage>();
    sp->hwnd = hwnd;
    sp->message = message;
    sp->wParam = wParam;
    sp->lParam = lParam;
    return sp;
}

// A send to a window of another thread of this process.
bool SendCrossThread(Window& target, Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                     std::optional<uint64_t> deadline, LResult* result,
                     std::unique_lock<std::mutex>& lock) {
    QueuePtr q = QueueOfThreadLocked(target.threadId);
    if (!q) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    SentPtr sp = MakeSent(hwnd, message, wParam, lParam);
    lock.unlock();
    sp->sender = CurrentQueueShared();
    lock.lock();
    q->sent.push_back(sp);
    q->Wake();
    lock.unlock();
    const bool done = WaitServing(
        [&] {
            std::lock_guard<std::mutex> guard(Wm().mutex);
            return sp->done;
        },
        deadline);
    lock.lock();
    // done is checked again under the lock, since the target may have finished between the end of
    // the wait and the relock. Otherwise the send is marked abandoned and fails with
    // kErrorTimeout.
    if (!done && !sp->done) {
        sp->abandoned = true;
        lock.unlock();
        SetLastError(kErrorTimeout);
        return false;
    }
    if (result != nullptr) {
        *result = sp->result;
    }
    lock.unlock();
    return true;
}

bool SendRemote(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam, uint32_t timeoutMs,
                LResult* result) {
    auto e = RemoteWindow(hwnd);
    if (!e) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    Request r = RemoteMessage(RequestKind::Send, hwnd, message, wParam, lParam);
    // WM_COPYDATA is serialized as the 8-byte data value followed by the bytes: 5 bytes of data
    // make a 13-byte payload. lParam is zeroed because the pointer means nothing in the other
    // process.
    if (message == WM_COPYDATA) {
        const auto* cd = reinterpret_cast<const CopyData*>(lParam);
        if (cd == nullptr || (cd->size > 0 && cd->bytes == nullptr) ||
            cd->size > kMaxCopyDataBytes) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        r.lParam = 0;
        r.wParam = wParam;
        r.payload.resize(sizeof(uint64_t) + cd->size);
        const uint64_t data = cd->data;
        std::memcpy(r.payload.data(), &data, sizeof data);
        if (cd->size > 0) {
            std::memcpy(r.payload.data() + sizeof data, cd->bytes, cd->size);
        }
    } else if (CarriesPointer(message)) {
        SetLastError(kErrorMessageSyncOnly);
        return false;
    }
    auto reply = CallRemote(e->socket, std::move(r), timeoutMs, true);
    if (!reply) {
        return false;
    }
    // A non-zero status from the other process becomes this thread's last error.
    if (reply->status != 0) {
        SetLastError(reply->status);
        return false;
    }
    if (result != nullptr) {
        *result = reply->result;
    }
    return true;
}

}  // namespace

// A non-removing pick with no filter, so pending paint and due timers count as input too.
bool detail::HasInputLocked(ThreadQueue& queue) {
    Msg probe;
    return PickLocked(queue, &probe, kNoWindow, 0, 0, false);
}

// ---------------------------------------------------------------------------

bool PostMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    // A null hwnd posts a thread message to the calling thread. A window of this process goes to
    // its thread's queue; any other window is looked up in the directory and posted over its
    // socket with a 1000 ms limit.
    if (!hwnd) {
        return PostThreadMessage(CurrentThreadIdFast(), message, wParam, lParam);
    }
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            QueuePtr q = QueueOfThreadLocked(w->threadId);
            return q && PostToQueueLocked(*q, MakeMsg(hwnd, message, wParam, lParam));
        }
    }
    auto e = RemoteWindow(hwnd);
    if (!e) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    if (CarriesPointer(message)) {
        SetLastError(kErrorMessageSyncOnly);
        return false;
    }
    return CallRemote(e->socket, RemoteMessage(RequestKind::Post, hwnd, message, wParam, lParam),
                      1000, false)
        .has_value();
}

bool PostThreadMessage(uint32_t threadId, MessageId message, WParam wParam, LParam lParam) {
    if (threadId == CurrentThreadIdFast()) {
        CurrentQueue();  // a thread may post to itself before it read anything
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    QueuePtr q = QueueOfThreadLocked(threadId);
    if (!q) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    return PostToQueueLocked(*q, MakeMsg(kNoWindow, message, wParam, lParam));
}

// Sets a flag rather than queueing a message: a later call overwrites the code, and PickLocked
// delivers WM_QUIT only after the posted queue drains.
void PostQuitMessage(int exitCode) {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> lock(Wm().mutex);
    q.quit = true;
    q.quitCode = exitCode;
    q.Wake();
}

// Three paths: a remote window over its socket, this thread's window by a direct procedure call,
// and another thread's window by waiting without limit. A failed send returns 0, which looks the
// same as a handler that returned 0.
LResult SendMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    std::unique_lock<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        lock.unlock();
        LResult result = 0;
        SendRemote(hwnd, message, wParam, lParam, kInfinite, &result);
        return result;
    }
    if (w->threadId == CurrentThreadIdFast()) {
        lock.unlock();
        return CallProcedure(hwnd, message, wParam, lParam);
    }
    LResult result = 0;
    SendCrossThread(*w, hwnd, message, wParam, lParam, std::nullopt, &result, lock);
    return result;
}

bool SendMessageTimeout(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                        const SendTimeoutOptions& options, LResult* result) {
    std::unique_lock<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        lock.unlock();
        return SendRemote(hwnd, message, wParam, lParam, options.timeoutMs, result);
    }
    // Same-thread windows are called directly, so the timeout does not apply to them.
    if (w->threadId == CurrentThreadIdFast()) {
        lock.unlock();
        const LResult r = CallProcedure(hwnd, message, wParam, lParam);
        if (result != nullptr) {
            *result = r;
        }
        return true;
    }
    std::optional<uint64_t> deadline;
    if (options.timeoutMs != kInfinite) {
        deadline = GetTickCount64() + options.timeoutMs;
    }
    return SendCrossThread(*w, hwnd, message, wParam, lParam, deadline, result, lock);
}

// Does not wait for a result. Windows outside this process fall back to PostMessage, so
// pointer-carrying messages fail there.
bool SendNotifyMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    std::unique_lock<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        lock.unlock();
        return PostMessage(hwnd, message, wParam, lParam);
    }
    if (w->threadId == CurrentThreadIdFast()) {
        lock.unlock();
        CallProcedure(hwnd, message, wParam, lParam);
        return true;
    }
    QueuePtr q = QueueOfThreadLocked(w->threadId);
    if (!q) {
        return false;
    }
    SentPtr sp = MakeSent(hwnd, message, wParam, lParam);
    sp->notifyOnly = true;
    q->sent.push_back(sp);
    q->Wake();
    return true;
}

// True while this thread is handling a message sent from another thread.
bool InSendMessage() {
    return CurrentQueue().handling != nullptr;
}

// Completes the current send early so the sender can continue; later results from the handler are
// not seen by it. Returns false when no send is being handled.
bool ReplyMessage(LResult result) {
    SentPtr sp = CurrentQueue().handling;
    if (!sp) {
        return false;
    }
    CompleteSent(sp, result);
    return true;
}

// ---------------------------------------------------------------------------

bool PeekMessage(Msg* msg, Hwnd hwnd, MessageId filterMin, MessageId filterMax,
                 uint32_t removeFlags) {
    plat::KillPoint();
    ThreadQueue& q = CurrentQueue();
    // Requests from other processes first: what they queue (an injected
    // click's activation beside its button message) runs in order with the
    // sent messages before any posted or input message is taken.
    ServeSocketNow();
    ServeSentMessages();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (!PickLocked(q, msg, hwnd, filterMin, filterMax, remove)) {
            return false;
        }
    }
    // Get-message hooks run only when a message is removed, never on a plain peek.
    if (remove) {
        RunGetMessageHooks(*msg);
    }
    return true;
}

// Returns false for WM_QUIT, with msg still filled in. Otherwise it serves pending work, picks,
// and if nothing is found runs idle hooks and then waits until the next timer is due. The wait
// also ends when something becomes pickable, the timer schedule changes, or a kill point requests
// a wake.
bool GetMessage(Msg* msg, Hwnd hwnd, MessageId filterMin, MessageId filterMax) {
    ThreadQueue& q = CurrentQueue();
    plat::KillPointWake wake([&q] { q.Wake(); });
    for (;;) {
        plat::KillPoint();
        ServeSocketNow();  // first, as in PeekMessage
        ServeSentMessages();
        std::optional<uint64_t> nextTimer;
        bool picked = false;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            picked = PickLocked(q, msg, hwnd, filterMin, filterMax, true);
            if (!picked) {
                nextTimer = NextTimerDueLocked(q);
            }
        }
        if (picked) {
            RunGetMessageHooks(*msg);
            return msg->message != WM_QUIT;
        }
        RunIdleHooks();
        // A timer set meanwhile, from any thread, changes when to wake up:
        // the wait ends and the next round takes the new deadline.
        WaitServing(
            [&] {
                Msg probe;
                std::lock_guard<std::mutex> lock(Wm().mutex);
                return PickLocked(q, &probe, hwnd, filterMin, filterMax, false) ||
                       NextTimerDueLocked(q) != nextTimer || wake.Pending();
            },
            nextTimer);
    }
}

bool WaitMessage() {
    return WaitMessageTimeout(kInfinite);
}

// Returns true when input is ready and false on timeout. A change to the timers only restarts the
// wait with a new deadline. Example: a 500 ms timeout started at 1000 with a timer due at 1200
// waits until 1200; the due timer then counts as input and the call returns true.
bool WaitMessageTimeout(uint32_t timeoutMs) {
    ThreadQueue& q = CurrentQueue();
    plat::KillPointWake wake([&q] { q.Wake(); });
    const uint64_t start = GetTickCount64();
    for (;;) {
        plat::KillPoint();
        std::optional<uint64_t> nextTimer;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            nextTimer = NextTimerDueLocked(q);
        }
        std::optional<uint64_t> deadline = nextTimer;
        if (timeoutMs != kInfinite) {
            const uint64_t end = start + timeoutMs;
            deadline = deadline ? std::min(*deadline, end) : end;
        }
        bool timersChanged = false;
        const bool ready = WaitServing(
            [&] {
                std::lock_guard<std::mutex> lock(Wm().mutex);
                if (HasInputLocked(q)) {
                    return true;
                }
                timersChanged = NextTimerDueLocked(q) != nextTimer || wake.Pending();
                return timersChanged;
            },
            deadline);
        if (ready && !timersChanged) {
            return true;
        }
        if (timeoutMs != kInfinite && GetTickCount64() >= start + timeoutMs) {
            return false;
        }
    }
}

bool TranslateMessage(const Msg& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) {
        return false;
    }
    const auto key = static_cast<VirtualKey>(msg.wParam);
    // The display's keyboard layout first (it saw the key pressed).
    const uint32_t scanCode = (static_cast<uintptr_t>(msg.lParam) >> 16) & 0xFF;
    const std::optional<uint32_t> typed = CurrentDisplay()->CharacterOfKey(key, scanCode);
    const uint32_t ch = typed ? *typed : CharacterOfKey(key);
    if (ch == 0) {
        return false;
    }
    const MessageId charMessage = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(msg.hwnd);
    if (w == nullptr) {
        return false;
    }
    QueuePtr q = QueueOfThreadLocked(w->threadId);
    if (!q) {
        return false;
    }
    // The character comes next, ahead of messages posted after the key; one
    // beyond 16 bits comes as two UTF-16 units, as on the original.
    if (ch > 0xFFFF) {
        // Example: ch 0x1F600 gives v 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low unit
        // of 0xDC00 + 0x200 = 0xDE00. The low unit is pushed to the front first, so the high unit
        // is read first.
        const uint32_t v = ch - 0x10000;
        q->posted.push_front(MakeMsg(msg.hwnd, charMessage, 0xDC00 + (v & 0x3FF), msg.lParam));
        q->posted.push_front(MakeMsg(msg.hwnd, charMessage, 0xD800 + (v >> 10), msg.lParam));
    } else {
        q->posted.push_front(MakeMsg(msg.hwnd, charMessage, ch, msg.lParam));
    }
    q->Wake();
    return true;
}

LResult DispatchMessage(const Msg& msg) {
    // A timer message with a callback runs the callback, and never the window procedure, but only
    // if a live timer still matches its window, id and callback, so a message for a killed timer
    // calls nothing.
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        TimerProc proc = nullptr;
        {
            ThreadQueue& q = CurrentQueue();
            std::lock_guard<std::mutex> lock(Wm().mutex);
            for (const Timer& t : q.timers) {
                if (t.hwnd == msg.hwnd && t.id == msg.wParam &&
                    reinterpret_cast<LParam>(t.proc) == msg.lParam) {
                    proc = t.proc;
                }
            }
        }
        if (proc != nullptr) {
            proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
        }
        return 0;
    }
    // Thread messages, unknown windows and windows of other threads are not dispatched, and return
    // 0.
    if (!msg.hwnd) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(msg.hwnd);
        if (w == nullptr || w->threadId != CurrentThreadIdFast()) {
            return 0;
        }
    }
    return CallProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

QueueStatus GetQueueStatus() {
    ThreadQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return QueueStatus{q.posted.size(), q.sent.size(), q.quit};
}

// ---------------------------------------------------------------------------

uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t elapseMs, TimerProc proc) {
    QueuePtr own = CurrentQueueShared();
    std::lock_guard<std::mutex> lock(Wm().mutex);
    QueuePtr q = own;
    if (hwnd) {
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return 0;
        }
        q = QueueOfThreadLocked(w->threadId);
        if (!q) {
            return 0;
        }
    } else {
        id = q->nextThreadTimerId++;
    }
    const uint32_t elapse = std::max(elapseMs, kMinimumTimerMs);
    const uint64_t due = GetTickCount64() + elapse;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != q->timers.end()) {
        it->elapse = elapse;
        it->due = due;
        it->proc = proc;
    } else {
        q->timers.push_back(Timer{hwnd, id, elapse, due, proc});
    }
    q->Wake();
    return hwnd ? (id == 0 ? 1 : id) : id;
}

// Removes the timer matching hwnd and id. Returns false when the window is unknown or no such
// timer exists.
bool KillTimer(Hwnd hwnd, uintptr_t id) {
    QueuePtr own = CurrentQueueShared();
    std::lock_guard<std::mutex> lock(Wm().mutex);
    QueuePtr q = own;
    if (hwnd) {
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return false;
        }
        q = QueueOfThreadLocked(w->threadId);
        if (!q) {
            return false;
        }
    }
    const size_t removed =
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return removed > 0;
}

}  // namespace plat::ui
