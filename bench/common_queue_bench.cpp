// The event queue wrapper against raw Boost.Interprocess message queues:
// send + receive on one thread, and round trips through an echo thread and
// an echo process. The wrapper should cost next to nothing over the raw queue.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/ipc/message_queue.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/event_queue.h"
#include "common_bench_ratio.h"

namespace bip = boost::interprocess;

namespace {

// An event value that makes Echo return; the message carries no other meaning.
constexpr int32_t kStop = -1;

// The process id in the name keeps two runs on one machine apart; the forked child is given the
// names and does not call this itself.
std::string RawName(const char* role) {
    return "vxt-bench-" + std::to_string(getpid()) + "-" + role;
}

std::unique_ptr<bip::message_queue> CreateRaw(const std::string& name) {
    // A queue left over from an earlier run would make create_only throw, so any queue of that
    // name is removed first.
    bip::message_queue::remove(name.c_str());
    // Capacity and message size match the wrapper's queue, so the raw and wrapper benchmarks
    // compare queues of the same shape.
    return std::make_unique<bip::message_queue>(bip::create_only, name.c_str(),
                                                CEventQueue::kMaxMessages, sizeof(QueueMsg));
}

// GetInstance hands back the same object on every call, and a queue that cannot be made leaves
// nothing to measure, so the process exits.
CEventQueue& CreateWrapper() {
    CEventQueue& queue = CEventQueue::GetInstance();
    queue.SetName("bench_queue");
    if (queue.Create() != 0) {
        std::fprintf(stderr, "cannot create the event queue\n");
        std::exit(1);
    }
    return queue;
}

QueueMsg Receive(bip::message_queue& queue) {
    QueueMsg message;
    bip::message_queue::size_type size = 0;
    unsigned int priority = 0;
    // Blocks until a message comes; the size and priority it reports are dropped.
    queue.receive(&message, sizeof(message), size, priority);
    return message;
}

// Echo: every message from `ping` goes back on `pong`, until kStop.
template <typename SendBack>
void Echo(bip::message_queue& ping, SendBack sendBack) {
    for (;;) {
        const QueueMsg message = Receive(ping);
        if (message.event == kStop) {
            return;
        }
        sendBack(message);
    }
}

void BM_Raw_SendReceive(benchmark::State& state) {
    const std::string name = RawName("single");
    auto queue = CreateRaw(name);
    QueueMsg message;
    for (auto _ : state) {
        // try_send does not block; the queue is emptied in every iteration, so it always has room
        // for this message.
        queue->try_send(&message, sizeof(message), 0);
        message = Receive(*queue);
    }
    state.SetItemsProcessed(state.iterations());
    bip::message_queue::remove(name.c_str());
}

void BM_Wrapper_SendReceive(benchmark::State& state) {
    CEventQueue& queue = CreateWrapper();
    QueueMsg message;
    for (auto _ : state) {
        queue.TrySend(message, 0);
        queue.Receive(&message);
    }
    state.SetItemsProcessed(state.iterations());
    queue.Remove();
}

void BM_Raw_RoundTripThread(benchmark::State& state) {
    const std::string pingName = RawName("ping");
    const std::string pongName = RawName("pong");
    auto ping = CreateRaw(pingName);
    auto pong = CreateRaw(pongName);
    std::thread echo(
        [&] { Echo(*ping, [&](const QueueMsg& m) { pong->send(&m, sizeof(m), 0); }); });
    QueueMsg message;
    for (auto _ : state) {
        ping->send(&message, sizeof(message), 0);
        message = Receive(*pong);
    }
    // Without the stop message the echo thread would keep waiting on ping, and join would never
    // return.
    message.event = kStop;
    ping->send(&message, sizeof(message), 0);
    echo.join();
    state.SetItemsProcessed(state.iterations());
    bip::message_queue::remove(pingName.c_str());
    bip::message_queue::remove(pongName.c_str());
}

void BM_Wrapper_RoundTripThread(benchmark::State& state) {
    const std::string pingName = RawName("ping");
    auto ping = CreateRaw(pingName);
    CEventQueue& pong = CreateWrapper();
    // Only one message is in flight at a time, so the wrapper queue holds at most one message when
    // TrySend is called.
    std::thread echo([&] { Echo(*ping, [&](const QueueMsg& m) { pong.TrySend(m, 0); }); });
    QueueMsg message;
    for (auto _ : state) {
        ping->send(&message, sizeof(message), 0);
        pong.Receive(&message);
    }
    message.event = kStop;
    ping->send(&message, sizeof(message), 0);
    echo.join();
    state.SetItemsProcessed(state.iterations());
    pong.Remove();
    bip::message_queue::remove(pingName.c_str());
}

// Forks an echo process that answers through `sendBack`, set up in the child.
template <typename ChildSetUp>
pid_t ForkEcho(const std::string& pingName, ChildSetUp childSetUp) {
    // The child opens ping by name and leaves with _exit, which runs no atexit handlers or static
    // destructors left over from the parent's state.
    const pid_t pid = fork();
    if (pid == 0) {
        bip::message_queue ping(bip::open_only, pingName.c_str());
        Echo(ping, childSetUp());
        _exit(0);
    }
    return pid;
}

void StopEcho(bip::message_queue& ping, pid_t child) {
    QueueMsg stop;
    stop.event = kStop;
    ping.send(&stop, sizeof(stop), 0);
    // Waiting for the child reaps it before its queues are removed.
    waitpid(child, nullptr, 0);
}

void BM_Raw_RoundTripProcess(benchmark::State& state) {
    const std::string pingName = RawName("ping");
    const std::string pongName = RawName("pong");
    auto ping = CreateRaw(pingName);
    auto pong = CreateRaw(pongName);
    const pid_t child = ForkEcho(pingName, [&] {
        // The shared_ptr keeps the opened queue alive inside the copied lambda for as long as Echo
        // runs in the child.
        auto back = std::make_shared<bip::message_queue>(bip::open_only, pongName.c_str());
        return [back](const QueueMsg& m) { back->send(&m, sizeof(m), 0); };
    });
    QueueMsg message;
    for (auto _ : state) {
        ping->send(&message, sizeof(message), 0);
        message = Receive(*pong);
    }
    StopEcho(*ping, child);
    state.SetItemsProcessed(state.iterations());
    bip::message_queue::remove(pingName.c_str());
    bip::message_queue::remove(pongName.c_str());
}

void BM_Wrapper_RoundTripProcess(benchmark::State& state) {
    const std::string pingName = RawName("ping");
    auto ping = CreateRaw(pingName);
    // The wrapper's queue is created before the fork, so it already exists when the child opens
    // it.
    CEventQueue& pong = CreateWrapper();
    const pid_t child = ForkEcho(pingName, [] {
        // The child's own wrapper, opened on the parent's queue by name.
        CEventQueue& back = CEventQueue::GetInstance();
        back.Open();
        return [&back](const QueueMsg& m) { back.TrySend(m, 0); };
    });
    QueueMsg message;
    for (auto _ : state) {
        ping->send(&message, sizeof(message), 0);
        pong.Receive(&message);
    }
    StopEcho(*ping, child);
    state.SetItemsProcessed(state.iterations());
    pong.Remove();
    bip::message_queue::remove(pingName.c_str());
}

BENCHMARK(BM_Raw_SendReceive)->UseRealTime();
BENCHMARK(BM_Wrapper_SendReceive)->UseRealTime();
BENCHMARK(BM_Raw_RoundTripThread)->UseRealTime();
BENCHMARK(BM_Wrapper_RoundTripThread)->UseRealTime();
BENCHMARK(BM_Raw_RoundTripProcess)->UseRealTime();
BENCHMARK(BM_Wrapper_RoundTripProcess)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Queue names are scoped by the runtime folder: use a scratch root.
    std::string root =
        (std::filesystem::temp_directory_path() / "common-queue-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("scratch folder");
        return 1;
    }
    // Set before any queue is made, so every queue name falls under the scratch root.
    setenv("VXT_ROOT", root.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    // Time per iteration is the latency of one send + receive or round trip.
    RatioReporter reporter({{"BM_Wrapper_SendReceive", "BM_Raw_SendReceive"},
                            {"BM_Wrapper_RoundTripThread", "BM_Raw_RoundTripThread"},
                            {"BM_Wrapper_RoundTripProcess", "BM_Raw_RoundTripProcess"}},
                           "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // This overload throws if the folder cannot be removed.
    std::filesystem::remove_all(root);
    return 0;
}
