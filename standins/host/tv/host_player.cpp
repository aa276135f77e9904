/*
 * Lets command lines load player libraries and call their exports, and supplies the host callbacks
 * those libraries query. LoadPlayer records a library under the build word whose Show export it
 * has, and registers GetState, SetState and GetEpg with it. A call line names an export:
 * FindExport finds it in the loaded libraries, Suffix strips the build word, and RunExport
 * converts the text arguments to the types that suffix's signature takes, calls the export and
 * returns the result as a number. Calls may run on the loop thread or on detached threads, so the
 * host state is atomic and the library map is guarded by g_librariesLock.
 */
#include "host_player.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_log.h"
#include "host_window.h"
#include "platform/library.h"
#include "platform/ui/message.h"
#include "player/deck_exports.h"

namespace host {
namespace {

constexpr const char* kWords[] = {"Tunedeck", "Castdeck"};

// Values the callbacks report and change; volume starts at 60.
struct HostState {
    std::atomic<int> topMost{0};
    std::atomic<int> fullScreen{0};
    std::atomic<int> volume{60};
    std::atomic<int> muted{0};
};

HostState& State() {
    // Allocated once and never destroyed, so callbacks that arrive during process exit still find
    // it.
    static HostState* state = new HostState;
    return *state;
}

std::mutex g_librariesLock;
// Maps a build word to its library handle, is likewise never destroyed, and is touched only under
// g_librariesLock.
std::map<std::string, plat::LibraryHandle>& Libraries() {
    static auto* libraries = new std::map<std::string, plat::LibraryHandle>;
    return *libraries;
}

int32_t GetState(int32_t what) {
    LogEvent("getstate " + std::to_string(what));
    HostState& state = State();
    switch (what) {
        case 1:
            return state.topMost;
        case 2:
            return state.fullScreen;
        case 3:
            // A muted host reports volume 0 while keeping the stored level.
            return state.muted ? 0 : state.volume.load();
        default:
            return 0;
    }
}

void SetState(int32_t what, float value) {
    std::ostringstream line;
    line << "setstate " << what << " " << value;
    LogEvent(line.str());
    HostState& state = State();
    if (what == 1) {
        // Setting 1 toggles top-most whatever the value; 3 stores the volume truncated to an int;
        // 4 toggles mute; any other setting, full screen included, is only logged.
        state.topMost = !state.topMost;
    } else if (what == 3) {
        state.volume = static_cast<int>(value);
    } else if (what == 4) {
        state.muted = !state.muted;
    }
}

int32_t GetEpg(char* channel, char* current, char* next, int32_t size) {
    const std::string name = channel != nullptr ? channel : "";
    LogEvent("getepg " + name);
    if (current == nullptr || next == nullptr || size <= 0) {
        return -1;
    }
    // snprintf truncates to size bytes including the terminator; a null channel gives "Now on "
    // with an empty name.
    std::snprintf(current, static_cast<size_t>(size), "Now on %s", name.c_str());
    std::snprintf(next, static_cast<size_t>(size), "Next on %s", name.c_str());
    return 0;
}

std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::istringstream in{std::string(text)};
    for (std::string token; in >> token;) {
        tokens.push_back(token);
    }
    return tokens;
}

// "-" is a null text.
const char* TextOrNull(const std::vector<std::string>& args, size_t i) {
    return i < args.size() && args[i] != "-" ? args[i].c_str() : nullptr;
}

long long NumberAt(const std::vector<std::string>& args, size_t i) {
    // Base 0 reads "0x10" as 16 and "010" as 8; a missing argument counts as 0.
    return i < args.size() ? std::strtoll(args[i].c_str(), nullptr, 0) : 0;
}

void* FindExport(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_librariesLock);
    // Libraries are searched in map order, by build word, and the first one that exports the name
    // wins.
    for (const auto& [word, library] : Libraries()) {
        if (void* symbol = plat::GetProcAddress(library, name.c_str())) {
            return symbol;
        }
    }
    return nullptr;
}

// The export's name without its build word, or empty when it names none.
std::string Suffix(const std::string& name) {
    for (const char* word : kWords) {
        const std::string plain(word);
        if (name.rfind(plain, 0) == 0) {
            return name.substr(plain.size());
        }
        // "is" + build word + "Msg" yields "isMsg", so the message export is recognised whatever
        // its build word.
        if (name.rfind("is" + plain, 0) == 0) {
            return "is" + name.substr(plain.size() + 2);
        }
    }
    return {};
}

std::optional<long long> RunExport(const std::string& name, const std::vector<std::string>& a) {
    void* symbol = FindExport(name);
    const std::string suffix = Suffix(name);
    // A name without a build word is refused even when some library exports it.
    if (symbol == nullptr || suffix.empty()) {
        return std::nullopt;
    }
    if (suffix == "Show") {
        // "main" as the first argument passes the main window as parent; anything else passes
        // none.
        const DeckWindow parent = !a.empty() && a[0] == "main" ? MainWindow().value : 0;
        return reinterpret_cast<DeckShowFn>(symbol)(parent, TextOrNull(a, 1), TextOrNull(a, 2),
                                                    nullptr);
    }
    if (suffix == "Play") {
        return reinterpret_cast<DeckPlayFn>(symbol)(TextOrNull(a, 0));
    }
    if (suffix == "ShowWindow") {
        return reinterpret_cast<DeckShowWindowFn>(symbol)(static_cast<int32_t>(NumberAt(a, 0)));
    }
    if (suffix == "ShowOSDWindow") {
        return reinterpret_cast<DeckShowOsdFn>(symbol)(static_cast<int32_t>(NumberAt(a, 0)));
    }
    if (suffix == "SetPos") {
        // Fewer than four numbers call SetPos with a null rectangle.
        if (a.size() < 4) {
            return reinterpret_cast<DeckSetPosFn>(symbol)(0, nullptr);
        }
        const DeckRect rect{
            static_cast<int32_t>(NumberAt(a, 0)), static_cast<int32_t>(NumberAt(a, 1)),
            static_cast<int32_t>(NumberAt(a, 2)), static_cast<int32_t>(NumberAt(a, 3))};
        return reinterpret_cast<DeckSetPosFn>(symbol)(0, &rect);
    }
    if (suffix == "SetChannel") {
        return reinterpret_cast<DeckSetChannelFn>(symbol)(TextOrNull(a, 0));
    }
    if (suffix == "SetLocalizeStringPath") {
        return reinterpret_cast<DeckSetStringPathFn>(symbol)(TextOrNull(a, 0));
    }
    if (suffix == "EPGInit" || suffix == "EPGShow") {
        return reinterpret_cast<DeckEpgTextFn>(symbol)(TextOrNull(a, 0),
                                                       static_cast<int32_t>(NumberAt(a, 1)));
    }
    // The register exports get the host's callback only when the first argument is "host";
    // otherwise they are called with null.
    const bool host = !a.empty() && a[0] == "host";
    if (suffix == "RegisterCallBackGetState") {
        return reinterpret_cast<DeckRegisterGetStateFn>(symbol)(host ? GetState : nullptr);
    }
    if (suffix == "RegisterCallBackSetState") {
        return reinterpret_cast<DeckRegisterSetStateFn>(symbol)(host ? SetState : nullptr);
    }
    if (suffix == "RegisterCallBackGetEPG") {
        return reinterpret_cast<DeckRegisterGetEpgFn>(symbol)(host ? GetEpg : nullptr);
    }
    if (suffix == "isMsg") {
        return reinterpret_cast<DeckIsMsgFn>(symbol)(0, static_cast<uint32_t>(NumberAt(a, 0)),
                                                     static_cast<uintptr_t>(NumberAt(a, 1)));
    }
    if (suffix == "InitMsgVctor" || suffix == "InitManagerVctor") {
        reinterpret_cast<DeckInitFn>(symbol)();
        return 0;
    }
    if (suffix == "GetWndHandle" || suffix == "GetParentHandle") {
        const DeckWindow window = reinterpret_cast<DeckGetWindowFn>(symbol)();
        // The returned window is reported as 0 for none, -2 for the main window and 1 for any
        // other.
        return window == 0 ? 0 : window == MainWindow().value ? -2 : 1;  // null, main, other
    }
    // Any other suffix is called as a function without arguments.
    return reinterpret_cast<DeckVoidFn>(symbol)();
}

bool CallLine(std::string_view line) {
    std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) {
        return false;
    }
    const std::string name = tokens.front();
    tokens.erase(tokens.begin());
    const std::optional<long long> result = RunExport(name, tokens);
    if (!result) {
        return false;
    }
    // The result goes only to the log, which is where the caller reads it.
    LogEvent("result " + name + " " + std::to_string(*result));
    return true;
}

}  // namespace

bool LoadPlayer(std::string_view path) {
    const plat::LibraryHandle library = plat::LoadLibrary(path);
    if (!library) {
        return false;
    }
    for (const char* word : kWords) {
        const std::string prefix(word);
        // The library is accepted under the first build word whose Show export it has; a later
        // library with the same word replaces the earlier map entry.
        if (plat::GetProcAddress(library, (prefix + "Show").c_str()) == nullptr) {
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(g_librariesLock);
            Libraries()[prefix] = library;
        }
        // Host callbacks are registered at load, so the player can query the host before any call
        // command.
        reinterpret_cast<DeckRegisterGetStateFn>(
            plat::GetProcAddress(library, (prefix + "RegisterCallBackGetState").c_str()))(GetState);
        reinterpret_cast<DeckRegisterSetStateFn>(
            plat::GetProcAddress(library, (prefix + "RegisterCallBackSetState").c_str()))(SetState);
        reinterpret_cast<DeckRegisterGetEpgFn>(
            plat::GetProcAddress(library, (prefix + "RegisterCallBackGetEPG").c_str()))(GetEpg);
        LogEvent("loaded " + prefix);
        return true;
    }
    return false;
}

bool CallPlayerExport(std::string_view line) {
    return CallLine(line);
}

bool CallPlayerExportOnThread(std::string_view line) {
    // The line is copied because the view need not outlive the command. The command reports
    // success before the call has run, and the result reaches the log only when the thread gets
    // there.
    std::thread([text = std::string(line)] { CallLine(text); }).detach();
    return true;
}

bool CallPlayerExportRepeatedly(std::string_view line) {
    std::istringstream words{std::string(line)};
    unsigned times = 0;
    if (!(words >> times)) {
        return false;
    }
    std::string rest;
    std::getline(words, rest);
    // "3 NAME ARGS" calls NAME three times on a detached thread; the single results are dropped
    // and only "repeated NAME 3" is logged.
    std::thread([times, rest] {
        std::vector<std::string> tokens = Tokens(rest);
        if (tokens.empty()) {
            return;
        }
        const std::string name = tokens.front();
        tokens.erase(tokens.begin());
        for (unsigned i = 0; i < times; ++i) {
            RunExport(name, tokens);
        }
        LogEvent("repeated " + name + " " + std::to_string(times));
    }).detach();
    return true;
}

bool SetHostVolume(std::string_view value) {
    // Non-numeric text sets the volume to 0.
    State().volume = std::atoi(std::string(value).c_str());
    return true;
}

bool PressKey(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string kind;
    unsigned key = 0;
    unsigned times = 1;
    // "key 13 3" posts three WM_KEYDOWN messages with key code 13; "syskey" posts WM_SYSKEYDOWN
    // instead.
    if (!(words >> kind >> key) || (kind != "key" && kind != "syskey")) {
        return false;
    }
    words >> times;  // optional: presses posted in one go
    // As the keyboard would: to the main window, through whatever loop runs.
    bool posted = true;
    // At most 100 posts are made; every post is attempted, and the result is false if any of them
    // failed.
    for (unsigned i = 0; i < times && i < 100; ++i) {
        posted = plat::ui::PostMessage(
                     MainWindow(), kind == "key" ? plat::ui::WM_KEYDOWN : plat::ui::WM_SYSKEYDOWN,
                     key, 0) &&
                 posted;
    }
    return posted;
}

}  // namespace host
