// Scratch set-up shared by the updater benchmarks: a temporary root for the
// platform's folders, the log in a scratch folder, an updater configuration
// whose user-data folder lies in that root, and memory and shell helpers.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/event_queue.h"
#include "updater/update_config.h"

namespace updater_bench {

// The scratch root (VXT_ROOT); made on the first call, removed by Cleanup().
inline const std::string& Root() {
    static const std::string root = [] {
        std::string folder =
            (std::filesystem::temp_directory_path() / "updater-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        setenv("VXT_ROOT", folder.c_str(), 1);
        std::filesystem::create_directories(folder + "/work");
        if (chdir((folder + "/work").c_str()) != 0) {
            std::perror("chdir");
            std::exit(1);
        }
        return folder;
    }();
    return root;
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Reads a configuration whose user-data folder is Root()/userdata, and
// creates the updater's event queue.
inline void SetUpUpdater(const std::string& server) {
    const std::string path = Root() + "/updatecfg.xml";
    WriteText(path, "<updatecfg><server>" + server + "</server><userdata>" + Root() +
                        "/userdata</userdata><loglevel>0</loglevel></updatecfg>");
    if (CUpdateConfig::GetInstance().Init(CTextString(path)) != 0) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    CEventQueue::GetInstance().SetName(CTextString("updater_bench_" + std::to_string(getpid())));
    CEventQueue::GetInstance().Create();
}

// Peak resident memory of this process so far (VmHWM), in MiB.
inline double PeakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

inline bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

inline void Cleanup() {
    std::error_code ec;
    std::filesystem::remove_all(Root(), ec);
}

}  // namespace updater_bench
