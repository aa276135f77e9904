// A small program that process tests copy under chosen names ("VextoraTV.exe")
// and start. It records how it was started, then stays alive for a while.
//   VXT_PROBE_OUT       file to write (a "%p" in it becomes the process id):
//                       "cwd=", "show=" and one "arg=" line per argument;
//                       when it was launched with a whole command line, also
//                       "commandline=" and "libpath=" before the arguments
//   VXT_PROBE_SLEEP_MS  how long to stay alive (default 30000)
//   VXT_PROBE_EXE       when set, an "exe=" line (its own file) comes first
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (const char* out = std::getenv("VXT_PROBE_OUT"); out != nullptr && *out != '\0') {
        std::string path = out;
        if (const size_t at = path.find("%p"); at != std::string::npos) {
            path.replace(at, 2, std::to_string(getpid()));
        }
        const std::string temporary = path + ".part";
        if (FILE* file = std::fopen(temporary.c_str(), "w")) {
            char cwd[4096] = {};
            if (getcwd(cwd, sizeof(cwd)) == nullptr) {
                cwd[0] = '\0';
            }
            if (std::getenv("VXT_PROBE_EXE") != nullptr) {
                char exe[4096] = {};
                const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
                std::fprintf(file, "exe=%s\n", n > 0 ? exe : "");
            }
            const char* show = std::getenv("VXT_SHOW_COMMAND");
            std::fprintf(file, "cwd=%s\nshow=%s\n", cwd, show != nullptr ? show : "");
            if (const char* line = std::getenv("VXT_COMMAND_LINE"); line != nullptr) {
                const char* libraries = std::getenv("LD_LIBRARY_PATH");
                std::fprintf(file, "commandline=%s\nlibpath=%s\n", line,
                             libraries != nullptr ? libraries : "");
            }
            for (int i = 1; i < argc; ++i) {
                std::fprintf(file, "arg=%s\n", argv[i]);
            }
            std::fclose(file);
            std::rename(temporary.c_str(), path.c_str());  // readers see it whole
        }
    }
    const char* sleepText = std::getenv("VXT_PROBE_SLEEP_MS");
    const long sleepMs = sleepText != nullptr ? std::atol(sleepText) : 30000;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    return 0;
}
