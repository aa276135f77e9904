#include "loop_thread.h"

#include <condition_variable>
#include <mutex>

#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace osd_test {

namespace ui = plat::ui;

namespace {

constexpr ui::MessageId kRunTask = ui::WM_APP + 1;
constexpr ui::MessageId kEndLoop = ui::WM_APP + 2;

// A one-time signal that lives on the waiter's stack: it is set under its
// lock, so the waiter cannot return and destroy it while the setter is still
// inside it.
class Signal {
public:
    void Set() {
        std::lock_guard lock(mutex_);
        set_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};

struct Task {
    const std::function<void()>* body;
    Signal done;
};

ui::LResult TaskWindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                           ui::LParam lParam) {
    if (message == kRunTask) {
        auto* task = reinterpret_cast<Task*>(lParam);
        (*task->body)();
        task->done.Set();
        return 0;
    }
    if (message == kEndLoop) {
        ui::PostQuitMessage(0);
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

LoopThread::LoopThread(const OsdApi& api) : api_(api) {
    Signal ready;
    thread_ = std::thread([this, &ready] {
        ui::WindowClassOptions windowClass;
        windowClass.name = "OsdTestTasks";
        windowClass.procedure = &TaskWindowProc;
        ui::RegisterClass(windowClass);
        ui::CreateWindowOptions options;
        options.className = "OsdTestTasks";
        options.x = options.y = options.width = options.height = 0;
        taskWindow_.store(ui::CreateWindowEx(options).value);
        threadId_.store(ui::GetCurrentThreadId());
        ready.Set();
        Body();
    });
    ready.Wait();
}

LoopThread::~LoopThread() {
    // The loop may already be on its way out (a box closed just now): then
    // this request finds no window or is dropped with it, and the thread
    // ends by itself.
    finishing_.store(true);
    ui::PostMessage(ui::Hwnd{taskWindow_.load()}, kEndLoop, 0, 0);
    thread_.join();
}

void LoopThread::Body() {
    while (!finishing_.load()) {
        api_.MessageLoop();
        loopReturns_.fetch_add(1);
    }
    ui::DestroyWindow(ui::Hwnd{taskWindow_.load()});
}

bool LoopThread::WaitForLoopReturns(int count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (LoopReturns() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return LoopReturns() >= count;
}

void LoopThread::Run(const std::function<void()>& body) {
    Task task{&body, {}};
    ui::PostMessage(ui::Hwnd{taskWindow_.load()}, kRunTask, 0, reinterpret_cast<ui::LParam>(&task));
    task.done.Wait();
}

}  // namespace osd_test
