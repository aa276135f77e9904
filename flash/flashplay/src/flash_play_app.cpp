/*
 * Runs the library's single application object. InitFlashDLL makes a disabled hidden window at the
 * screen's lower right, just above the taskbar's height. The object's address is stored in that
 * window, so its procedure can close the pop-up and post WM_QUIT to a registered thread when
 * WM_FLASH_CLOSE arrives. PlayFile makes at most one pop-up, owned by the hidden window and given
 * it as closeWindow. DllWndMsg makes child windows and keeps them in a map under rising numbers,
 * which DllMoveWindow, DllOnCmdMsg and DllPreTranslateMessage look up. The destructor destroys
 * windows only from the thread that owns them.
 */
#include "flash_play_app.h"

#include <cstring>

#include "glintcast_ids.h"
#include "platform/codepage.h"
#include "platform/debug_output.h"
#include "platform/ui/display.h"

namespace glintcast {

using namespace plat;

namespace {

// Longest accepted text in bytes. strnlen scans at most one byte more, so a huge string stops the
// scan there.
constexpr size_t kMaxText = 1000;
// PlayFile treats this id like 0: neither is registered.
constexpr uint32_t kNoThread = 0xFFFFFFFFu;

// Null is never too long, and callers then use an empty string. 1000 bytes passes; 1001 is
// refused.
bool TooLong(const char* text) {
    return text != nullptr && strnlen(text, kMaxText + 1) > kMaxText;
}

// The refusal is only reported on the debug output, converted from UTF-8 to the local charset.
void RefuseText(const char* utf8Message) {
    OutputDebugString(Utf8ToAnsi(utf8Message));
}

}  // namespace

// Function-local static: made on the first call and destroyed when the process or library ends,
// which is when the destructor runs.
CFlashPlayApp& TheApp() {
    static CFlashPlayApp app;
    return app;
}

CFlashPlayApp::~CFlashPlayApp() {
    // Nothing left open: no window to tell the window system about (which
    // may be gone already when the process itself ends).
    if (m_hiddenWindow || m_popup || !m_children.empty()) {
        // False as soon as any window that still exists belongs to another thread.
        if (!OwnsWindows()) {
            // Another thread's windows cannot be destroyed from here; leave
            // them, and their classes, reachable rather than destroy what is
            // in use.
            m_popup.release();
            // release drops ownership without running the CDestopFlash destructors. Returning
            // below also keeps both classes registered while those windows still use them.
            for (auto& entry : m_children) {
                entry.second.release();
            }
            return;
        }
        // Exit closes the pop-up, tells the registered thread and destroys the hidden window; the
        // children go next.
        Exit();
        m_children.clear();  // each child destroys its window
    }
    // The classes name procedures in this library's code: left registered,
    // a later load of the library would make its windows with code that is
    // gone.
    if (m_hiddenClassRegistered && ui::UnregisterClass(kHiddenWindowClass)) {
        m_hiddenClassRegistered = false;
    }
    CDestopFlash::UnregisterWindowClass();
}

// A handle that no longer names a window counts as owned, so windows already destroyed never block
// shutdown. Example: hidden window gone, no pop-up, no children gives true.
bool CFlashPlayApp::OwnsWindows() const {
    const uint32_t self = ui::GetCurrentThreadId();
    auto ours = [&](ui::Hwnd hwnd) {
        return !ui::IsWindow(hwnd) || ui::GetWindowThreadProcessId(hwnd) == self;
    };
    if (!ours(m_hiddenWindow) || (m_popup && !ours(m_popup->hwnd()))) {
        return false;
    }
    for (const auto& entry : m_children) {
        if (!ours(entry.second->hwnd())) {
            return false;
        }
    }
    return true;
}

// While the hidden window exists this returns at once, so the class and window are made once. The
// class is registered only when none of that name exists, and m_hiddenClassRegistered records
// whether this call did it. The result is true in every case; m_hiddenWindow shows whether the
// window was made.
bool CFlashPlayApp::InitFlashDLL(void* instance) {
    if (m_hiddenWindow) {
        return true;
    }
    if (!ui::ClassExists(kHiddenWindowClass)) {
        ui::WindowClassOptions options;
        options.name = kHiddenWindowClass;
        options.procedure = &CFlashPlayApp::HiddenWindowProc;
        options.style = ui::CS_HREDRAW | ui::CS_VREDRAW;
        options.background = 0xFFFFFF;
        m_hiddenClassRegistered = ui::RegisterClass(options) != 0;
    }
    const ui::Rect taskbar = TaskbarRect();
    const ui::Size screen = ui::GetScreenSize();
    ui::CreateWindowOptions options;
    options.className = kHiddenWindowClass;
    options.title = kHiddenWindowTitle;
    options.style = ui::WS_DISABLED;
    // Example: a 1920 by 1080 screen with a 40-pixel taskbar gives x = 1920 - 300 = 1620 and y =
    // 1080 - 40 - 225 = 815.
    options.x = screen.cx - kPopupWidth;
    options.y = screen.cy - taskbar.Height() - kPopupHeight;
    options.width = kPopupWidth;
    options.height = kPopupHeight;
    m_hiddenWindow = ui::CreateWindowEx(options);
    m_instance = instance;
    if (m_hiddenWindow) {
        // Until this line the user data is null, so HiddenWindowProc passes every message to
        // DefWindowProc.
        ui::SetWindowLongPtr(m_hiddenWindow, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    }
    return true;
}

ui::LResult CFlashPlayApp::HiddenWindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                            ui::LParam lParam) {
    auto* app = reinterpret_cast<CFlashPlayApp*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    // A null app means InitFlashDLL has not stored the object yet, so the message takes the
    // default path.
    if (message == WM_FLASH_CLOSE && app != nullptr) {
        app->ClosePopup();
        app->TellThread();
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

void CFlashPlayApp::ClosePopup() {
    // Resetting an empty pointer does nothing, so a second close has no effect.
    m_popup.reset();  // destroys the window
}

void CFlashPlayApp::TellThread() {
    // 0 means no thread is registered. PlayFile clears it before a play and sets it only for a
    // usable id.
    if (m_thread != 0) {
        ui::PostThreadMessage(m_thread, ui::WM_QUIT, 0, 0);
    }
}

// Refused text still reaches the thread step, and then the earlier registered thread stays unless
// a new one is given. When a pop-up already exists, nothing is made, the result is false, and that
// pop-up keeps its movie and address.
bool CFlashPlayApp::PlayFile(const char* movie, ui::Hwnd notify, const char* clickAddress,
                             uint32_t threadId, bool registerThread) {
    bool played = false;
    if (TooLong(clickAddress)) {
        RefuseText("\r\n szUrl 太长了！**\r\n");
    } else if (TooLong(movie)) {
        RefuseText("\r\n lpstrFile 太长了！** \r\n");
    } else {
        m_thread = 0;
        if (!m_popup) {
            m_popup = std::make_unique<CDestopFlash>();
            m_popup->closeWindow = m_hiddenWindow;
            m_popup->notifyWindow = notify;
            m_popup->notifyMessage = WM_FLASH_CLICKED;
            m_popup->clickAddress = clickAddress != nullptr ? clickAddress : "";
            m_popup->movie = movie != nullptr ? movie : "";
            // Both steps must succeed; on failure the reset discards the object before the result
            // is returned.
            if (m_popup->CreatePopup(m_hiddenWindow) && m_popup->CreateFlashControl()) {
                // SW_SHOWNOACTIVATE shows the pop-up without taking focus from the active window.
                ui::ShowWindow(m_popup->hwnd(), ui::SW_SHOWNOACTIVATE);
                ui::UpdateWindow(m_popup->hwnd());
                played = true;
            } else {
                m_popup.reset();
            }
        }
    }
    if (registerThread && threadId != 0 && threadId != kNoThread) {
        m_thread = threadId;
    }
    return played;
}

bool CFlashPlayApp::StopPlay() {
    // True in every case. Even with no pop-up it still posts WM_QUIT to a registered thread.
    ClosePopup();
    TellThread();
    return true;
}

bool CFlashPlayApp::Exit() {
    StopPlay();
    if (ui::IsWindow(m_hiddenWindow)) {
        ui::DestroyWindow(m_hiddenWindow);
    }
    // Clearing the handle lets a later InitFlashDLL create the window again.
    m_hiddenWindow = ui::kNoWindow;
    return true;
}

// Returns the new child's number, or 0 for refused text or failed creation. Numbers start at 1 and
// only count up, so 0 is never a child's number. Example: two successes return 1 and 2; removing 1
// still leaves 3 next.
int32_t CFlashPlayApp::DllWndMsg(const char* movie, ui::Hwnd notify, ui::MessageId notifyMessage,
                                 const char* clickAddress, int x, int y, int cx, int cy,
                                 ui::Hwnd parent) {
    if (TooLong(clickAddress)) {
        RefuseText("\r\n szUrl 太长了！**\r\n");
        return 0;
    }
    if (TooLong(movie)) {
        RefuseText("\r\n lpSwfFile 太长了！** \r\n");
        return 0;
    }
    auto flash = std::make_unique<CDestopFlash>();
    flash->notifyWindow = notify;
    flash->notifyMessage = notifyMessage;
    flash->clickAddress = clickAddress != nullptr ? clickAddress : "";
    flash->movie = movie != nullptr ? movie : "";
    if (!flash->CreateChild(x, y, cx, cy, parent) || !flash->CreateFlashControl()) {
        return 0;  // the object destroys what was made
    }
    ui::ShowWindow(flash->hwnd(), ui::SW_SHOW);
    ui::UpdateWindow(flash->hwnd());
    // Raises the child above its siblings without moving or resizing it.
    ui::WindowPos top;
    top.insertAfter = ui::HWND_TOP;
    top.flags = ui::SWP_NOMOVE | ui::SWP_NOSIZE;
    ui::SetWindowPos(flash->hwnd(), top);
    // A number is taken only on success, so failures leave no gaps.
    const int32_t number = m_nextNumber++;
    m_children[number] = std::move(flash);
    return number;
}

CDestopFlash* CFlashPlayApp::child(int32_t number) const {
    const auto it = m_children.find(number);
    return it == m_children.end() ? nullptr : it->second.get();
}

// False for an unknown number, a window already gone, or a child without its control. Only 0 by 0
// hides the child and keeps its place. Any other size shows it and moves it. Example: (10, 20,
// 300, 200) gives the rectangle 10,20 to 310,220.
bool CFlashPlayApp::DllMoveWindow(int32_t number, int x, int y, int cx, int cy, bool repaint) {
    CDestopFlash* flash = child(number);
    if (flash == nullptr || !ui::IsWindow(flash->hwnd()) || !flash->controlCreated()) {
        return false;
    }
    if (cx == 0 && cy == 0) {
        ui::ShowWindow(flash->hwnd(), ui::SW_HIDE);
        flash->SetHidden(true);
        ui::InvalidateRect(flash->hwnd(), nullptr, true);
        return true;
    }
    ui::ShowWindow(flash->hwnd(), ui::SW_SHOW);
    flash->SetHidden(false);
    ui::InvalidateRect(flash->hwnd(), nullptr, true);
    ui::MoveWindow(flash->hwnd(), ui::Rect{x, y, x + cx, y + cy}, repaint);
    return true;
}

// Erasing the entry destroys the child object. A number not in use gives false, so a second call
// with it returns false.
bool CFlashPlayApp::DllOnCmdMsg(int32_t number) {
    const auto it = m_children.find(number);
    if (it == m_children.end()) {
        return false;
    }
    m_children.erase(it);
    return true;
}

// The pop-up is checked first, then the children in ascending number order. The first whose window
// is the message's window or an ancestor of it gets the message, and its answer is returned. False
// when none matches.
bool CFlashPlayApp::DllPreTranslateMessage(const ui::Msg* message) {
    if (message == nullptr || !message->hwnd) {
        return false;
    }
    auto inside = [&](const CDestopFlash* flash) {
        return flash != nullptr && flash->hwnd() &&
               (flash->hwnd() == message->hwnd || ui::IsChild(flash->hwnd(), message->hwnd));
    };
    if (inside(m_popup.get())) {
        return m_popup->PreTranslateMessage(*message);
    }
    for (const auto& entry : m_children) {
        if (inside(entry.second.get())) {
            return entry.second->PreTranslateMessage(*message);
        }
    }
    return false;
}

}  // namespace glintcast
