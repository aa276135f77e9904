// duvovuraru-rid32.exe, the stand-in for the external Flash player: test
// equipment that speaks the bridge's protocol between real processes. It
// checks what the bridge gave it (names, mapping size, header, parent),
// opens the three objects by name, renders its test pattern under the frame
// mutex at a set rate and sets the frame event after each frame, logs its
// command line and every command, and writes scripted replies.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

#include "command_log.h"
#include "flash_player/exit_codes.h"
#include "flash_player/pattern.h"
#include "platform/ipc_event.h"
#include "platform/ipc_mutex.h"
#include "platform/process.h"
#include "platform/shared_mapping.h"
#include "player_options.h"
#include "reply_script.h"

namespace {

using namespace flash_player;

// The only size accepted, both as the ms= text and as the opened mapping's real size.
constexpr uint64_t kMappingSize = 10486785;
// Pixel rows start this many bytes into the mapping, right after the header.
constexpr size_t kHeaderSize = 1024;

// The host may rewrite header fields at any time. Each field is read once with an atomic load, so
// a value is never torn.
int32_t Field(const uint8_t* header, size_t offset) {
    return std::atomic_ref<int32_t>(
               *reinterpret_cast<int32_t*>(const_cast<uint8_t*>(header) + offset))
        .load(std::memory_order_relaxed);
}

uint64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// One frame into the mapping, with the geometry the header holds now; a
// geometry that does not fit the mapping is not drawn.
void DrawFrame(uint8_t* mapping, uint32_t frame, bool stamp) {
    const int32_t width = Field(mapping, 12);
    const int32_t height = Field(mapping, 16);
    const int32_t pitch = Field(mapping, 28);
    // The arithmetic is done in 64 bits so pitch times height cannot overflow. For example, width
    // 640, height 480 and pitch 2560 need 1,228,800 bytes and are drawn; pitch 2000 is below 4
    // times 640 and the frame is skipped.
    const bool fits = width > 0 && height > 0 && pitch >= 4 * int64_t{width} &&
                      int64_t{pitch} * height <= static_cast<int64_t>(kMappingSize - kHeaderSize);
    if (!fits) {
        return;
    }
    uint8_t* pixels = mapping + kHeaderSize;
    RenderFrame(pixels, width, height, pitch, frame);
    if (stamp) {
        // Stamp mode overwrites the first 8 pixel bytes, where the frame number would be, with the
        // time. The release store publishes the finished frame to a reader that loads this value.
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(pixels))
            .store(MonotonicNanoseconds(), std::memory_order_release);
    }
}

void RenderLoop(uint8_t* mapping, plat::IpcMutex& mutex, plat::IpcEvent& event, int fps,
                bool stamp) {
    // The period is in whole microseconds, so 30 fps gives 33333 µs. fps is greater than zero
    // here, because main starts the loop only in that case.
    const auto period = std::chrono::microseconds(1'000'000 / fps);
    auto next = std::chrono::steady_clock::now();
    for (uint32_t frame = 1;; ++frame) {
        // An abandoned mutex is owned all the same, so rendering goes on after a previous holder
        // died. On a timeout the frame is skipped but its number is still used up.
        const plat::WaitResult taken = mutex.Wait(1000);
        if (taken == plat::WaitResult::Signaled || taken == plat::WaitResult::Abandoned) {
            DrawFrame(mapping, frame, stamp);
            mutex.Release();
            // The event is set only after the mutex is released, so a woken reader can take the
            // mutex at once.
            event.Set();
        }
        // Deadlines build up from the start time, so slow frames do not drift the rate. A late
        // frame makes sleep_until return immediately.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const PlayerOptions options = ParseOptions(argc, argv);
    CommandLog log(options.log);
    // The identity and environment are logged before the options are checked, so even a bad launch
    // leaves a record.
    log.Line("pid=" + std::to_string(getpid()));
    log.Line("commandline=" + plat::LaunchedCommandLine().value_or("(not launched)"));
    char cwd[4096] = {};
    log.Line(std::string("cwd=") + (getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : ""));
    const char* libraries = std::getenv("LD_LIBRARY_PATH");
    log.Line(std::string("libpath=") + (libraries != nullptr ? libraries : ""));
    if (!options.complete()) {
        log.Line("exit usage");
        return kExitUsage;
    }

    plat::IpcEvent event = plat::IpcEvent::Open("vqevent-" + options.ipcName);
    plat::IpcMutex mutex = plat::IpcMutex::Open(options.mutexName);
    plat::SharedMapping mapping = plat::SharedMapping::Open(options.mappingName);
    if (!event || !mutex || !mapping) {
        log.Line("exit objects");
        return kExitNoObjects;
    }
    // The ms= text must be exactly the decimal size, so a value like "010486785" is rejected.
    if (options.mappingSize != std::to_string(kMappingSize) || mapping.size() != kMappingSize) {
        log.Line("exit size");
        return kExitWrongSize;
    }
    plat::MappedView view = mapping.Map();
    auto* header = static_cast<uint8_t*>(view.data());
    if (header == nullptr || std::memcmp(header, "VQFLASH1", 8) != 0) {
        log.Line("exit magic");
        return kExitWrongMagic;
    }
    uint32_t hostPid = 0;
    // The host's process id sits 8 bytes in, right after the magic, and is read in native byte
    // order.
    std::memcpy(&hostPid, header + 8, sizeof(hostPid));
    if (hostPid != static_cast<uint32_t>(getppid())) {
        log.Line("exit parent");
        return kExitWrongParent;
    }

    const int holdMs = options.dieHoldingMs > 0 ? options.dieHoldingMs : options.holdMs;
    // Holding needs the mutex free at once: only Signaled is accepted, and an abandoned or busy
    // mutex exits.
    if (holdMs > 0 && mutex.Wait(0) != plat::WaitResult::Signaled) {
        log.Line("exit hold");
        return kExitNoObjects;
    }
    CommandBoard board;
    // The reply script starts before any holding, so replies still flow while the mutex is kept.
    std::thread([&] { RunReplyScript(options.replies, board, log); }).detach();
    if (options.dieHoldingMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.dieHoldingMs));
        log.Line("exit holding");
        // _exit skips every destructor, so the mutex is left held by a dead process. The log
        // survives because every line is flushed as it is written.
        _exit(kExitDiedHolding);
    }
    if (options.holdMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.holdMs));
        mutex.Release();
    }
    if (options.fps > 0) {
        // Every later exit goes through _exit and main never returns, so the references these
        // detached threads keep into main's locals stay valid.
        std::thread([&] { RenderLoop(header, mutex, event, options.fps, options.stamp); }).detach();
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        log.Line("command " + line);
        board.Saw(line);
        // With ignoreStop set, STOP is only logged and passed to the board.
        if (line == "STOP" && !options.ignoreStop) {
            log.Line("exit stop");
            _exit(kExitStopped);
        }
    }
    // End of input also exits with kExitStopped, after its own log line.
    log.Line("exit input");
    _exit(kExitStopped);
}
