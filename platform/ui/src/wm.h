// Internal state of the window manager: windows, classes, thread queues and
// the one lock that guards them. Window procedures are never called while
// the lock is held.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace plat::ui::detail {

struct WindowClass {
    std::string name;
    WindowProc procedure = nullptr;
    uint32_t style = 0;
    std::optional<ColorRef> background;
    uint16_t atom = 0;
};

// One standard scroll bar of a window (scroll_bar.h).
struct ScrollBarState {
    int min = 0;
    int max = 0;
    uint32_t page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;  // a thumb drag runs
};

struct Window {
    Hwnd handle;
    std::shared_ptr<WindowClass> cls;
    WindowProc procedure = nullptr;
    uint32_t threadId = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Hwnd parent;                 // child windows only
    Hwnd owner;                  // top-level windows only
    std::vector<Hwnd> children;  // top of the sibling order first
    Rect rect;                   // screen coordinates (top-level) or parent client coordinates
    Rect restoreRect;
    std::string title;
    uintptr_t id = 0;
    intptr_t userData = 0;
    std::map<std::string, uintptr_t> props;

    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool enabled = true;
    bool destroying = false;
    bool hiddenByOwner = false;
    uint64_t showSequence = 0;
    int64_t zStamp = 0;

    // Painting.
    std::optional<Rect> update;
    bool erasePending = false;
    BitmapPtr surface;

    // Layered drawing.
    bool layeredByUpdate = false;  // has an image from UpdateLayeredWindow
    bool layeredAttributes = false;
    BlendFunction blend;
    uint8_t constantAlpha = 255;
    std::optional<ColorRef> colorKey;

    // Window region (window coordinates), owned by the window; null: the
    // whole rectangle. Composition, pixel reads and hit tests honour it.
    std::shared_ptr<const Region> shape;

    // Non-client area: the frame is drawn again at the next paint.
    bool frameDirty = true;
    ScrollBarState hscroll;
    ScrollBarState vscroll;

    std::vector<std::string> automationTexts;
    bool snapshotPending = false;
    bool published = false;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsLayered() const { return (exStyle & WS_EX_LAYERED) != 0; }
};
using WindowPtr = std::shared_ptr<Window>;

// A message sent to a thread's window, waiting to be handled on that thread.
struct SentMessage {
    Hwnd hwnd;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    // Internal work run on the owner thread instead of the procedure.
    std::function<LResult()> work;
    // Set by the sender for a cross-process send: called with the answer.
    std::function<void(LResult)> onReply;
    bool notifyOnly = false;  // SendNotifyMessage: nobody waits

    // Completion (guarded by the window-system lock).
    bool done = false;
    bool abandoned = false;
    LResult result = 0;
    std::shared_ptr<struct ThreadQueue> sender;
};
using SentPtr = std::shared_ptr<SentMessage>;

struct Timer {
    Hwnd hwnd;
    uintptr_t id = 0;
    uint32_t elapse = 0;
    uint64_t due = 0;
    TimerProc proc = nullptr;
};

class IpcServer;

// The state of every virtual key: bit 0x80 down, bit 1 toggled.
using KeyStates = std::array<uint8_t, 256>;

// A posted message as queued. Input (a key or mouse button pressed or
// released by the user) carries the key state just after it, which the
// thread that takes the message answers GetKeyState from.
struct QueuedMsg : Msg {
    QueuedMsg() = default;
    QueuedMsg(const Msg& msg) : Msg(msg) {}  // a plain post carries no state
    std::shared_ptr<const KeyStates> keys;
};

// One thread's queue and input state. Guarded by the window-system lock,
// except the wake descriptor, which is written without it.
struct ThreadQueue {
    uint32_t threadId = 0;
    int wakeFd = -1;
    bool alive = true;

    std::deque<QueuedMsg> posted;
    std::deque<SentPtr> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    uintptr_t nextThreadTimerId = 0x7FFF0000;

    // The key state as of the input message this thread took last, while
    // more of its input waits; null: the state now.
    std::shared_ptr<const KeyStates> keyState;

    Hwnd active;
    Hwnd focus;
    std::vector<MessageLoop*> loops;

    // The thread's own view of the message it is handling for a sender.
    SentPtr handling;
    // Socket served by this thread (created with its first top-level window).
    std::shared_ptr<IpcServer> server;

    ~ThreadQueue();
    void Wake();
};
using QueuePtr = std::shared_ptr<ThreadQueue>;

struct HotKey {
    Hwnd hwnd;
    int id = 0;
    uint32_t modifiers = 0;
    uint32_t key = 0;
    uint32_t threadId = 0;
};

struct Prompt;

// Process-wide state. Leaked on purpose: threads may use it during exit.
struct WindowManager {
    std::mutex mutex;
    std::unordered_map<uint32_t, WindowPtr> windows;
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // lower-case names
    uint16_t nextAtom = 0xC000;
    std::unordered_map<uint32_t, QueuePtr> queues;

    // Handles: blocks taken from the window directory (or local ones).
    uint32_t nextHandle = 0;
    uint32_t handleBlockEnd = 0;
    int64_t localZ = 0;

    Hwnd capture;
    Hwnd foreground;  // local view; the directory holds the user's
    Hwnd lastActive;
    std::vector<HotKey> hotKeys;

    KeyStates keyState{};  // the state now (GetAsyncKeyState)
    Point cursor;
    std::optional<Rect> cursorClip;  // ClipCursor
    Hwnd leaveTracked;               // TME_LEAVE request waiting
    uint32_t wheelLines = 3;
    int cursorCount = 0;
    uint32_t lastClickTime = 0;
    Point lastClickPoint;
    Hwnd lastClickWindow;
    MessageId lastClickMessage = 0;
};

WindowManager& Wm();

// ---------------------------------------------------------------------------
// Helpers; "Locked" ones expect Wm().mutex to be held.

Window* FindLocked(Hwnd hwnd);
WindowPtr FindShared(Hwnd hwnd);
QueuePtr QueueOfThreadLocked(uint32_t threadId);
// The calling thread's queue (made on first use).
ThreadQueue& CurrentQueue();
QueuePtr CurrentQueueShared();
uint32_t CurrentThreadIdFast();

Hwnd AllocateHandleLocked();
int64_t NextZStampLocked(bool bottom);

std::string LowerAscii(std::string_view text);
// Windows of a tree, the root first (the order WM_DESTROY goes in).
void CollectTreeLocked(Window& w, std::vector<Hwnd>& out);

// Effective top-most: the window or one of its owners is WS_EX_TOPMOST.
bool IsTopmostLocked(const Window& w);
// Visible and not minimised, with every ancestor.
bool IsShownLocked(const Window& w);
Rect ScreenRectLocked(const Window& w);
Window* RootLocked(Window* w);
// `ancestor` is the parent, grandparent ... of the child window `hwnd`.
bool IsDescendantLocked(Hwnd hwnd, Hwnd ancestor);
// Local top-level windows, top of the z-order first.
std::vector<Window*> TopLevelOrderLocked();
// Restamps a top-level window and its owned windows above everything in
// their band.
void BringToTopLocked(Window& w);

// Runs `work` on the window's owner thread and waits for it (serving the
// caller's own sent messages meanwhile); runs directly on the owner.
LResult RunOnWindowThread(Hwnd hwnd, std::function<LResult()> work);
// Runs `work` on the owner thread later (without waiting).
bool PostWork(Hwnd hwnd, std::function<void()> work);

// Calls the window procedure on the calling thread (must be the owner).
LResult CallProcedure(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

// A message stamped with the tick count and the pointer's place now (the
// caller holds the window-system lock).
Msg MakeMsg(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);
// Puts a posted message on a thread's queue and wakes it.
bool PostToQueueLocked(ThreadQueue& queue, const QueuedMsg& msg);
// Posts user input to a window of this process with the key state it left
// (see QueuedMsg); to another process's window as a plain post.
bool PostInputMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                      std::shared_ptr<const KeyStates> keys);
// The key state the calling thread sees (GetKeyState): as of the input
// message it took last, or the state now. Under the window-system lock.
const KeyStates& ThreadKeyStatesLocked();
// Drops posted messages, timers and paint state of a window.
void PurgeWindowLocked(Hwnd hwnd, ThreadQueue* queue);

// True when GetMessage would return a message at once (posted, quit, paint
// or a due timer), for any window of the thread.
bool HasInputLocked(ThreadQueue& queue);

// Waits until `ready` answers true or the deadline (platform ticks) passes,
// serving messages sent to this thread meanwhile. `extraFd` (when >= 0) also
// ends a wait when readable. True when ready.
bool WaitServing(const std::function<bool()>& ready, std::optional<uint64_t> deadline,
                 int extraFd = -1);
// Handles every message sent to this thread that waits; true when any was.
bool ServeSentMessages();
// Serves the thread's socket without waiting (requests already there).
void ServeSocketNow();
// Records the answer of a sent message and wakes its sender (first answer
// wins; ReplyMessage answers early).
void CompleteSent(const SentPtr& sp, LResult result);

// Invalidates a whole window for a repaint (show, resize).
void InvalidateAllLocked(Window& w, bool erase);
void NotifyWindowShown(Hwnd hwnd);
void NotifyWindowUpdated(Hwnd hwnd);
// Tells the display backend about any other change (no lock held).
void NotifyWindowChanged(Hwnd hwnd, WindowChange change);
// The installed display backend (chosen at first use).
std::shared_ptr<DisplayBackend> CurrentDisplay();

// Makes a window the active one of its thread (WM_ACTIVATE to the old and the
// new one), brings it to the top, optionally makes it the user's foreground
// window (front.h) and gives it the focus when the focus is not inside it.
// With `unlessOvertaken` (work of a request that may run late) nothing
// happens when another window was asked to the front meanwhile: the latest
// request holds the user's foreground, which is one for all processes.
void ActivateWindow(Hwnd hwnd, bool makeForeground, bool giveFocus, bool unlessOvertaken = false);
// SetForegroundWindow for a window of this process, serving a request of
// another process: done unless another window was asked meanwhile.
bool SetForegroundUnlessOvertaken(Hwnd hwnd);
// Moves activation, focus, capture and foreground away from a window that
// hides, minimises or goes; with `activateNext` false (the front went to
// another window, and that change decided it) no other window of the
// thread is activated instead, and the front is left as it is.
void ReleaseActivation(Hwnd hwnd, bool activateNext = true);

// Removes all windows of a thread that ends (no messages are sent).
void DropThreadWindows(uint32_t threadId);

// Mirror of a top-level window in the window directory.
void PublishLocked(Window& w);
void UnpublishLocked(Window& w);

// Copies for automation.
std::vector<std::string> DrawnTextsOf(const Window& w);

// Window shapes (wm/hit_test.cpp): a point in window coordinates inside the
// window's region, and the windows under a screen point, top-most first
// (a child before the siblings below it, then its parent).
bool InShapeLocked(const Window& w, Point windowPoint);
std::vector<Hwnd> WindowsAtPointLocked(Point screenPoint);
// The window that mouse input at a screen point goes to: the first window
// under it whose WM_NCHITTEST does not answer HTTRANSPARENT, looking past a
// transparent one only at windows of its own thread.
// The hit-test answer goes to *hit when given.
Hwnd MouseTargetAt(Point screenPoint, LResult* hit = nullptr);

// Non-client geometry (wm/nonclient_layout.cpp), window coordinates.
struct NonClientLayout {
    Rect client;
    int border = 0;
    Rect caption;   // empty without WS_CAPTION
    Rect closeBox;  // empty without a caption with WS_SYSMENU
    Rect vbar;      // empty without WS_VSCROLL
    Rect hbar;      // empty without WS_HSCROLL
};
NonClientLayout NonClientLayoutLocked(const Window& w);
// The client area in window coordinates.
Rect ClientRectLocked(const Window& w);
// Screen position of the client area's 0, 0.
Point ClientOriginLocked(const Window& w);
// True when the window has any non-client part to draw.
bool HasFrameLocked(const Window& w);
// The frame needs drawing again; the window repaints.
void InvalidateFrameLocked(Window& w);
// Draws the frame, caption and scroll bars into the window's surface (the
// default WM_NCPAINT).
void DrawWindowFrame(Hwnd hwnd);
// Sends WM_SIZE with the current client size (or SIZE_MINIMIZED, 0).
void SendSize(Hwnd hwnd, WParam kind);

}  // namespace plat::ui::detail
