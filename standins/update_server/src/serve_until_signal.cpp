/*
 * Keeps a server process alive until SIGINT or SIGTERM arrives, appending newly recorded requests
 * to a log file as it waits. InstallStopSignals must run first, so that its handler sets the flag
 * this loop polls every 50 ms.
 */
#include "update_server/serve_until_signal.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace standin {

namespace {

// Only the signal handler writes this; volatile sig_atomic_t is the type the C standard lets a
// handler write.
volatile sig_atomic_t g_quit = 0;

void OnSignal(int) {
    g_quit = 1;
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// written counts the requests already logged. Each pass reopens the log for appending and writes
// only the new tail as "METHOD target"; with 3 logged and 5 recorded, it writes entries 3 and 4.
// If the open fails, written stays put and those entries are tried again on the next pass.
void ServeUntilSignal(const UpdateServer& server, const std::string& logFile) {
    size_t written = 0;
    while (g_quit == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (logFile.empty()) {
            continue;
        }
        const auto requests = server.Requests();
        if (requests.size() == written) {
            continue;
        }
        if (FILE* log = std::fopen(logFile.c_str(), "ab")) {
            for (; written < requests.size(); ++written) {
                std::fprintf(log, "%s %s\n", requests[written].method.c_str(),
                             requests[written].target.c_str());
            }
            std::fclose(log);
        }
    }
}

}  // namespace standin
