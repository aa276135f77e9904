// The stand-in update server as a program, for end-to-end tests and the demo.
//
//   update_server --root FOLDER [--cert FILE --key FILE] [--log FILE]
//
// Prints its port on the first line of standard output, then serves until it
// gets SIGINT or SIGTERM. With --log it appends one line per request:
// "METHOD TARGET".
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "update_server/update_server.h"

namespace {

volatile sig_atomic_t g_quit = 0;

void OnSignal(int) {
    g_quit = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: update_server --root FOLDER [--cert FILE --key FILE] [--log FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    standin::ServerOptions options;
    std::string logFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--root") {
            options.root = argv[++i];
        } else if (arg == "--cert") {
            options.certFile = argv[++i];
        } else if (arg == "--key") {
            options.keyFile = argv[++i];
        } else if (arg == "--log") {
            logFile = argv[++i];
        } else {
            return Usage();
        }
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    standin::UpdateServer server(options);
    if (!server.Start()) {
        std::fprintf(stderr, "update_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%d\n", server.Port());
    std::fflush(stdout);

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
    server.Stop();
    return 0;
}
