// Per-thread message queues: posting, sending, reading and dispatching
// messages, quit, timers, pre-translate filters and message loops.
//
// Every thread that uses the window system has one queue. Reading a message
// (GetMessage, PeekMessage, WaitMessage) also serves, in this order:
//   1. messages sent to the thread's windows from other threads or
//      processes (the sender waits; its answer goes back at once),
//   2. posted messages, in the order posted (input injected by automation is
//      posted too), then the quit request,
//   3. WM_PAINT for a window with a non-empty update region,
//   4. WM_TIMER for a timer that is due.
// A thread that waits in SendMessage serves messages sent to it meanwhile,
// so two threads sending to each other do not deadlock.
//
// Waits and timers run on the platform clock (platform/clock.h): in the
// virtual modes a 3-second timer or a 60-second time-out passes as soon as
// the test advances the clock (Manual) or at once (Auto).
//
// GetMessage, PeekMessage and WaitMessage are kill points of threads started
// by the layer (platform/kill_point.h). A send waits for its answer without
// one: the answer may point into the sender's memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/message_ids.h"
#include "platform/ui/types.h"

namespace plat::ui {

// One queued message, as GetMessage returns it.
struct Msg {
    Hwnd hwnd;  // kNoWindow for a thread message
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;  // platform tick count when it was queued
    Point pt;           // cursor position when it was queued
};

// ---------------------------------------------------------------------------
// Posting and sending.

// Queues a message for the window's thread and returns at once. False for an
// invalid handle, or (another process) for a message that carries a pointer
// (kErrorMessageSyncOnly), or when the owner cannot be reached.
bool PostMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);
// Queues a message with no window for a thread of this process.
bool PostThreadMessage(uint32_t threadId, MessageId message, WParam wParam, LParam lParam);
// Asks the calling thread's loop to end: GetMessage returns false with
// WM_QUIT (wParam = exitCode) once the posted messages before it are read.
void PostQuitMessage(int exitCode);

// Calls the window's procedure and returns its answer: directly on the
// owner thread; from another thread (or process) it waits until the owner
// reads messages and has handled it. 0 for an invalid handle.
LResult SendMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

inline constexpr uint32_t SMTO_NORMAL = 0x0000;
inline constexpr uint32_t SMTO_BLOCK = 0x0001;
inline constexpr uint32_t SMTO_ABORTIFHUNG = 0x0002;
struct SendTimeoutOptions {
    uint32_t flags = SMTO_NORMAL;
    uint32_t timeoutMs = 5000;  // platform clock; kInfinite waits for ever
};
// As SendMessage, but gives up after the time-out: returns false and sets
// kErrorTimeout when the owner's loop did not answer in time (the window is
// "not responding"), or false with another error for an invalid handle.
// The answer goes to *result when it came.
bool SendMessageTimeout(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                        const SendTimeoutOptions& options, LResult* result = nullptr);
// Sends without waiting for the answer (posted for other threads, but ahead
// of posted messages).
bool SendNotifyMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

// True while the calling thread handles a message sent from another thread.
bool InSendMessage();
// Answers the current cross-thread send early, so the sender goes on.
bool ReplyMessage(LResult result);

// ---------------------------------------------------------------------------
// Reading and dispatching.

// Waits for the next message for the thread (hwnd kNoWindow: any window or
// thread message; else that window and its children) within the filter
// range (0, 0: all). Returns false for WM_QUIT, true otherwise.
bool GetMessage(Msg* msg, Hwnd hwnd = kNoWindow, MessageId filterMin = 0, MessageId filterMax = 0);

inline constexpr uint32_t PM_NOREMOVE = 0x0000;
inline constexpr uint32_t PM_REMOVE = 0x0001;
inline constexpr uint32_t PM_NOYIELD = 0x0002;
// As GetMessage without waiting: false when no message is there.
bool PeekMessage(Msg* msg, Hwnd hwnd = kNoWindow, MessageId filterMin = 0, MessageId filterMax = 0,
                 uint32_t removeFlags = PM_REMOVE);
// Waits until a message arrives (sent messages are served meanwhile).
bool WaitMessage();
// Waits for a message at most `timeoutMs` on the platform clock; true when
// one is there.
bool WaitMessageTimeout(uint32_t timeoutMs);

// Posts WM_CHAR (WM_SYSCHAR) for a WM_KEYDOWN (WM_SYSKEYDOWN) that gives a
// character: letters by the Shift state, digits, space, Return (13),
// Escape (27), Backspace (8), Tab (9). True when a character was posted.
bool TranslateMessage(const Msg& msg);
// Calls the procedure of msg.hwnd (or the timer callback of a WM_TIMER that
// has one). Thread messages reach no window and answer 0.
LResult DispatchMessage(const Msg& msg);

// The queue state of the calling thread.
struct QueueStatus {
    size_t posted = 0;  // posted messages waiting
    size_t sent = 0;    // sent messages waiting
    bool quit = false;  // a quit request is waiting
};
QueueStatus GetQueueStatus();

// ---------------------------------------------------------------------------
// Timers (platform clock).

// Called for a WM_TIMER of a timer that has one, instead of the procedure.
using TimerProc = void (*)(Hwnd hwnd, MessageId message, uintptr_t id, uint32_t tickCount);

// Starts or restarts timer `id` of a window (any thread; it fires on the
// window's thread). With kNoWindow a new thread timer of the calling thread
// is made and its id returned. Returns 0 on failure. A timer that is due
// gives one WM_TIMER however late it is read; it then runs `elapseMs` from
// that moment.
uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t elapseMs, TimerProc proc = nullptr);
bool KillTimer(Hwnd hwnd, uintptr_t id);

// ---------------------------------------------------------------------------
// Loops and filters.

// Offered each message a loop takes, before translation and dispatch.
class MessageFilter {
public:
    virtual ~MessageFilter() = default;
    // True when the filter consumed the message (not translated, not
    // dispatched).
    virtual bool PreTranslateMessage(Msg& msg) = 0;
};

// Run while a loop's queue is empty, until one answers false.
class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    virtual bool OnIdle() = 0;
};

// A message loop of one thread, with its filters and idle handlers. Loops
// nest; the innermost running loop of a thread is its current loop, and
// filters are registered with a loop, so each loop thread has its own.
class MessageLoop {
public:
    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Filters and handlers are not owned; remove them before they go.
    void AddFilter(MessageFilter* filter);
    void RemoveFilter(MessageFilter* filter);
    void AddIdleHandler(IdleHandler* handler);
    void RemoveIdleHandler(IdleHandler* handler);

    // Offers the message to the filters, newest first.
    bool PreTranslate(Msg& msg);

    // Reads, filters, translates and dispatches until WM_QUIT; returns its
    // exit code. `afterDispatch`, when set, sees each message after it was
    // handled and may end the loop by answering false (the player's loop
    // ends on a posted WM_DESTROY this way).
    int Run(const std::function<bool(const Msg&)>& afterDispatch = {});

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The calling thread's innermost running loop, nullptr when none runs.
MessageLoop* CurrentMessageLoop();

// A modal loop for `window`: disables `owner` (when given) while it runs,
// reads, translates and dispatches the thread's messages (without the outer
// loop's pre-translate filters, as the system's own modal loops) until
// `done` answers true or the window is gone. `done` is asked after each
// message, so whatever ends the loop posts a message (WM_NULL will do). A
// WM_QUIT read meanwhile ends the modal loop and is posted again for the
// outer loop. Returns false when it ended by WM_QUIT.
struct ModalLoopOptions {
    Hwnd window;
    Hwnd owner;
    std::function<bool()> done;
};
bool RunModalLoop(const ModalLoopOptions& options);

}  // namespace plat::ui
