// The stand-in update server as a program, for end-to-end tests and the demo.
//
//   update_server --root FOLDER [--cert FILE --key FILE] [--log FILE]
//
// Prints its port on the first line of standard output, then serves until it
// gets SIGINT or SIGTERM. With --log it appends one line per request:
// "METHOD TARGET".
#include <cstdio>
#include <cstring>
#include <string>

#include "update_server/serve_until_signal.h"
#include "update_server/update_server.h"

namespace {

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
    standin::InstallStopSignals();

    standin::UpdateServer server(options);
    if (!server.Start()) {
        std::fprintf(stderr, "update_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%d\n", server.Port());
    std::fflush(stdout);

    standin::ServeUntilSignal(server, logFile);
    server.Stop();
    return 0;
}
