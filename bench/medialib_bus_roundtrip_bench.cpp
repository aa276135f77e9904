// A progress request (type 5) to a responder in buspeer and its reply back
// over the stand-in bus, against a raw Unix-socket ping-pong of the same
// byte counts between the same two processes (the floor, served by the
// same buspeer).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bus_standin/buspeer_process.h"
#include "medialib_bus_bench.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"
#include "platform/local_socket.h"
#include "standin_bus_access.h"

namespace {

// Byte counts of one request block and one reply block, set in main before any benchmark runs; the
// raw ping-pong moves exactly these.
size_t g_requestBytes = 0;
size_t g_replyBytes = 0;
std::string g_echoPath;

// Loops because send and recv may move fewer bytes than asked; a return of 0 (peer closed) or an
// error ends with false.
bool Transfer(int fd, uint8_t* bytes, size_t size, bool reading) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = reading ? recv(fd, bytes, size, 0) : send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void BM_RawSocketPingPong(benchmark::State& state) {
    sockaddr_un address{};
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!plat::FillLocalAddress(g_echoPath, &address) ||
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("no echo socket");
        return;
    }
    // Only the sizes matter to the echo, so the request is filled with ones.
    std::vector<uint8_t> request(g_requestBytes, 1);
    std::vector<uint8_t> reply(g_replyBytes);
    for (auto _ : state) {
        // One iteration is a full request sent and then a full reply read, so no two exchanges
        // overlap.
        if (!Transfer(fd, request.data(), request.size(), false) ||
            !Transfer(fd, reply.data(), reply.size(), true)) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    close(fd);
}

void BM_BusRoundTrip(benchmark::State& state) {
    UGCSpace::CRequestUploadFileProgressMsgSender sender;
    sender.SetKey(kBenchKey);
    if (!sender.Attach()) {
        state.SkipWithError("no bus");
        return;
    }
    for (auto _ : state) {
        UGCSpace::CUploadFileProgressReponse response;
        // A reply with a different upload id is treated as a failure rather than timed as a
        // success.
        if (!sender.Send(&response) || response.GetUploadId() != kBenchUploadId) {
            state.SkipWithError("no progress reply");
            break;
        }
    }
}

// Real time is used because most of each exchange is spent waiting on the other process, which
// this process's CPU time would miss.
BENCHMARK(BM_RawSocketPingPong)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BusRoundTrip)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Both processes share a scratch root, and so the bus folder.
    BusBenchRoot root;
    if (!root.Ok()) {
        return 1;
    }
    // The socket lives inside the scratch root and is removed with it.
    g_echoPath = root.Path() + "/echo.sock";
    const std::vector<uint8_t> payload = BenchProgressPayload();
    // Block sizes as the two ends make them.
    g_requestBytes = 276 + 4 + 2 * (kBenchKey.size() + 1);
    g_replyBytes = 276 + payload.size();

    BusPeerOptions options;
    options.program = StandinBusAccess::ProgramFolder() + "/buspeer";
    options.folder = root.Path();
    // Tells buspeer to serve a raw echo on the socket with both byte counts, to register as
    // orvclipcore, to stay quiet, and to answer with the progress payload given in hex.
    options.script = "rawecho " + g_echoPath + " " + std::to_string(g_requestBytes) + " " +
                     std::to_string(g_replyBytes) +
                     "\nmodule orvclipcore\nquiet\nreply 5 6 hex:" + record_kinds::Hex(payload) +
                     "\n";
    BusPeerProcess peer;
    if (!peer.Start(options)) {
        // The peer's log is printed so a failed start can be diagnosed.
        std::fprintf(stderr, "buspeer did not start: %s\n", peer.Log().c_str());
        return 1;
    }
    CMessageBusLib lib;  // deroz.dll beside the benchmark
    benchmark::Initialize(&argc, argv);
    // The goal of 1.5 is printed beside the measured ratio.
    BusRatioReporter reporter({{"BM_BusRoundTrip", "BM_RawSocketPingPong"}}, 1.5);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Exits with 1 when no bus was available, even though the benchmarks have already run.
    return theMessageBus != nullptr ? 0 : 1;
}
