// Processes: the process list, ending and starting programs, and ending the
// own process from any thread.
//
// Programs are started directly (posix_spawn), never through a shell; their
// arguments are split by the Windows rules that the started programs expect.
// Every child started here is reaped by the layer, so none stays a zombie.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using ProcessId = uint32_t;

// Show command a started program is asked to use for its first window, with
// the Windows values. The layer hands it to the child in the environment
// variable named by kShowCommandVariable, for the child's window system.
enum class ShowCommand : int32_t {
    Hide = 0,
    ShowNormal = 1,
    ShowMaximized = 3,
    ShowNoActivate = 4,
    Show = 5,
    Restore = 9,
};
inline constexpr const char* kShowCommandVariable = "VXT_SHOW_COMMAND";
// The whole command line of a program started by LaunchProcess travels in
// this environment variable (see LaunchedCommandLine).
inline constexpr const char* kCommandLineVariable = "VXT_COMMAND_LINE";

// One running process as the process list shows it.
struct ProcessEntry {
    ProcessId pid = 0;
    // File name of the executable, without its folder, in the ANSI code
    // page. Taken from /proc/PID/exe (a file replaced since the start still
    // counts under its name), else from the first word of the command line.
    std::string exeFile;
};

// Whose processes a process list holds.
enum class ProcessScope {
    // Those running with the caller's user (for root: real and effective user
    // root). Windows lists the processes of a session; here the user is the
    // boundary, so no other user's program is ever found or ended by name.
    Caller,
    // Every user's, for telling whether a program runs at all. Nothing found
    // this way can be ended unless it is the caller's (TerminateProcess).
    AllUsers,
};

// The running processes of `scope` in /proc order. Zombies and kernel threads
// are left out. nullopt when the list cannot be read.
std::optional<std::vector<ProcessEntry>> ListProcesses(ProcessScope scope = ProcessScope::Caller);

// Ends one of the caller's processes at once and unconditionally (SIGKILL).
// False when it cannot be signalled (gone, or another user's, even for root).
bool TerminateProcess(ProcessId pid);

// What to start, shell-execute style.
struct StartOptions {
    // Program file: a Windows-form or Linux path in the ANSI code page. A
    // relative path is looked up in the working folder, then in the current
    // folder; a bare name without folder also on PATH.
    std::string program;
    // All arguments as one text in the ANSI code page, split by Windows
    // rules (SplitArguments); the program receives them in UTF-8.
    std::string parameters;
    // Working folder of the new process (ANSI code page); empty keeps the
    // caller's current folder.
    std::string workingFolder;
    ShowCommand show = ShowCommand::ShowNormal;
};

struct StartResult {
    ProcessId pid = 0;  // 0 when nothing was started
    int error = 0;      // errno of the failure (ENOENT, EACCES, ENOEXEC, ...)
    explicit operator bool() const { return pid != 0; }
};

// Starts a program; failures of the program's execution (missing file, no
// execute right, not a program) are reported here, not lost in the child.
StartResult StartProcess(const StartOptions& options);

// Results of StartCommandLine below 32 are failures.
inline constexpr uint32_t kStartFileNotFound = 2;
inline constexpr uint32_t kStartPathNotFound = 3;
inline constexpr uint32_t kStartAccessDenied = 5;
inline constexpr uint32_t kStartBadFormat = 11;
inline constexpr uint32_t kStartSucceeded = 33;

// Starts a whole command line, as the simple program start does: the program
// is the first token (in quotation marks, or unquoted, where blanks are taken
// into the path as long as that names an existing file); the rest are its
// arguments, split by Windows rules (ANSI in, UTF-8 to the program). Returns
// a value above 31 on success, else one of the failure values above (0 for
// any other failure).
uint32_t StartCommandLine(std::string_view commandLine, ShowCommand show);

// Waits, in real time, for a child started by this layer to end. Its exit
// status (128 + signal number when a signal ended it), or nullopt on time-out
// or when the process was not started here. kInfinite (clock.h) waits for ever.
std::optional<int> WaitForProcessExit(ProcessId pid, uint32_t timeoutMs);

// How a wait for a started program ended, as the original wait call answers.
enum class ProcessWait {
    Ended,     // the program ended (its exit status is known)
    TimedOut,  // still running when the time-out passed
    Failed,    // not a program this layer started
};

// Waits for a child started by this layer on the platform clock
// (platform/clock.h), so a run on the virtual clock passes a long time-out
// at once. The exit status goes to *exitCode when the program ended.
ProcessWait WaitForProcess(ProcessId pid, uint32_t timeoutMs, int* exitCode = nullptr);

// Windows argument splitting, as the C runtime does it for a program's
// arguments: blanks (space, tab) separate arguments outside quotation marks;
// 2n backslashes before a quotation mark give n backslashes and the mark
// opens or closes a quoted part; 2n+1 give n backslashes and a literal mark;
// other backslashes are literal; "" inside a quoted part is a literal mark.
std::vector<std::string> SplitArguments(std::string_view parameters);

// The same for a whole command line, whose first token is the program name:
// only quotation marks matter in it (backslashes are path separators there).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The reverse of SplitArguments for one argument. EscapeQuotedArgument gives
// the text to put between quotation marks (each mark as \", backslashes
// before a mark or the closing one doubled); QuoteArgument gives the text as
// it stands when it holds no blank, tab or quotation mark and is not empty,
// else quoted and escaped. Either way it splits back into exactly `text`.
std::string EscapeQuotedArgument(std::string_view text);
std::string QuoteArgument(std::string_view text);

// What to start, create-process style: a whole command line, with the
// started program's standard input and output on pipes of the caller.
struct LaunchOptions {
    // The whole command line (ANSI code page), handed to the program as it
    // stands (LaunchedCommandLine) and split by Windows rules into its
    // arguments. The program is the first token: in quotation marks, or
    // unquoted, where blanks are taken into the path as long as that names
    // an existing file. A name without a folder is searched in the folder of
    // the running program, the current folder, C:\Windows\system32,
    // C:\Windows and PATH, in that order, also with ".exe" added when it has
    // no extension; a relative path is taken from the current folder.
    std::string commandLine;
    // The program file itself (the application name of a Windows start),
    // ANSI code page, taken as a path as it stands. When set, the command
    // line is not searched for a program: its first token (quotation rules
    // only) is what the program sees as its name, the rest its arguments.
    std::string program;
    // Working folder of the new process (ANSI code page); empty keeps the
    // caller's current folder.
    std::string workingFolder;
    ShowCommand show = ShowCommand::ShowNormal;
    // Descriptors that become the program's standard input and output (such
    // as pipe ends); -1 passes the caller's own. Standard error is always the
    // caller's. The program inherits no other open file.
    int standardInput = -1;
    int standardOutput = -1;
};

// Starts a program as LaunchOptions says; the child is reaped by the layer
// like every other (WaitForProcessExit, TerminateStartedProcess).
StartResult LaunchProcess(const LaunchOptions& options);

// The command line this process was started with through LaunchProcess,
// exactly as the starter wrote it (blanks included); nullopt when it was
// started otherwise.
std::optional<std::string> LaunchedCommandLine();

// Ends a child started by this layer at once (SIGKILL), unless it has ended
// already: an id that a new process has taken since is never hit. False when
// the child was not running or not started here.
bool TerminateStartedProcess(ProcessId pid);

// Registers a tear-down step (close a log, remove a queue). The steps run
// once, last registered first, either from ExitProcess or when the process
// ends normally.
void AtProcessExit(std::function<void()> step);

// Ends the process with `exitCode` from any thread: runs the tear-down steps,
// flushes the standard streams and exits at once, without running static
// destructors under threads that still use them.
[[noreturn]] void ExitProcess(int exitCode);

}  // namespace plat
