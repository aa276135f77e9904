// The demo's update server: the stand-in server with every file under
// <root>/files/ answered after a pause, so that the progress dialog is seen
// between two files, and the version queries after another, so that the
// first message is seen.
//
//   skylift_demo_server --root FOLDER --log FILE --file-delay-ms N --query-delay-ms M
//
// Prints its port on the first line, then serves until SIGINT or SIGTERM.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "update_server/serve_until_signal.h"
#include "update_server/update_server.h"

int main(int argc, char** argv) {
    std::string root;
    std::string logFile;
    long delayMs = 0;
    long queryDelayMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--root") {
            root = argv[i + 1];
        } else if (option == "--log") {
            logFile = argv[i + 1];
        } else if (option == "--file-delay-ms") {
            delayMs = std::atol(argv[i + 1]);
        } else if (option == "--query-delay-ms") {
            queryDelayMs = std::atol(argv[i + 1]);
        }
    }
    if (root.empty()) {
        std::fprintf(stderr,
                     "usage: %s --root FOLDER [--log FILE] [--file-delay-ms N] "
                     "[--query-delay-ms M]\n",
                     argv[0]);
        return 2;
    }
    standin::InstallStopSignals();

    standin::ServerOptions options;
    options.root = root;
    standin::UpdateServer server(options);
    if (!server.Start()) {
        std::fprintf(stderr, "demo server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const std::filesystem::path files = std::filesystem::path(root) / "files";
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(files, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            standin::Reply reply;
            reply.delay = std::chrono::milliseconds(delayMs);
            const std::string path = "/" + std::filesystem::relative(it->path(), root).string();
            server.Script(path, std::vector<standin::Reply>(4, reply));
        }
    }
    standin::Reply query;  // no body: the version file the query names
    query.delay = std::chrono::milliseconds(queryDelayMs);
    server.Script("/version.php", std::vector<standin::Reply>(4, query));
    std::printf("%d\n", server.Port());
    std::fflush(stdout);

    standin::ServeUntilSignal(server, logFile);
    server.Stop();
    return 0;
}
