#include "scenario.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "case_helpers.h"

namespace e2e {

namespace {

// Missing parent folders are created first, so nested paths like data/f001.txt work; the file is
// overwritten in binary mode, so content is written byte for byte.
void WriteFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Escapes only &, < and >, which is enough for element text; quotes pass through unchanged.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// Looks the id up in the simplified-Chinese strings file of the template; an unknown id or an
// unreadable file gives an empty string, and a text containing '<' does not match.
std::string Text(int id) {
    const std::string strings = ReadBinary(fs::path(SKYLIFT_E2E_TEMPLATE) / "language" /
                                           "autoupdate" / "Chinese (Simple)" / "strings.xml");
    const std::regex pattern("<string id=\"" + std::to_string(id) + "\">([^<]*)</string>");
    std::smatch match;
    return std::regex_search(strings, match, pattern) ? match[1].str() : std::string();
}

void Scenario::SetUp() {
    // VXT_ROOT must be set in the environment for every case.
    root_ = fs::path(std::getenv("VXT_ROOT"));
    serverRoot_ = root_ / "server";
    snapshots_ = root_ / "snapshots";
    fs::create_directories(serverRoot_);
    fs::create_directories(snapshots_);
}

// The updaters are waited for, up to 30 seconds, before the recorder stops watching them and the
// server stops answering them.
void Scenario::TearDown() {
    WaitForNoUpdater(std::chrono::seconds(30));
    recorder_.reset();
    if (server_) {
        server_->Stop();
    }
}

void Scenario::MakeApp(const std::string& name) {
    app_ = root_ / fs::u8path(name);
    fs::create_directories(app_);
    // Template files overwrite what app_ holds; then the marker program goes under the host name,
    // so each start of the host is recorded.
    fs::copy(SKYLIFT_E2E_TEMPLATE, app_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks);
    fs::copy_file(SKYLIFT_E2E_MARKER, app_ / kHostName, fs::copy_options::overwrite_existing);
    // The recorder watches the updater executable of this folder; a later MakeApp replaces it with
    // a new one.
    recorder_ = std::make_unique<DialogRecorder>(app_ / "Skylift.exe");
}

void Scenario::WriteConfig(const Config& config) {
    config_ = config;
    const std::string server =
        config.server.empty() && server_ ? server_->BaseUrl() : config.server;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<updatecfg>\n"
        << "  <programname>VextoraTV</programname>\n"
        << "  <appname>" << XmlEscape(config.appName) << "</appname>\n"
        << "  <mainversion>" << XmlEscape(config.mainVersion) << "</mainversion>\n"
        << "  <server>" << XmlEscape(server) << "</server>\n"
        << "  <loglevel>" << config.logLevel << "</loglevel>\n"
        << "  <language>" << XmlEscape(config.language) << "</language>\n"
        << "  <autoupdate>1</autoupdate>\n"
        << "  <userdata>" << XmlEscape((root_ / "userdata").string()) << "</userdata>\n"
        << "</updatecfg>\n";
    WriteAppFile("updatecfg.xml", xml.str());
}

void Scenario::WriteAppFile(const std::string& relative, const std::string& content) {
    WriteFile(app_ / fs::u8path(relative), content);
}

void Scenario::WriteServerFile(const std::string& relative, const std::string& content) {
    WriteFile(serverRoot_ / fs::u8path(relative), content);
}

void Scenario::ServeVersion(const std::string& type, const std::string& version,
                            const std::string& flag) {
    // ServeVersion("main", "2.0.0", "1") writes version-main.xml with newversion 2.0.0 and
    // updateflag 1.
    WriteServerFile("version-" + type + ".xml", "<autoupdate><updateinfo><newversion>" + version +
                                                    "</newversion><updateflag>" + flag +
                                                    "</updateflag></updateinfo></autoupdate>");
}

void Scenario::StartServer() {
    standin::ServerOptions options;
    options.root = serverRoot_.string();
    server_ = std::make_unique<standin::UpdateServer>(options);
    ASSERT_TRUE(server_->Start());
}

int Scenario::StartUpdater(const std::vector<std::string>& arguments) {
    return StartProgram(app_ / "Skylift.exe", arguments);
}

RunResult Scenario::RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                               std::chrono::seconds timeout) {
    return WaitFor(StartProgram(program, arguments), timeout);
}

// Returns the child's pid, or -1 if fork fails; a child that cannot change folder or execute exits
// with 127.
int Scenario::StartProgram(const fs::path& programPath, const std::vector<std::string>& arguments) {
    const std::string program = programPath.string();
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The environment is built before the fork: the child only changes
    // folder and executes.
    std::vector<std::string> environment;
    // The child gets the parent's whole environment with the unattended settings appended after
    // it.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    for (const std::string& setting : UnattendedEnvironment(snapshots_.string())) {
        environment.push_back(setting);
    }
    std::vector<char*> envp;
    for (std::string& setting : environment) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    const std::string folder = app_.string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            // _exit rather than exit, so the child neither runs the parent's exit handlers nor
            // flushes its copied stdio buffers.
            _exit(127);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Polls every 50 ms. A normal exit reports its status; an end by signal reports 128 plus the
// signal number, so SIGKILL (9) gives 137. On timeout the child is killed and reaped, and exited
// stays false.
RunResult Scenario::WaitFor(int pid, std::chrono::seconds timeout) {
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exited = true;
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

RunResult Scenario::RunUpdater(const std::vector<std::string>& arguments,
                               std::chrono::seconds timeout) {
    return WaitFor(StartUpdater(arguments), timeout);
}

bool Scenario::WaitForNoUpdater(std::chrono::seconds timeout) {
    // Before MakeApp there is no updater path, so there is nothing to wait for.
    if (app_.empty()) {
        return true;
    }
    const fs::path updater = app_ / "Skylift.exe";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ProcessesOf(updater).empty()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Counts the lines of <relative>.started, one per start of a marker copy; returns false if count
// is not reached before the timeout.
bool Scenario::WaitForMarker(const std::string& relative, size_t count,
                             std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (MarkerLines(relative).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Waits up to 10 seconds for the expected count but returns the actual count either way, so more
// or fewer runs than expected show up in the test's comparison.
size_t Scenario::RunCount(const std::string& relative, size_t expected) {
    WaitForMarker(relative, expected, std::chrono::seconds(10));
    return MarkerLines(relative).size();
}

std::string Scenario::Log() const {
    return ReadBinary(app_ / "AutoUpdateLog.log");
}

std::string Scenario::AppFileText(const std::string& relative) const {
    return ReadBinary(app_ / fs::u8path(relative));
}

bool Scenario::AppFileExists(const std::string& relative) const {
    return fs::exists(app_ / fs::u8path(relative));
}

// Reads the first <mainversion> of the current configuration file; missing gives an empty string.
std::string Scenario::MainVersion() const {
    const std::string config = AppFileText("updatecfg.xml");
    std::smatch match;
    static const std::regex pattern("<mainversion>([^<]*)</mainversion>");
    return std::regex_search(config, match, pattern) ? match[1].str() : std::string();
}

std::vector<std::string> Scenario::MarkerLines(const std::string& relative) const {
    std::vector<std::string> lines;
    std::istringstream text(AppFileText(relative + ".started"));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Scenario::DialogMessages() const {
    std::vector<std::string> messages;
    for (const ShownDialog& dialog : Dialogs()) {
        messages.push_back(dialog.message);
    }
    return messages;
}

// Without a started server no requests are reported.
std::vector<standin::RequestRecord> Scenario::Requests(const std::string& path) const {
    return server_ ? server_->RequestsFor(path) : std::vector<standin::RequestRecord>{};
}

}  // namespace e2e
