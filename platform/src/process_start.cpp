// Starting programs: shell-execute style, the simple command-line start and
// the create-process-style launch with standard handles on pipes.
// Programs are spawned directly with their arguments split by Windows rules;
// no shell ever sees the text. Each child is reaped by a waiter thread, so
// none stays a zombie, and its exit status is kept for WaitForProcessExit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/start_recording.h"
#include "platform/sync.h"

extern char** environ;

namespace plat {
namespace {

// Children started here and, once they ended, their exit status. Never
// destroyed: waiter threads may still report into it while the process ends.
struct ChildTable {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<pid_t, std::optional<int>> status;
};

ChildTable& Children() {
    static ChildTable* table = new ChildTable;
    return *table;
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

void WatchChild(pid_t pid) {
    ChildTable& table = Children();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        table.status[pid] = std::nullopt;
    }
    try {
        std::thread([pid] {
            // Waits without reaping, then reaps under the table's lock: while
            // a child has no status yet its id cannot have been reused, which
            // TerminateStartedProcess relies on.
            siginfo_t info{};
            while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
                   errno == EINTR) {
            }
            ChildTable& children = Children();
            std::lock_guard<std::mutex> lock(children.mutex);
            int raw = 0;
            pid_t rc;
            do {
                rc = waitpid(pid, &raw, 0);
            } while (rc < 0 && errno == EINTR);
            children.status[pid] = rc == pid ? DecodeStatus(raw) : -1;
            children.ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child runs on, and stays a zombie once it ends.
    }
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool HasSeparator(std::string_view path) {
    return path.find_first_of("/\\") != std::string_view::npos;
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string(".");
}

// Native path of `program` (ANSI, Windows-form or Linux): absolute paths as
// they map; relative ones in the working folder, then the current folder; a
// bare name also on PATH. Empty when the path cannot be mapped at all.
std::string ResolveProgram(std::string_view program, std::string_view workingFolder) {
    const std::optional<std::string> native = ToNativePath(program);
    if (!native || native->empty()) {
        return {};
    }
    if ((*native)[0] == '/') {
        return *native;
    }
    if (!workingFolder.empty()) {
        std::string inFolder(workingFolder);
        inFolder += '\\';
        inFolder += program;
        if (auto candidate = ToNativePath(inFolder); candidate && IsRegularFile(*candidate)) {
            return *candidate;
        }
    }
    const std::string inCurrent = CurrentFolder() + "/" + *native;
    if (HasSeparator(program) || IsRegularFile(inCurrent)) {
        return inCurrent;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) {
            continue;
        }
        std::string candidate = std::string(folder) + "/" + *native;
        if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return inCurrent;  // fails with "not found" at the spawn
}

bool HasPrefix(const char* text, const std::string& prefix) {
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// The library folder as an absolute native path, or empty.
std::string NativeDllFolder() {
    const std::string folder = GetDllDirectory();
    if (folder.empty()) {
        return {};
    }
    const std::optional<std::string> native = ToNativePath(folder);
    if (!native || native->empty()) {
        return {};
    }
    return (*native)[0] == '/' ? *native : CurrentFolder() + "/" + *native;
}

// The caller's environment with the show command set, the library folder at
// the head of the library path, and the command line of a launch (which no
// other child may inherit).
std::vector<std::string> ChildEnvironment(ShowCommand show, const std::string* commandLine) {
    const std::string showPrefix = std::string(kShowCommandVariable) + "=";
    const std::string linePrefix = std::string(kCommandLineVariable) + "=";
    const std::string libraryPrefix = "LD_LIBRARY_PATH=";
    const std::string dllFolder = NativeDllFolder();
    std::string libraryPath = dllFolder;
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (HasPrefix(*entry, showPrefix) || HasPrefix(*entry, linePrefix)) {
            continue;
        }
        if (!dllFolder.empty() && HasPrefix(*entry, libraryPrefix)) {
            const char* rest = *entry + libraryPrefix.size();
            if (*rest != '\0') {
                libraryPath = dllFolder + ":" + rest;
            }
            continue;
        }
        variables.emplace_back(*entry);
    }
    variables.push_back(showPrefix + std::to_string(static_cast<int32_t>(show)));
    if (!libraryPath.empty()) {
        variables.push_back(libraryPrefix + libraryPath);
    }
    if (commandLine != nullptr) {
        variables.push_back(linePrefix + *commandLine);
    }
    return variables;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// What a launch adds to a plain start.
struct SpawnExtras {
    const std::string* commandLine = nullptr;  // for LaunchedCommandLine
    int standardInput = -1;
    int standardOutput = -1;
};

// A copy of `fd` above the standard descriptors, so that setting up 0 and 1
// in the child never overwrites one with the other.
int HighCopy(int fd) {
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// Spawns `nativeProgram` with `arguments` (argv[1..]); 0 or an errno value.
int Spawn(const std::string& nativeProgram, std::vector<std::string> arguments,
          const std::string& nativeFolder, ShowCommand show, pid_t* pid,
          const SpawnExtras& extras = {}) {
    // Arguments are ANSI like every narrow text here; programs on this system
    // read their arguments in UTF-8.
    for (std::string& argument : arguments) {
        argument = AnsiToUtf8(argument);
    }
    arguments.insert(arguments.begin(), nativeProgram);
    std::vector<std::string> environment = ChildEnvironment(show, extras.commandLine);
    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);

    const int input = HighCopy(extras.standardInput);
    const int output = HighCopy(extras.standardOutput);
    if ((extras.standardInput >= 0 && input < 0) || (extras.standardOutput >= 0 && output < 0)) {
        const int error = errno;
        for (int fd : {input, output}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return error;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    }
    if (!nativeFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, nativeFolder.c_str());
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Like a Windows child, the program inherits no open files of ours (a
    // held single-instance lock, above all).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int rc =
        posix_spawn(pid, nativeProgram.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {input, output}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (rc == 0) {
        WatchChild(*pid);
    }
    return rc;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

uint32_t StartFailureValue(int error, const std::string& nativeProgram) {
    switch (error) {
        case ENOENT: {
            const size_t slash = nativeProgram.rfind('/');
            if (slash != std::string::npos && slash > 0) {
                struct stat info {};
                const std::string folder = nativeProgram.substr(0, slash);
                if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                    return kStartPathNotFound;
                }
            }
            return kStartFileNotFound;
        }
        case ENOTDIR:
            return kStartPathNotFound;
        case EACCES:
        case EPERM:
            return kStartAccessDenied;
        case ENOEXEC:
        case ELIBBAD:
        case EISDIR:
            return kStartBadFormat;
        default:
            return 0;
    }
}

struct ProgramToken {
    std::string_view program;
    std::string_view rest;
};

// The program part of a whole command line: in quotation marks up to the
// next one, or unquoted, where the shortest prefix up to a blank that
// `resolve` maps to an existing file is the program, else the first word.
template <typename Resolver>
ProgramToken SplitProgramToken(std::string_view commandLine, Resolver resolve) {
    size_t start = 0;
    while (start < commandLine.size() && IsBlank(commandLine[start])) {
        ++start;
    }
    const std::string_view text = commandLine.substr(start);
    ProgramToken token;
    if (text.empty()) {
        return token;
    }
    if (text[0] == '"') {
        const size_t close = text.find('"', 1);
        token.program = text.substr(1, close == std::string_view::npos ? close : close - 1);
        token.rest = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
        return token;
    }
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) {
        ++end;
    }
    for (size_t cut = end; cut <= text.size(); ++cut) {
        if (cut == text.size() || IsBlank(text[cut])) {
            if (IsRegularFile(resolve(text.substr(0, cut)))) {
                end = cut;
                break;
            }
        }
    }
    token.program = text.substr(0, end);
    token.rest = text.substr(end);
    return token;
}

bool HasExtension(std::string_view program) {
    const size_t separator = program.find_last_of("/\\");
    const size_t dot = program.rfind('.');
    return dot != std::string_view::npos &&
           (separator == std::string_view::npos || dot > separator);
}

std::string ReadOwnExecutable() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& nativePath) {
    const size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash);
}

// Native path of a program named on a command line, found as a Windows
// program start finds it: a path as it stands (relative ones from the
// current folder); a bare name in the running program's folder, the current
// folder, the system folder, the Windows folder and PATH. Without an
// extension ".exe" is tried as well. Empty when the name cannot be mapped;
// the first candidate when no file exists (the start then fails).
std::string SearchProgram(std::string_view program) {
    std::vector<std::string> names{std::string(program)};
    if (!HasExtension(program)) {
        names.push_back(std::string(program) + ".exe");
    }
    std::string first;
    for (const std::string& name : names) {
        const std::optional<std::string> native = ToNativePath(name);
        if (!native || native->empty()) {
            return {};
        }
        std::vector<std::string> candidates;
        if ((*native)[0] == '/') {
            candidates.push_back(*native);
        } else if (HasSeparator(name)) {
            candidates.push_back(CurrentFolder() + "/" + *native);
        } else {
            candidates.push_back(FolderOf(ReadOwnExecutable()) + "/" + *native);
            candidates.push_back(CurrentFolder() + "/" + *native);
            for (const std::string& folder : {GetSystemDirectoryA(), GetWindowsDirectoryA()}) {
                if (auto inFolder = ToNativePath(folder + "\\" + name)) {
                    candidates.push_back(*inFolder);
                }
            }
            if (std::string onPath = ResolveProgram(name, {}); !onPath.empty()) {
                candidates.push_back(onPath);
            }
        }
        for (const std::string& candidate : candidates) {
            if (IsRegularFile(candidate)) {
                return candidate;
            }
        }
        if (first.empty()) {
            first = candidates.front();
        }
    }
    return first;
}

// The native form of a working folder; empty stays empty (the caller's
// folder). False when the path cannot be mapped.
bool NativeWorkingFolder(std::string_view folder, std::string* native) {
    if (folder.empty()) {
        native->clear();
        return true;
    }
    const std::optional<std::string> mapped = ToNativePath(folder);
    if (!mapped) {
        return false;
    }
    *native = *mapped;
    return true;
}

}  // namespace

StartResult StartProcess(const StartOptions& options) {
    StartResult result;
    if (RecordStartIfAsked("start", options.program, options.parameters, true)) {
        result.pid = kRecordedStartId;
        return result;
    }
    std::string nativeFolder;
    if (!NativeWorkingFolder(options.workingFolder, &nativeFolder)) {
        result.error = ENOENT;
        return result;
    }
    const std::string program = ResolveProgram(options.program, options.workingFolder);
    if (program.empty()) {
        result.error = ENOENT;
        return result;
    }
    pid_t pid = 0;
    result.error =
        Spawn(program, SplitArguments(options.parameters), nativeFolder, options.show, &pid);
    if (result.error == 0) {
        result.pid = static_cast<ProcessId>(pid);
    }
    return result;
}

uint32_t StartCommandLine(std::string_view commandLine, ShowCommand show) {
    if (RecordStartIfAsked("command", commandLine)) {
        return kStartSucceeded;
    }
    const auto resolve = [](std::string_view program) { return ResolveProgram(program, {}); };
    const ProgramToken token = SplitProgramToken(commandLine, resolve);
    if (token.program.empty()) {
        return kStartFileNotFound;
    }
    const std::string nativeProgram = resolve(token.program);
    if (nativeProgram.empty()) {
        return kStartFileNotFound;
    }
    pid_t pid = 0;
    const int error = Spawn(nativeProgram, SplitArguments(token.rest), {}, show, &pid);
    return error == 0 ? kStartSucceeded : StartFailureValue(error, nativeProgram);
}

StartResult LaunchProcess(const LaunchOptions& options) {
    StartResult result;
    if (RecordStartIfAsked("launch", options.commandLine)) {
        result.pid = kRecordedStartId;
        return result;
    }
    std::string nativeFolder;
    if (!NativeWorkingFolder(options.workingFolder, &nativeFolder)) {
        result.error = ENOENT;
        return result;
    }
    ProgramToken token;
    std::string nativeProgram;
    if (options.program.empty()) {
        token = SplitProgramToken(options.commandLine, SearchProgram);
        nativeProgram = token.program.empty() ? std::string() : SearchProgram(token.program);
    } else {
        token = SplitProgramToken(options.commandLine, [](std::string_view) { return std::string(); });
        nativeProgram = ToNativePath(options.program).value_or(std::string());
        if (!nativeProgram.empty() && nativeProgram[0] != '/') {
            nativeProgram = CurrentFolder() + "/" + nativeProgram;
        }
    }
    if (nativeProgram.empty()) {
        result.error = ENOENT;
        return result;
    }
    SpawnExtras extras;
    extras.commandLine = &options.commandLine;
    extras.standardInput = options.standardInput;
    extras.standardOutput = options.standardOutput;
    pid_t pid = 0;
    result.error =
        Spawn(nativeProgram, SplitArguments(token.rest), nativeFolder, options.show, &pid, extras);
    if (result.error == 0) {
        result.pid = static_cast<ProcessId>(pid);
    }
    return result;
}

bool TerminateStartedProcess(ProcessId pid) {
    ChildTable& table = Children();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.status.find(static_cast<pid_t>(pid));
    if (it == table.status.end() || it->second.has_value()) {
        return false;
    }
    return kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

std::optional<int> WaitForProcessExit(ProcessId pid, uint32_t timeoutMs) {
    ChildTable& table = Children();
    std::unique_lock<std::mutex> lock(table.mutex);
    const auto key = static_cast<pid_t>(pid);
    if (table.status.find(key) == table.status.end()) {
        return std::nullopt;
    }
    auto ended = [&] { return table.status[key].has_value(); };
    if (timeoutMs == kInfinite) {
        table.ended.wait(lock, ended);
    } else if (!table.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
        return std::nullopt;
    }
    return table.status[key];
}

ProcessWait WaitForProcess(ProcessId pid, uint32_t timeoutMs, int* exitCode) {
    ChildTable& table = Children();
    std::unique_lock<std::mutex> lock(table.mutex);
    const auto entry = table.status.find(static_cast<pid_t>(pid));
    if (entry == table.status.end()) {
        return ProcessWait::Failed;
    }
    // Entries are never erased, so the iterator stays valid across the wait.
    if (!WaitOnClock(lock, table.ended, timeoutMs, [&] { return entry->second.has_value(); })) {
        return ProcessWait::TimedOut;
    }
    if (exitCode != nullptr) {
        *exitCode = *entry->second;
    }
    return ProcessWait::Ended;
}

}  // namespace plat
