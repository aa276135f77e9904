// Core of the window manager: the process-wide state, thread queues, waits
// that serve sent messages, and running work on a window's thread.
#include "wm.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "automation/ipc.h"
#include "directory.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace plat::ui {

namespace {
// Keeps the process-wide window manager behind one mutex, along with a message queue per thread
// that is woken through an eventfd. A thread's queue is made on first use by CurrentQueueShared. A
// thread_local holder tears it down when the thread exits and answers every pending sent message
// with 0. Cross-thread work travels as SentMessage records on the target queue's sent list, and
// the target runs them in ServeSentMessages. Senders block in WaitServing, which keeps serving
// their own incoming sends, the IPC server and the virtual clock while polling. Functions whose
// names end in Locked expect Wm().mutex to be held.
thread_local uint32_t t_lastError = 0;
}

uint32_t GetLastError() {
    return t_lastError;
}
void SetLastError(uint32_t error) {
    t_lastError = error;
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // An empty overlap becomes a default Rect instead of an inverted one. For example, {0,0,10,10}
    // and {20,0,30,10} give left 20 and right 10, which is empty.
    if (r.IsEmpty()) {
        return Rect{};
    }
    return r;
}

Rect Union(const Rect& a, const Rect& b) {
    // An empty side is ignored, so it does not stretch the result toward its corner.
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

Rect OffsetRect(const Rect& r, int dx, int dy) {
    return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

uint32_t GetCurrentThreadId() {
    return detail::CurrentThreadIdFast();
}

}  // namespace plat::ui

namespace plat::ui::detail {

WindowManager& Wm() {
    // The manager is never destroyed, so QueueHolder destructors that run at thread or process
    // exit can still lock it.
    static WindowManager* wm = new WindowManager;
    return *wm;
}

uint32_t CurrentThreadIdFast() {
    return plat::GetCurrentThreadId();
}

ThreadQueue::~ThreadQueue() {
    // wakeFd is negative when eventfd failed.
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

void ThreadQueue::Wake() {
    const uint64_t one = 1;
    ssize_t written = write(wakeFd, &one, sizeof one);
    (void)written;  // a full counter already wakes the thread
}

namespace {

// Ends a thread's part of the window system when the thread goes.
struct QueueHolder {
    QueuePtr queue;
    ~QueueHolder() {
        if (!queue) {
            return;
        }
        // The thread's windows go first, outside the lock taken below.
        DropThreadWindows(queue->threadId);
        std::vector<SentPtr> pending;
        std::shared_ptr<IpcServer> server;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            // Once alive is false, QueueOfThreadLocked and PostToQueueLocked reject this queue.
            queue->alive = false;
            pending.assign(queue->sent.begin(), queue->sent.end());
            queue->sent.clear();
            queue->posted.clear();
            queue->timers.clear();
            for (auto& sp : pending) {
                // Each message is marked done under the lock, so a sender rechecking in
                // WaitServing sees it once it is woken below. Wakes and reply callbacks run after
                // the lock is released.
                sp->done = true;
            }
            Wm().queues.erase(queue->threadId);
            // The server is moved out so that its release happens after the lock is dropped.
            server = std::move(queue->server);
        }
        for (auto& sp : pending) {
            if (sp->sender) {
                sp->sender->Wake();
            }
            if (sp->onReply) {
                sp->onReply(0);
            }
        }
        server.reset();
    }
};

thread_local QueueHolder t_queue;

}  // namespace

ThreadQueue& CurrentQueue() {
    return *CurrentQueueShared();
}

QueuePtr CurrentQueueShared() {
    // The queue is built on a thread's first call. The queue is registered by thread id, which
    // replaces any earlier entry with that id.
    if (!t_queue.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = CurrentThreadIdFast();
        q->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Wm().queues[q->threadId] = q;
        t_queue.queue = q;
    }
    return t_queue.queue;
}

QueuePtr QueueOfThreadLocked(uint32_t threadId) {
    auto it = Wm().queues.find(threadId);
    // A queue whose thread has ended counts as absent.
    if (it == Wm().queues.end() || !it->second->alive) {
        return nullptr;
    }
    return it->second;
}

Window* FindLocked(Hwnd hwnd) {
    auto it = Wm().windows.find(hwnd.value);
    return it == Wm().windows.end() ? nullptr : it->second.get();
}

// The shared pointer lets the caller keep using the window after the lock is released.
WindowPtr FindShared(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    auto it = Wm().windows.find(hwnd.value);
    return it == Wm().windows.end() ? nullptr : it->second;
}

Hwnd AllocateHandleLocked() {
    WindowManager& wm = Wm();
    // Handles come in blocks of 256, and nextHandle 0 means no block has been taken yet. With a
    // Directory, the block comes from its shared allocator. Otherwise the base comes from the pid:
    // pid 0x1234 gives 0x10000 + 0x1234000 = 0x1244000, and each later block adds 256.
    if (wm.nextHandle == 0 || wm.nextHandle >= wm.handleBlockEnd) {
        constexpr uint32_t kBlock = 256;
        if (Directory* dir = Directory::Get()) {
            wm.nextHandle = dir->AllocateHandles(kBlock);
        } else {
            // Alone: handles from the process id, unique enough in-process.
            static uint32_t local = 0x10000 + (static_cast<uint32_t>(getpid()) & 0xFFFF) * 0x1000;
            wm.nextHandle = local;
            local += kBlock;
        }
        wm.handleBlockEnd = wm.nextHandle + kBlock;
    }
    return Hwnd{wm.nextHandle++};
}

int64_t NextZStampLocked(bool bottom) {
    if (Directory* dir = Directory::Get()) {
        return dir->NextZStamp(bottom);
    }
    // Without a Directory, a local counter is used. Stamps for the bottom are negated so they sort
    // below every positive stamp; for example, the third call with bottom set gives -3.
    const int64_t value = ++Wm().localZ;
    return bottom ? -value : value;
}

// Only ASCII A–Z are changed, and every other byte, including UTF-8, is kept.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

void CollectTreeLocked(Window& w, std::vector<Hwnd>& out) {
    // The tree is listed pre-order with the root first. A child that does not resolve is skipped
    // along with its subtree.
    out.push_back(w.handle);
    for (Hwnd child : w.children) {
        if (Window* c = FindLocked(child)) {
            CollectTreeLocked(*c, out);
        }
    }
}

// A window counts as topmost when it or any window up its owner chain has WS_EX_TOPMOST. The walk
// is capped at 64 steps.
bool IsTopmostLocked(const Window& w) {
    const Window* cur = &w;
    for (int depth = 0; cur != nullptr && depth < 64; ++depth) {
        if ((cur->exStyle & WS_EX_TOPMOST) != 0) {
            return true;
        }
        cur = cur->owner ? FindLocked(cur->owner) : nullptr;
    }
    return false;
}

// Every window from this one up to its top-level ancestor must be visible and not minimized. A
// broken parent link, or more than 64 levels, gives false.
bool IsShownLocked(const Window& w) {
    const Window* cur = &w;
    for (int depth = 0; cur != nullptr && depth < 64; ++depth) {
        if (!cur->visible || cur->minimized) {
            return false;
        }
        if (!cur->IsChild()) {
            return true;
        }
        cur = FindLocked(cur->parent);
    }
    return false;
}

// rect is relative to the parent's client area, so each step adds the parent's position plus its
// client offset. For example, a child at left 5 in a parent at left 100 with client left 4 lands
// at 109.
Rect ScreenRectLocked(const Window& w) {
    Rect r = w.rect;
    const Window* cur = &w;
    for (int depth = 0; cur->IsChild() && depth < 64; ++depth) {
        const Window* parent = FindLocked(cur->parent);
        if (parent == nullptr) {
            break;
        }
        const Rect client = ClientRectLocked(*parent);
        r = OffsetRect(r, parent->rect.left + client.left, parent->rect.top + client.top);
        cur = parent;
    }
    return r;
}

Window* RootLocked(Window* w) {
    for (int depth = 0; w != nullptr && w->IsChild() && depth < 64; ++depth) {
        w = FindLocked(w->parent);
    }
    return w;
}

bool IsDescendantLocked(Hwnd hwnd, Hwnd ancestor) {
    Window* w = FindLocked(hwnd);
    for (int depth = 0; w != nullptr && w->IsChild() && depth < 64; ++depth) {
        if (w->parent == ancestor) {
            return true;
        }
        w = FindLocked(w->parent);
    }
    return false;
}

// Destroying windows are left out. The order puts the topmost band first, then higher z-stamps,
// then higher handles when stamps tie. Each comparison walks owner chains.
std::vector<Window*> TopLevelOrderLocked() {
    std::vector<Window*> order;
    for (auto& [value, w] : Wm().windows) {
        if (!w->IsChild() && !w->destroying) {
            order.push_back(w.get());
        }
    }
    std::sort(order.begin(), order.end(), [](const Window* a, const Window* b) {
        const bool ta = IsTopmostLocked(*a);
        const bool tb = IsTopmostLocked(*b);
        if (ta != tb) {
            return ta;
        }
        if (a->zStamp != b->zStamp) {
            return a->zStamp > b->zStamp;
        }
        return a->handle.value > b->handle.value;
    });
    return order;
}

void BringToTopLocked(Window& w) {
    // A child is ordered only by its place in the parent's children list, and moving it to the
    // front puts it on top.
    if (w.IsChild()) {
        Window* parent = FindLocked(w.parent);
        if (parent != nullptr) {
            auto& c = parent->children;
            auto it = std::find(c.begin(), c.end(), w.handle);
            if (it != c.end()) {
                c.erase(it);
            }
            c.insert(c.begin(), w.handle);
        }
        return;
    }
    // The window, then its owned windows (in their present order) above it.
    std::vector<Window*> owned;
    for (auto& [value, other] : Wm().windows) {
        if (other.get() == &w || other->IsChild()) {
            continue;
        }
        for (Window* o = other->owner ? FindLocked(other->owner) : nullptr; o != nullptr;
             o = o->owner ? FindLocked(o->owner) : nullptr) {
            if (o == &w) {
                owned.push_back(other.get());
                break;
            }
            if (owned.size() > Wm().windows.size()) {
                break;
            }
        }
    }
    // Owned windows are restamped after w, from lowest old stamp to highest, so they all land
    // above w and keep their relative order. For example, owned A(5) and B(9) with w stamped 20
    // give A 21 and B 22.
    std::sort(owned.begin(), owned.end(),
              [](const Window* a, const Window* b) { return a->zStamp < b->zStamp; });
    w.zStamp = NextZStampLocked(false);
    PublishLocked(w);
    for (Window* o : owned) {
        o->zStamp = NextZStampLocked(false);
        PublishLocked(*o);
    }
}

Msg MakeMsg(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    Msg m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // The time and cursor position are taken when the message is made, not when it is delivered.
    m.time = GetTickCount();
    m.pt = Wm().cursor;
    return m;
}

bool PostToQueueLocked(ThreadQueue& queue, const QueuedMsg& msg) {
    if (!queue.alive) {
        return false;
    }
    queue.posted.push_back(msg);
    queue.Wake();
    return true;
}

bool PostInputMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                      std::shared_ptr<const KeyStates> keys) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        // When the window is not found here, the lock is dropped and the call falls back to
        // PostMessage without the key snapshot.
        if (Window* w = FindLocked(hwnd)) {
            QueuePtr q = QueueOfThreadLocked(w->threadId);
            if (!q) {
                return false;
            }
            QueuedMsg msg = MakeMsg(hwnd, message, wParam, lParam);
            msg.keys = std::move(keys);
            return PostToQueueLocked(*q, msg);
        }
    }
    return PostMessage(hwnd, message, wParam, lParam);
}

const KeyStates& ThreadKeyStatesLocked() {
    const ThreadQueue* q = t_queue.queue.get();
    // The calling thread's queued key snapshot is used when one is set, and otherwise the
    // manager-wide key state.
    return q != nullptr && q->keyState ? *q->keyState : Wm().keyState;
}

void PurgeWindowLocked(Hwnd hwnd, ThreadQueue* queue) {
    if (queue == nullptr) {
        return;
    }
    // Posted messages and timers for the window are dropped, while sent messages stay queued.
    std::erase_if(queue->posted, [hwnd](const Msg& m) { return m.hwnd == hwnd; });
    std::erase_if(queue->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void CompleteSent(const SentPtr& sp, LResult result) {
    QueuePtr sender;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        // Only the first completion counts, so the Handling destructor's 0 after a real answer
        // does nothing.
        if (!sp->done) {
            sp->done = true;
            sp->result = result;
            first = true;
            sender = sp->sender;
        }
    }
    if (!first) {
        return;
    }
    if (sender) {
        sender->Wake();
    }
    if (sp->onReply) {
        sp->onReply(result);
    }
}

bool ServeSentMessages() {
    ThreadQueue& q = CurrentQueue();
    bool any = false;
    for (;;) {
        SentPtr sp;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            if (q.sent.empty()) {
                break;
            }
            // One message is popped at a time under the lock and handled without it, so a handler
            // can send messages and re-enter this loop. q.handling is saved and restored around
            // each message, which makes the nesting behave like a stack.
            sp = q.sent.front();
            q.sent.pop_front();
        }
        any = true;
        // A thread killed inside the handler still answers (0), so its
        // sender does not wait for ever.
        struct Handling {
            ThreadQueue& queue;
            SentPtr sent;
            SentPtr previous;
            ~Handling() {
                queue.handling = previous;
                CompleteSent(sent, 0);  // nothing after a real answer
            }
        } handling{q, sp, q.handling};
        q.handling = sp;
        LResult result = 0;
        // A message carrying work comes from RunOnWindowThread or PostWork, and any other message
        // goes to the window procedure.
        if (sp->work) {
            result = sp->work();
        } else {
            result = CallProcedure(sp->hwnd, sp->message, sp->wParam, sp->lParam);
        }
        CompleteSent(sp, result);
    }
    return any;
}

bool WaitServing(const std::function<bool()>& ready, std::optional<uint64_t> deadline,
                 int extraFd) {
    QueuePtr q = CurrentQueueShared();
    std::vector<pollfd> fds;
    for (;;) {
        ServeSentMessages();
        if (ready()) {
            return true;
        }
        const uint64_t now = GetTickCount64();
        if (deadline && now >= *deadline) {
            return false;
        }
        std::shared_ptr<IpcServer> server;
        {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            server = q->server;
        }
        fds.clear();
        // wakeFd is always fds[0] and the optional extraFd comes next. The server's descriptors
        // start at serverFrom.
        fds.push_back(pollfd{q->wakeFd, POLLIN, 0});
        if (extraFd >= 0) {
            fds.push_back(pollfd{extraFd, POLLIN, 0});
        }
        const size_t serverFrom = fds.size();
        if (server) {
            server->AddPollFds(fds);
        }
        // With no deadline, poll waits with no timeout.
        int timeout = -1;
        const ClockMode mode = GetClockMode();
        if (deadline) {
            const uint64_t left = *deadline - now;
            if (mode == ClockMode::Real) {
                // The remaining milliseconds are capped at INT_MAX for poll.
                timeout = static_cast<int>(std::min<uint64_t>(left, INT_MAX));
            } else {
                timeout = 2;  // virtual deadlines are watched in short real slices
            }
        }
        const int n = poll(fds.data(), fds.size(), timeout);
        // An interrupted poll just goes round the loop again.
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0 && (fds[0].revents & POLLIN) != 0) {
            uint64_t value = 0;
            // The eventfd counter is drained so that the next poll blocks until a new Wake.
            ssize_t got = read(q->wakeFd, &value, sizeof value);
            (void)got;
        }
        bool serverReady = false;
        for (size_t i = serverFrom; i < fds.size(); ++i) {
            serverReady = serverReady || fds[i].revents != 0;
        }
        if (server && serverReady) {
            server->Serve();
        }
        // For example, with a deadline of 1000 and a current time of 850, one timed-out round
        // advances the clock by 100 and the next by 50.
        if (n == 0 && deadline && mode == ClockMode::Auto) {
            // Nobody ended the wait: move virtual time on, as Sleep would.
            const uint64_t current = GetTickCount64();
            if (current < *deadline) {
                AdvanceClock(std::min<uint64_t>(*deadline - current, 100));
            }
        }
    }
}

void ServeSocketNow() {
    ThreadQueue& q = CurrentQueue();
    std::shared_ptr<IpcServer> server;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        server = q.server;
    }
    if (!server) {
        return;
    }
    std::vector<pollfd> fds;
    server->AddPollFds(fds);
    // A zero timeout checks for pending IPC work without blocking.
    if (poll(fds.data(), fds.size(), 0) > 0) {
        server->Serve();
    }
}

LResult CallProcedure(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return 0;
        }
        proc = w->procedure;
    }
    if (proc == nullptr) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return proc(hwnd, message, wParam, lParam);
}

LResult RunOnWindowThread(Hwnd hwnd, std::function<LResult()> work) {
    auto sp = std::make_shared<SentMessage>();
    // Taken before the lock: a thread's first call creates its queue, which
    // needs the same lock.
    QueuePtr self = CurrentQueueShared();
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return 0;
        }
        // A call on the window's own thread is not queued. When the owning thread's queue is gone,
        // the call returns 0 without setting an error.
        if (w->threadId != CurrentThreadIdFast()) {
            QueuePtr target = QueueOfThreadLocked(w->threadId);
            if (!target) {
                return 0;
            }
            sp->hwnd = hwnd;
            sp->work = std::move(work);
            sp->sender = self;
            target->sent.push_back(sp);
            target->Wake();
        }
    }
    // sp->work is set only on the cross-thread path, so an empty one means the work runs here.
    if (!sp->work) {
        return work();
    }
    // While waiting, sends aimed at this thread are still served, so a target that sends back to
    // this thread can make progress.
    WaitServing(
        [&] {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            return sp->done;
        },
        std::nullopt);
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return sp->result;
}

bool PostWork(Hwnd hwnd, std::function<void()> work) {
    // notifyOnly work has no sender to wake. This function returns as soon as the work is queued,
    // and the result of the work is discarded as 0.
    auto sp = std::make_shared<SentMessage>();
    sp->hwnd = hwnd;
    sp->notifyOnly = true;
    sp->work = [work = std::move(work)]() -> LResult {
        work();
        return 0;
    };
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return false;
    }
    QueuePtr target = QueueOfThreadLocked(w->threadId);
    if (!target) {
        return false;
    }
    target->sent.push_back(sp);
    target->Wake();
    return true;
}

void InvalidateAllLocked(Window& w, bool erase) {
    const Rect client = ClientRectLocked(w);
    // The update region becomes the whole client area in client coordinates. An erase request is
    // sticky until it is consumed, and the owning thread is woken so that it can repaint.
    w.update = Rect{0, 0, client.Width(), client.Height()};
    w.frameDirty = true;
    w.erasePending = w.erasePending || erase;
    if (QueuePtr q = QueueOfThreadLocked(w.threadId)) {
        q->Wake();
    }
}

}  // namespace plat::ui::detail
