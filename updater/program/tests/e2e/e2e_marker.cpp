// Test equipment for the updater's end-to-end tests: a program that records
// that it ran. Copied under the names of the host program, of a program that
// an update runs, or of an updater that the restart helper must end.
//
// Each start appends one line to "<own path>.started": the working folder,
// then the arguments, separated by tabs. With E2E_MARKER_SLEEP_MS set it then
// sleeps that long (to be ended by someone else).
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) {
        return 1;
    }
    char cwd[PATH_MAX] = {};
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
        cwd[0] = '\0';
    }
    {
        std::ofstream marker(std::string(self) + ".started", std::ios::app);
        marker << cwd;
        for (int i = 1; i < argc; ++i) {
            marker << '\t' << argv[i];
        }
        marker << '\n';
    }
    if (const char* sleep = std::getenv("E2E_MARKER_SLEEP_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(sleep)));
    }
    return 0;
}
