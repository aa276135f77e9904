// A program for the process actions' tests: writes its arguments and working
// folder to a marker file, then sleeps until it is ended (at most a minute).
//   Sleeper.exe [--marker FILE] [--sleep-ms N] [anything else]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::string marker;
    long sleepMs = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--marker") {
            marker = argv[i + 1];
        } else if (std::string(argv[i]) == "--sleep-ms") {
            sleepMs = std::strtol(argv[i + 1], nullptr, 10);
        }
    }
    if (!marker.empty()) {
        const std::string temporary = marker + ".tmp";
        if (FILE* out = std::fopen(temporary.c_str(), "wb")) {
            char cwd[4096] = {};
            std::fprintf(out, "cwd=%s\n", getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "");
            for (int i = 1; i < argc; ++i) {
                std::fprintf(out, "arg=%s\n", argv[i]);
            }
            std::fclose(out);
            std::rename(temporary.c_str(), marker.c_str());  // whole or not at all
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(sleepMs, 60000L)));
    return 0;
}
