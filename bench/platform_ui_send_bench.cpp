// Cross-process send round trip (SendMessageTimeout to another process's
// window, answered by its message loop) against a raw ping-pong of one
// packet over a Unix socket pair between the same two kinds of process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/ui/ui.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat::ui;

constexpr MessageId kPing = WM_USER + 1;
pid_t g_windowChild = 0;
pid_t g_echoChild = 0;
int g_echoSocket = -1;

LResult PingProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == kPing) {
        return static_cast<LResult>(wParam + 1);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window process: one window and its loop, until killed.
[[noreturn]] void RunWindowProcess() {
    WindowClassOptions cls;
    cls.name = "BenchPeer";
    cls.procedure = PingProc;
    RegisterClass(cls);
    CreateWindowOptions o;
    o.className = "BenchPeer";
    o.title = "BenchPeer";
    o.style = WS_POPUP;
    CreateWindowEx(o);
    Msg msg;
    while (GetMessage(&msg)) {
        DispatchMessage(msg);
    }
    _exit(0);
}

// The echo process: answers each packet with itself.
[[noreturn]] void RunEchoProcess(int fd) {
    char buffer[64];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0 || write(fd, buffer, static_cast<size_t>(n)) != n) {
            _exit(0);
        }
    }
}

void BM_RawSocketPingPong(benchmark::State& state) {
    uint64_t value = 0;
    for (auto _ : state) {
        ++value;
        uint64_t answer = 0;
        if (write(g_echoSocket, &value, sizeof value) != sizeof value ||
            read(g_echoSocket, &answer, sizeof answer) != sizeof answer || answer != value) {
            state.SkipWithError("echo failed");
            break;
        }
    }
}

void BM_CrossProcessSend(benchmark::State& state) {
    Hwnd peer;
    for (int i = 0; i < 500 && !peer; ++i) {
        peer = FindWindow("BenchPeer", "BenchPeer");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!peer) {
        state.SkipWithError("the window process did not come up");
        return;
    }
    SendTimeoutOptions options;
    options.timeoutMs = 5000;
    WParam value = 0;
    for (auto _ : state) {
        LResult result = 0;
        if (!SendMessageTimeout(peer, kPing, ++value, 0, options, &result) ||
            result != static_cast<LResult>(value + 1)) {
            state.SkipWithError("send failed");
            break;
        }
    }
}

BENCHMARK(BM_RawSocketPingPong)->UseRealTime();
BENCHMARK(BM_CrossProcessSend)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Both processes share a scratch root (and so a window directory). The
    // children are made before this process touches the window system.
    char root[] = "/tmp/platform-ui-bench-root-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("VXT_ROOT", root, 1);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        std::perror("socketpair");
        return 1;
    }
    g_echoChild = fork();
    if (g_echoChild == 0) {
        close(pair[0]);
        RunEchoProcess(pair[1]);
    }
    close(pair[1]);
    g_echoSocket = pair[0];
    g_windowChild = fork();
    if (g_windowChild == 0) {
        RunWindowProcess();
    }
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_CrossProcessSend"), std::string("BM_RawSocketPingPong"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kill(g_windowChild, SIGKILL);
    close(g_echoSocket);
    waitpid(g_windowChild, nullptr, 0);
    waitpid(g_echoChild, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
