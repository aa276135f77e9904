// dtv_host: a stand-in for the host program as the tuning library sees it.
// Test equipment, never installed. It loads Airtuner.dll from its own folder
// (so the library finds PlugIns/Tunerfeed.dll beside it), runs a script of
// export calls, reads the pipe into a file and dumps client-filter reads.
//
//   dtv_host SCRIPT      (or "-" for standard input)
//
// One command a line; each prints "<command> => <result>" on standard
// output. Numbers are decimal or 0x hexadecimal.
//   version | init | reset | removed | pause | resume | pes_pause |
//   pes_resume | tsid | sid                   the export of that name
//   settuner FREQ
//   switch FREQ SID CAA CAB TSID P1 P2 P3 P4
//   create TYPE MODE [PID...]                 the new index
//   close I | clear I | enable I | disable I | addpid I [PID...]
//   read I LEN                                one read; its result
//   collect I FILE BYTES MS                   reads filter I into FILE until it
//                                             holds BYTES or MS have passed
//   pipe open FILE                            connects a reader that writes the
//                                             pipe into FILE; returns once the
//                                             library has taken it
//   pipe close                                the reader lets go
//   pipe wait BYTES MS                        the bytes read so far, once BYTES
//                                             or MS have passed
//   pipe try                                  a second reader tries (100 ms)
//   feed start                                the fake plug-in opens its gate
//   feed wait BYTES MS                        until the fake served BYTES
//   feed unplug | feed plug                   the fake's tuner goes and comes
//   threads [EXPECTED]                        the library's threads by name,
//                                             "read=N feed=N connect=N"; with
//                                             EXPECTED, once they match it (3 s)
//   memory                                    resident and mapped kilobytes
//   sim WORDS                                 the simulated broadcast devices'
//                                             answer (counters, lose, calog)
//   stress THREADS MS [BOUND_MS [SEED]]       THREADS host threads call the
//                                             exports at random for MS
//                                             (host_stress.h); "calls=N
//                                             slowest=MS EXPORT"
//   sleep MS
#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_tunerfeed/control.h"
#include "host_exports.h"
#include "host_stress.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/named_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPipeName = "\\\\.\\Pipe\\vxt_dtv_pipe";

using dtv_host::Bind;
using dtv_host::Exports;

// The library's threads carry these names.
int ThreadsNamed(const std::string& name) {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    while (const dirent* entry = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name) {
            ++count;
        }
    }
    closedir(tasks);
    return count;
}

std::string StatusValue(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            std::string value;
            fields >> value;
            return value;
        }
    }
    return "?";
}

// The host's end of the pipe: reads everything into a file.
class PipeReader {
public:
    ~PipeReader() { Close(); }

    // Connects (retrying while the library's one instance is still taken)
    // and starts reading. The status of the last connect.
    plat::PipeStatus Open(const std::string& file) {
        Close();
        m_out.reset(std::fopen(file.c_str(), "wb"));
        m_bytes = 0;
        plat::PipeStatus status = plat::PipeStatus::NotFound;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            m_client =
                plat::NamedPipeClient::Connect(kPipeName, 100, plat::PipeAccess::Outbound, &status);
            if (m_client) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!m_client) {
            return status;
        }
        m_thread = std::thread([this] { Run(); });
        // The library holds the reader once its pipe-connect thread ended.
        while (ThreadsNamed("dtv-connect") > 0 && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return plat::PipeStatus::Ok;
    }

    void Close() {
        if (m_client) {
            m_client->Close();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_client.reset();
        m_out.reset();
    }

    uint64_t Bytes() const { return m_bytes; }

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };

    void Run() {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            size_t read = 0;
            if (m_client->Read(buffer.data(), buffer.size(), &read) != plat::PipeStatus::Ok ||
                read == 0) {
                return;
            }
            if (m_out) {
                std::fwrite(buffer.data(), 1, read, m_out.get());
                std::fflush(m_out.get());
            }
            m_bytes += read;
        }
    }

    std::unique_ptr<plat::NamedPipeClient> m_client;
    std::unique_ptr<FILE, FileCloser> m_out;
    std::thread m_thread;
    std::atomic<uint64_t> m_bytes{0};
};

class Host {
public:
    Host(const Exports& exports, std::string pluginPath)
        : e(exports), m_pluginPath(std::move(pluginPath)) {}

    std::string Run(const std::string& command, std::istringstream& args) {
        if (command == "version")
            return e.version();
        if (command == "init")
            return Number(e.init());
        if (command == "reset")
            return Number(e.reset());
        if (command == "removed")
            return e.isRemoved() ? "true" : "false";
        if (command == "pause")
            return Number(e.pause());
        if (command == "resume")
            return Number(e.resume());
        if (command == "pes_pause")
            return Number(e.pesPause());
        if (command == "pes_resume")
            return Number(e.pesResume());
        if (command == "tsid")
            return Number(e.currentTsid());
        if (command == "sid")
            return Number(e.currentServiceId());
        if (command == "settuner")
            return Number(e.setTuner(Next(args)));
        if (command == "switch") {
            long v[9];
            for (long& value : v) {
                value = Next(args);
            }
            return Number(e.switchChannel(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
        }
        if (command == "create") {
            const int type = Next(args);
            const int mode = Next(args);
            const std::vector<uint16_t> pids = Pids(args);
            return Number(e.filterCreate(type, mode, static_cast<int>(pids.size()), pids.data()));
        }
        if (command == "addpid") {
            const unsigned index = Next(args);
            const std::vector<uint16_t> pids = Pids(args);
            return Number(e.filterAddPid(index, static_cast<int>(pids.size()), pids.data()));
        }
        if (command == "close")
            return Number(e.filterClose(Next(args)));
        if (command == "clear")
            return Number(e.filterClear(Next(args)));
        if (command == "enable")
            return Number(e.filterEnable(Next(args)));
        if (command == "disable")
            return Number(e.filterDisable(Next(args)));
        if (command == "read") {
            const unsigned index = Next(args);
            std::vector<uint8_t> buffer(static_cast<size_t>(std::max(Next(args), 0l)));
            return Number(e.filterRead(index, buffer.data(), static_cast<int>(buffer.size())));
        }
        if (command == "collect")
            return Collect(args);
        if (command == "pipe")
            return Pipe(args);
        if (command == "feed")
            return Feed(args);
        if (command == "threads") {
            // A thread that has left its body may take a moment to be gone.
            std::string expected;
            std::getline(args >> std::ws, expected);
            const auto end = Clock::now() + std::chrono::seconds(3);
            std::string counts = Threads();
            while (!expected.empty() && counts != expected && !Waited(end)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                counts = Threads();
            }
            return counts;
        }
        if (command == "sim") {
            return Simulator(args);
        }
        if (command == "stress") {
            return Stress(args);
        }
        if (command == "memory") {
            return "rss=" + StatusValue("VmRSS") + " size=" + StatusValue("VmSize");
        }
        if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(Next(args)));
            return "0";
        }
        return "unknown command";
    }

private:
    static long Next(std::istringstream& args) {
        std::string word;
        args >> word;
        return std::strtol(word.c_str(), nullptr, 0);
    }
    static std::vector<uint16_t> Pids(std::istringstream& args) {
        std::vector<uint16_t> pids;
        std::string word;
        while (args >> word) {
            pids.push_back(static_cast<uint16_t>(std::strtol(word.c_str(), nullptr, 0)));
        }
        return pids;
    }
    static std::string Number(long value) { return std::to_string(value); }
    static std::string Threads() {
        return "read=" + Number(ThreadsNamed("dtv-read")) +
               " feed=" + Number(ThreadsNamed("dtv-feed")) +
               " connect=" + Number(ThreadsNamed("dtv-connect"));
    }
    static bool Waited(Clock::time_point end) { return Clock::now() >= end; }

    std::string Collect(std::istringstream& args) {
        const unsigned index = Next(args);
        std::string file;
        args >> file;
        const long wanted = Next(args);
        const auto end = Clock::now() + std::chrono::milliseconds(Next(args));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::vector<char> buffer(64 * 1024);
        long total = 0;
        while (total < wanted && !Waited(end)) {
            const int n = e.filterRead(index, buffer.data(), static_cast<int>(buffer.size()));
            if (n > 0) {
                out.write(buffer.data(), n);
                total += n;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return Number(total);
    }

    std::string Stress(std::istringstream& args) {
        dtv_host::StressOptions options;
        options.threads = static_cast<int>(Next(args));
        options.durationMs = static_cast<uint32_t>(Next(args));
        std::string word;
        if (args >> word) {
            options.boundMs = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 0));
        }
        if (args >> word) {
            options.seed = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 0));
        }
        const dtv_host::StressResult result = dtv_host::Stress(e, options);
        return "calls=" + Number(static_cast<long>(result.calls)) +
               " slowest=" + Number(result.slowestMs) + " " + result.slowestCall;
    }

    std::string Pipe(std::istringstream& args) {
        std::string verb;
        args >> verb;
        if (verb == "open") {
            std::string file;
            args >> file;
            const plat::PipeStatus status = m_reader.Open(file);
            return status == plat::PipeStatus::Ok ? "ok"
                                                  : "failed " + Number(static_cast<int>(status));
        }
        if (verb == "close") {
            m_reader.Close();
            return "0";
        }
        if (verb == "wait") {
            const uint64_t wanted = static_cast<uint64_t>(Next(args));
            const auto end = Clock::now() + std::chrono::milliseconds(Next(args));
            while (m_reader.Bytes() < wanted && !Waited(end)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return Number(static_cast<long>(m_reader.Bytes()));
        }
        if (verb == "try") {
            plat::PipeStatus status = plat::PipeStatus::Ok;
            auto second =
                plat::NamedPipeClient::Connect(kPipeName, 100, plat::PipeAccess::Outbound, &status);
            return second ? "connected" : (status == plat::PipeStatus::Busy ? "busy" : "failed");
        }
        return "unknown pipe verb";
    }

    std::string Feed(std::istringstream& args) {
        // The library loaded the plug-in already; this finds that copy.
        void* plugin = dlopen(m_pluginPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (plugin == nullptr) {
            return "no plug-in loaded";
        }
        auto start =
            reinterpret_cast<FakeTunerfeedStartFunction>(dlsym(plugin, FAKE_TUNERFEED_START));
        auto served =
            reinterpret_cast<FakeTunerfeedServedFunction>(dlsym(plugin, FAKE_TUNERFEED_SERVED));
        auto unplug =
            reinterpret_cast<FakeTunerfeedUnplugFunction>(dlsym(plugin, FAKE_TUNERFEED_UNPLUG));
        std::string verb;
        args >> verb;
        std::string result = "no control";
        if (verb == "start" && start != nullptr) {
            start();
            result = "0";
        } else if ((verb == "unplug" || verb == "plug") && unplug != nullptr) {
            unplug(verb == "unplug" ? 1 : 0);
            result = "0";
        } else if (verb == "wait" && served != nullptr) {
            const uint64_t wanted = static_cast<uint64_t>(Next(args));
            const auto end = Clock::now() + std::chrono::milliseconds(Next(args));
            while (served() < wanted && !Waited(end)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            result = Number(static_cast<long>(served()));
        }
        dlclose(plugin);
        return result;
    }

    // The broadcast layer the real plug-in loaded into this process.
    static std::string Simulator(std::istringstream& args) {
        std::string words;
        std::getline(args >> std::ws, words);
        void* layer = dlopen("libvxtbda.so", RTLD_NOW | RTLD_NOLOAD);
        if (layer == nullptr) {
            return "no simulator loaded";
        }
        using Command = int (*)(const char*, char*, int);
        auto command = reinterpret_cast<Command>(dlsym(layer, "vxt_bda_sim_command"));
        std::string answer(4096, '\0');
        if (command != nullptr) {
            command(words.c_str(), answer.data(), static_cast<int>(answer.size()));
        }
        dlclose(layer);
        return command != nullptr ? answer.c_str() : "no simulator";
    }

    const Exports& e;
    std::string m_pluginPath;
    PipeReader m_reader;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dtv_host SCRIPT|-\n");
        return 2;
    }
    // The library beside the program, as the host has it.
    std::string folder = plat::GetModuleFileNameA();
    folder = folder.substr(0, folder.rfind('\\'));
    plat::LibraryHandle library = plat::LoadLibrary(folder + "\\Airtuner.dll");
    if (library == nullptr) {
        std::fprintf(stderr, "dtv_host: %s\n", plat::LastLibraryError().c_str());
        return 2;
    }
    Exports exports{};
    if (!Bind(library, &exports)) {
        return 2;
    }
    std::ifstream file;
    std::istream* script = &std::cin;
    if (std::string(argv[1]) != "-") {
        file.open(argv[1]);
        script = &file;
    }
    Host host(exports, plat::fs::Native(folder + "\\PlugIns\\Tunerfeed.dll"));
    std::string line;
    while (std::getline(*script, line)) {
        std::istringstream args(line);
        std::string command;
        if (!(args >> command) || command[0] == '#') {
            continue;
        }
        const std::string result = host.Run(command, args);
        std::printf("%s => %s\n", line.c_str(), result.c_str());
        std::fflush(stdout);
    }
    return 0;
}
