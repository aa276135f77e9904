// One command to the monitor's pipe (connect, write the text, the server
// thread accepts, reads and dispatches it) against the same round on a raw
// Unix socket (connect, write, a server thread accepts and reads), both in
// this process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/debug_output.h"
#include "platform/named_pipe.h"
#include "platform_ui_ratio.h"

namespace {

constexpr const char* kCommand = "msgVXTVCareFocus";
std::atomic<uint64_t> g_handled{0};

// Waits until the server side has handled one more command.
void WaitHandled(uint64_t before) {
    while (g_handled.load(std::memory_order_acquire) == before) {
        std::this_thread::yield();
    }
}

void BM_RawSocketCommand(benchmark::State& state) {
    const std::string path = std::string(std::getenv("VXT_ROOT")) + "/raw.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 10) != 0) {
        state.SkipWithError("cannot listen");
        return;
    }
    std::thread server([&] {
        char buffer[1025];
        for (;;) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            const ssize_t n = read(fd, buffer, 1024);
            close(fd);
            if (n <= 0) {
                return;  // the end of the run
            }
            g_handled.fetch_add(1, std::memory_order_release);
        }
    });
    for (auto _ : state) {
        const uint64_t before = g_handled.load(std::memory_order_acquire);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            write(fd, kCommand, std::strlen(kCommand)) < 0) {
            state.SkipWithError("raw command failed");
            close(fd);
            break;
        }
        close(fd);
        WaitHandled(before);
    }
    const int last = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(last, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(last);
    server.join();
    close(listener);
    unlink(path.c_str());
}

void BM_PipeCommand(benchmark::State& state) {
    MornitorWin monitor;
    // The dispatcher's debugger line marks each handled command.
    plat::SetDebugOutputSink([](std::string_view text) {
        if (text.rfind("Read data from the pipe m_data:", 0) == 0) {
            g_handled.fetch_add(1, std::memory_order_release);
        }
    });
    if (!monitor.m_pipeServer.StartPipe(std::getenv("VXT_ROOT"))) {
        state.SkipWithError("no pipe");
        return;
    }
    const size_t length = std::strlen(kCommand);
    for (auto _ : state) {
        const uint64_t before = g_handled.load(std::memory_order_acquire);
        auto client = plat::NamedPipeClient::Connect(kMornitorPipeName, 1000);
        if (!client || client->Write(kCommand, length) != plat::PipeStatus::Ok) {
            state.SkipWithError("pipe command failed");
            break;
        }
        client.reset();
        WaitHandled(before);
    }
    monitor.m_pipeServer.Stop();
    plat::SetDebugOutputSink({});
}

BENCHMARK(BM_RawSocketCommand)->UseRealTime();
BENCHMARK(BM_PipeCommand)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/monitor-pipe-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("VXT_ROOT", root, 1);
    // Repeated and interleaved by default: the two sides then share the
    // machine's load as it comes and goes, and each counts by its median.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=false";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_PipeCommand"), std::string("BM_RawSocketCommand"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
