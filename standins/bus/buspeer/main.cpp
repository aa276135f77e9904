// buspeer: modules of the player package played by a process of its own
// on the stand-in bus, as a script says (peer_script.h); every message,
// reply and refusal goes to a log.
//
//   buspeer --script FILE --log FILE [--bus LIBRARY]
//
// LIBRARY defaults to deroz.dll beside the program. The log's first line
// after the start is "ready"; SIGTERM or SIGINT unregisters the modules
// and ends the program, as does the end of the process that started it.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bus_standin/deroz_standin.h"
#include "peer_log.h"
#include "peer_script.h"
#include "platform/library.h"
#include "raw_echo.h"
#include "scripted_module.h"

namespace {

PeerLog g_log;

void LogEvent(const char* line) {
    g_log.Line(std::string("event ") + line);
}

std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    const std::string exe(path.data(), n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.find_last_of('/'));
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "buspeer: %s\n", text.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    std::string logPath;
    std::string busPath = ProgramFolder() + "/deroz.dll";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--script") {
            scriptPath = argv[i + 1];
        } else if (option == "--log") {
            logPath = argv[i + 1];
        } else if (option == "--bus") {
            busPath = argv[i + 1];
        } else {
            return Fail("unknown option " + option);
        }
    }
    if (scriptPath.empty() || logPath.empty() || !g_log.Open(logPath)) {
        return Fail("usage: buspeer --script FILE --log FILE [--bus LIBRARY]");
    }
    std::stringstream text;
    text << std::ifstream(scriptPath).rdbuf();
    std::string error;
    const auto script = ParsePeerScript(text.str(), &error);
    if (!script) {
        return Fail("bad script, " + error);
    }

    // Ends with its starter; the signals are taken by sigwait below, so
    // every thread made from here on leaves them blocked.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    plat::LibraryHandle library = plat::LoadLibrary(busPath);
    auto getObject = reinterpret_cast<DllGetOrvObjectFunc>(
        library != nullptr ? plat::GetProcAddress(library, BUS_EXPORT_NAME) : nullptr);
    auto blockSize = reinterpret_cast<DerozStandinBlockSizeFunc>(
        library != nullptr ? plat::GetProcAddress(library, DEROZ_STANDIN_BLOCK_SIZE) : nullptr);
    auto setSink = reinterpret_cast<DerozStandinSetEventSinkFunc>(
        library != nullptr ? plat::GetProcAddress(library, DEROZ_STANDIN_SET_EVENT_SINK) : nullptr);
    void* bus = nullptr;
    if (getObject == nullptr || blockSize == nullptr || setSink == nullptr ||
        getObject(BUS_OBJECT_MESSAGE_BUS, &bus) != 0) {
        return Fail("cannot bind the bus " + busPath + ": " + plat::LastLibraryError());
    }
    setSink(LogEvent);
    PeerContext context;
    context.bus = static_cast<IMessageBus*>(bus);
    context.log = &g_log;
    context.blockSize = blockSize;

    for (const RawEcho& echo : script->echoes) {
        if (!StartRawEcho(echo)) {
            return Fail("cannot serve " + echo.path);
        }
    }
    std::vector<std::unique_ptr<ScriptedModule>> modules;
    for (const ModuleScript& moduleScript : script->modules) {
        modules.push_back(std::make_unique<ScriptedModule>(moduleScript, context));
        const int32_t result = context.bus->lpVtbl->RegisterModule(
            context.bus, moduleScript.name.c_str(), modules.back()->Interface());
        g_log.Line("registered " + moduleScript.name + " result=" + std::to_string(result));
    }
    g_log.Line("ready pid=" + std::to_string(getpid()));

    std::vector<std::thread> timers;
    for (size_t i = 0; i < script->modules.size(); ++i) {
        for (const TimedMessage& timed : script->modules[i].timed) {
            ScriptedModule* module = modules[i].get();
            timers.emplace_back([module, timed] {
                std::this_thread::sleep_for(std::chrono::milliseconds(timed.delayMs));
                module->Deliver(timed.message, timed.send);
            });
        }
    }
    for (std::thread& timer : timers) {
        timer.detach();
    }

    int signal = 0;
    sigwait(&stop, &signal);
    for (const auto& module : modules) {
        context.bus->lpVtbl->UnregisterModule(context.bus, module->Name().c_str());
    }
    g_log.Line("stopped");
    // The bus goes with the process's end (its socket file too).
    std::exit(0);
}
