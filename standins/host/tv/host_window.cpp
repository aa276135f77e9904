#include "host_window.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "host_commands.h"
#include "host_log.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace host {
namespace {

constexpr ui::MessageId kRunQueued = ui::WM_USER + 1;
constexpr const char* kOtherWindowName = "VextoraTVOther";

// Commands waiting for the loop thread, and a count of those carried out.
struct CommandQueue {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<std::string> lines;
    uint64_t queued = 0;
    uint64_t finished = 0;
};

CommandQueue& Queue() {
    static CommandQueue* queue = new CommandQueue;  // the loop may run at exit
    return *queue;
}

ui::Hwnd g_mainWindow;
uint32_t g_loopThread = 0;
std::string g_caption;
bool g_pinged = false;

// The caption says which start of the stand-in a picture shows.
void Paint(ui::Hwnd hwnd) {
    ui::PaintStruct ps;
    ui::Dc dc = ui::BeginPaint(hwnd, &ps);
    if (hwnd == g_mainWindow) {
        ui::LogFont font;
        font.face = "Arial";
        font.height = 28;
        dc.SelectFont(font);
        dc.SetTextColor(ui::Rgb(220, 228, 240));
        dc.SetBkMode(ui::TRANSPARENT);
        ui::Rect rect;
        ui::GetClientRect(hwnd, &rect);
        ui::DrawText(dc, g_caption, &rect, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    ui::EndPaint(hwnd, ps, dc);
}

void RunQueued() {
    CommandQueue& queue = Queue();
    std::string line;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.lines.empty()) {
            return;
        }
        line = std::move(queue.lines.front());
        queue.lines.pop_front();
    }
    RunCommand(line);
    std::lock_guard<std::mutex> lock(queue.mutex);
    ++queue.finished;
    queue.done.notify_all();
}

ui::LResult MainProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    switch (message) {
        case ui::WM_COPYDATA: {
            // The sender gets its answer at once; the command runs from the loop.
            const auto* data = reinterpret_cast<const ui::CopyData*>(lParam);
            if (data == nullptr || data->bytes == nullptr) {
                return 0;
            }
            QueueCommand(std::string(static_cast<const char*>(data->bytes), data->size), false);
            return 1;
        }
        case ui::WM_NULL:
            // The first ping tells the tests that the monitor has seen us.
            if (hwnd == g_mainWindow && !g_pinged) {
                g_pinged = true;
                LogEvent("pinged");
            }
            return 0;
        case ui::WM_PAINT:
            Paint(hwnd);
            return 0;
        case ui::WM_KEYDOWN:
        case ui::WM_KEYUP: {
            // Keys that reach the host (a player passes some on): logged
            // as "keydown VK LPARAM", the parameter in hexadecimal.
            char line[64];
            std::snprintf(line, sizeof line, "%s %u 0x%08X",
                          message == ui::WM_KEYDOWN ? "keydown" : "keyup",
                          static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
            LogEvent(line);
            return ui::DefWindowProc(hwnd, message, wParam, lParam);
        }
        case kRunQueued:
            RunQueued();
            return 0;
        default:
            return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

ui::Hwnd MakeWindow(const char* name, ui::ColorRef background, int x, int width, int height) {
    ui::WindowClassOptions cls;
    cls.name = name;
    cls.procedure = MainProc;
    cls.background = background;
    ui::RegisterClass(cls);
    ui::CreateWindowOptions options;
    options.className = name;
    options.title = name;
    options.style = ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE;
    options.x = x;
    options.y = 40;
    options.width = width;
    options.height = height;
    return ui::CreateWindowEx(options);
}

}  // namespace

bool CreateMainWindow(int startNumber) {
    g_caption = "VextoraTV (stand-in host), start " + std::to_string(startNumber);
    g_loopThread = ui::GetCurrentThreadId();
    g_mainWindow = MakeWindow(kWindowName, ui::Rgb(16, 24, 40), 40, 1280, 720);
    return static_cast<bool>(g_mainWindow);
}

ui::Hwnd MainWindow() {
    return g_mainWindow;
}

void QueueCommand(std::string line, bool wait) {
    CommandQueue& queue = Queue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.lines.push_back(std::move(line));
    const uint64_t mine = ++queue.queued;
    // Posted to the main window, so a player's loop running on this thread
    // dispatches it too; to the loop thread itself once the window is gone.
    if (!ui::IsWindow(g_mainWindow) || !ui::PostMessage(g_mainWindow, kRunQueued, 0, 0)) {
        ui::PostThreadMessage(g_loopThread, kRunQueued, 0, 0);
    }
    if (wait) {
        queue.done.wait(lock, [&] { return queue.finished >= mine; });
    }
}

int RunLoop() {
    ui::Msg msg;
    while (ui::GetMessage(&msg)) {
        if (!msg.hwnd && msg.message == kRunQueued) {
            RunQueued();
            continue;
        }
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
    return static_cast<int>(msg.wParam);
}

void CloseMainWindow() {
    ui::DestroyWindow(g_mainWindow);
}

void OpenOtherWindow() {
    const ui::Hwnd other = MakeWindow(kOtherWindowName, ui::Rgb(60, 60, 60), 200, 640, 360);
    ui::SetForegroundWindow(other);
}

}  // namespace host
