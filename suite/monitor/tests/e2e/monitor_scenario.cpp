/*
 * Runs the monitor from start to end for the tests. SetUp copies the app template and a host build
 * into a folder under VXT_ROOT, starts a local server for feedback posts and sets the environment
 * each child gets. Start forks and executes each program in that folder, appending its standard
 * error to a file and recording its pid so TearDown can kill and reap it. Checks go through files
 * and windows: the host's log (start lines and the events after the last start), the monitor's
 * debug output, the snapshot files, the server's POST requests and the prompts seen through an
 * automation connection to the monitor's pid. Every wait polls through PollUntil.
 */
#include "monitor_scenario.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "updater_watch.h"

// The inherited environment that Start merges with the test's own settings.
extern char** environ;

namespace monitor_e2e {

namespace ui = plat::ui;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
// The id of the probe registration in WaitForHotKeyHeld, which is freed at once when it succeeds.
constexpr int kProbeHotKeyId = 0x7E57;

// A missing or unreadable file gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <typename Condition>
bool PollUntil(Seconds timeout, Condition condition) {
    // The condition is checked once before the deadline is tested, so a zero timeout still gives a
    // single check; otherwise it is checked every 50 ms.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace

std::string MonitorScenario::Text(int id) {
    const std::string strings = ReadFile(fs::path(MONITOR_E2E_TEMPLATE) / "language" / "watchpost" /
                                         "Chinese (Simple)" / "strings.xml");
    // The text cannot contain '<'; an id that is not found gives an empty string.
    const std::regex pattern("<string id=\"" + std::to_string(id) + "\">([^<]*)</string>");
    std::smatch match;
    return std::regex_search(strings, match, pattern) ? match[1].str() : std::string();
}

void MonitorScenario::SetUp() {
    root_ = fs::path(std::getenv("VXT_ROOT"));
    app_ = root_ / "app";
    fs::create_directories(app_);
    // The template is copied over any files from an earlier run, and the host build is copied in
    // under the host's executable name.
    fs::copy(MONITOR_E2E_TEMPLATE, app_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(MONITOR_E2E_HOST, app_ / "VextoraTV.exe", fs::copy_options::overwrite_existing);
    fs::create_directories(root_ / "snapshots");

    server_ = std::make_unique<standin::UpdateServer>(standin::ServerOptions{});
    ASSERT_TRUE(server_->Start());
    // These are stored in env_ and given to every program started after this point.
    SetEnv("VXT_FEEDBACK_SERVER", server_->BaseUrl() + "feedback/");
    SetEnv("VXT_NETWORK_ADAPTERS", "eth0=00:1a:2b:3c:4d:5e");
    SetEnv("VXT_DEBUG_OUTPUT", "1");
    SetEnv("VXT_SNAPSHOT_DIR", (root_ / "snapshots").string());
    UseClock("real");
}

void MonitorScenario::TearDown() {
    // The monitor first, so it restarts nothing; then every host of this
    // folder, whoever started it.
    for (int pid : started_) {
        // The monitor is killed first, so it restarts nothing.
        kill(pid, SIGKILL);
    }
    for (int pid : HostProcesses()) {
        kill(pid, SIGKILL);
    }
    for (int pid : started_) {
        // Only pids still in started_ are reaped; WaitForExit removes the ones it has already
        // reaped.
        waitpid(pid, nullptr, 0);
    }
    automation_.reset();
    server_->Stop();
}

int MonitorScenario::Start(const fs::path& program, const std::vector<std::string>& arguments,
                           const fs::path& errorFile) {
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        // A setting in env_ replaces the inherited one of the same name: an inherited "PATH=/bin"
        // is dropped when env_ has PATH, and env_'s value is added below.
        if (env_.count(setting.substr(0, setting.find('='))) == 0) {
            environment.push_back(setting);
        }
    }
    for (const auto& [name, value] : env_) {
        environment.push_back(name + "=" + value);
    }
    // Everything is prepared before the fork: the child only changes folder,
    // points its standard error at the file and executes.
    std::vector<char*> argv;
    // The pointers point into args and environment, which outlive the fork and execve.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& setting : environment) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    const std::string folder = app_.string();
    const std::string error = errorFile.string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0 || !std::freopen(error.c_str(), "a", stderr)) {
            // Exit code 127 means the child could not change folder, redirect its output or
            // execute.
            _exit(127);
        }
        execve(args[0].c_str(), argv.data(), envp.data());
        _exit(127);
    }
    started_.push_back(pid);
    return pid;
}

int MonitorScenario::StartMonitor(const std::vector<std::string>& arguments) {
    monitor_ = Start(app_ / "Watchpost.exe", arguments, root_ / "monitor.err");
    // An automation connection to an earlier monitor is dropped; MonitorAutomation connects again
    // to the new pid when next asked.
    automation_.reset();
    return monitor_;
}

int MonitorScenario::StartHost() {
    return Start(app_ / "VextoraTV.exe", {}, root_ / "host.err");
}

void MonitorScenario::StartHostAndWaitUntilSeen() {
    // The start count is read first, so only a new start line counts, and then the "pinged" event
    // must follow that start.
    const int before = HostStarts();
    StartHost();
    ASSERT_TRUE(WaitForHostStarts(before + 1, Seconds(20)));
    ASSERT_TRUE(WaitForHostEvent("pinged", Seconds(20))) << "the monitor never pinged the host";
}

int MonitorScenario::StartSleeper(const std::string& name) {
    // A copy of sleep under the given name, run for 600 seconds, gives a process of that name in
    // the app folder for a stop list to end.
    fs::copy_file("/bin/sleep", app_ / name, fs::copy_options::overwrite_existing);
    return Start(app_ / name, {"600"}, root_ / "sleeper.err");
}

std::optional<int> MonitorScenario::WaitForExit(int pid, Seconds timeout) {
    std::optional<int> code;
    PollUntil(timeout, [&] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) {
            return false;
        }
        // An exit gives its code; a signal gives 128 plus its number, e.g. SIGKILL (9) gives 137.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Removed so that TearDown does not kill or wait for a pid that has already been reaped.
        std::erase(started_, pid);
        return true;
    });
    return code;
}

bool MonitorScenario::IsRunning(int pid) const {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    // The state letter follows ") " after the name, and rfind copes with a ')' inside the name:
    // "12 (a) S ..." gives 'S'. A zombie ('Z') or a missing file counts as not running.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::vector<std::string> MonitorScenario::HostLog() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(app_ / "VextoraTV.exe.log"));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

int MonitorScenario::HostStarts() const {
    int starts = 0;
    for (const std::string& line : HostLog()) {
        // Each log line containing " start " counts as one host start.
        starts += line.find(" start ") != std::string::npos ? 1 : 0;
    }
    return starts;
}

bool MonitorScenario::WaitForHostStarts(int count, Seconds timeout) const {
    return PollUntil(timeout, [&] { return HostStarts() >= count; });
}

bool MonitorScenario::WaitForHostEvent(const std::string& event, Seconds timeout) const {
    return PollUntil(timeout, [&] {
        const std::vector<std::string> lines = HostLog();
        // Scans from the newest line back; a line that ends with the event counts only when it
        // comes after the last start line.
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->size() >= event.size() &&
                line->compare(line->size() - event.size(), event.size(), event) == 0) {
                return true;
            }
            if (line->find(" start ") != std::string::npos) {
                return false;  // only the last start counts
            }
        }
        return false;
    });
}

ui::Hwnd MonitorScenario::HostWindow() const {
    return ui::FindWindow("VextoraTV", "VextoraTV");
}

void MonitorScenario::TellHost(const std::string& command) {
    const ui::Hwnd host = HostWindow();
    ASSERT_TRUE(host) << "no host window for \"" << command << "\"";
    ui::CopyData data;
    // The command bytes are sent without a terminating zero, and the host must return 1 to accept
    // them.
    data.size = static_cast<uint32_t>(command.size());
    data.bytes = command.data();
    ui::SendTimeoutOptions options;
    options.timeoutMs = 5000;
    ui::LResult accepted = 0;
    ASSERT_TRUE(ui::SendMessageTimeout(host, ui::WM_COPYDATA, 0,
                                       reinterpret_cast<ui::LParam>(&data), options, &accepted));
    ASSERT_EQ(accepted, 1);
}

std::vector<int> MonitorScenario::HostProcesses() const {
    return e2e::ProcessesOf(app_ / "VextoraTV.exe");
}

ui::Automation* MonitorScenario::MonitorAutomation() {
    if (!automation_) {
        automation_ = ui::ConnectAutomation(static_cast<uint32_t>(monitor_), 2000);
    }
    return automation_.get();
}

std::vector<ui::PromptInfo> MonitorScenario::Prompts() {
    ui::Automation* automation = MonitorAutomation();
    // Without a connection there are no prompts, so a wait keeps polling instead of failing.
    return automation != nullptr ? automation->ListPrompts() : std::vector<ui::PromptInfo>{};
}

std::optional<ui::PromptInfo> MonitorScenario::WaitForPrompt(const std::string& text,
                                                             Seconds timeout) {
    std::optional<ui::PromptInfo> found;
    PollUntil(timeout, [&] {
        for (const ui::PromptInfo& prompt : Prompts()) {
            if (prompt.text == text) {
                found = prompt;
                return true;
            }
        }
        return false;
    });
    return found;
}

void MonitorScenario::Answer(const ui::PromptInfo& prompt, int button) {
    ui::Automation* automation = MonitorAutomation();
    ASSERT_NE(automation, nullptr);
    ASSERT_TRUE(automation->AnswerPrompt(prompt.window, button));
}

size_t MonitorScenario::DialogPictures() const {
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "snapshots")) {
        // Counts snapshot files whose names contain the dialog's marker.
        count += entry.path().filename().string().find("PanelwatchBox") != std::string::npos;
    }
    return count;
}

bool MonitorScenario::WaitForHotKeyHeld(Seconds timeout) {
    // Registering the same keys fails while another window holds them.
    return PollUntil(timeout, [] {
        if (ui::RegisterHotKey(ui::kNoWindow, kProbeHotKeyId, ui::MOD_SHIFT | ui::MOD_ALT,
                               ui::VK_F3)) {
            // Success means no one else holds Shift+Alt+F3; the keys are freed at once and the
            // polling goes on.
            ui::UnregisterHotKey(ui::kNoWindow, kProbeHotKeyId);
            return false;
        }
        return true;
    });
}

void MonitorScenario::PressHotKey() {
    // The result tells nothing here: this process has no window for the
    // modifier keys, and the press itself goes to the monitor's window.
    ui::LocalAutomation()->PressKey(ui::VK_F3, ui::KeyModifiers::Shift | ui::KeyModifiers::Alt);
}

bool MonitorScenario::PressHotKeyUntil(const std::function<bool()>& done, Seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        PressHotKey();
        // The keys are pressed again every three seconds until done holds, so the last round may
        // end up to three seconds after the deadline.
        if (PollUntil(Seconds(3), done)) {
            return true;
        }
    }
    return false;
}

std::optional<ui::PromptInfo> MonitorScenario::PressHotKeyForPrompt(const std::string& text) {
    std::optional<ui::PromptInfo> prompt;
    // A zero timeout makes each WaitForPrompt a single look after each press.
    PressHotKeyUntil([&] { return (prompt = WaitForPrompt(text, Seconds(0))).has_value(); },
                     Seconds(20));
    return prompt;
}

std::string MonitorScenario::DebugOutput() const {
    // The monitor's standard error, where its debug output goes in this setup.
    return ReadFile(root_ / "monitor.err");
}

bool MonitorScenario::WaitForDebugOutput(const std::string& text, Seconds timeout) const {
    return PollUntil(timeout, [&] { return DebugOutput().find(text) != std::string::npos; });
}

std::vector<standin::RequestRecord> MonitorScenario::Reports() const {
    std::vector<standin::RequestRecord> reports;
    for (const standin::RequestRecord& request : server_->Requests()) {
        // Only POST requests count as reports.
        if (request.method == "POST") {
            reports.push_back(request);
        }
    }
    return reports;
}

}  // namespace monitor_e2e
