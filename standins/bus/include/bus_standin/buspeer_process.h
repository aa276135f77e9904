// Starts buspeer for a test or a benchmark: writes its script into a
// folder, starts it (optionally as another user, for a caller running as
// root), waits for its "ready" line and ends it by its process id.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct BusPeerOptions {
    // buspeer's path.
    std::string program;
    // The script's text (see buspeer/peer_script.h).
    std::string script;
    // Where "<name>.script" and "<name>.log" are written.
    std::string folder;
    std::string name = "buspeer";
    // NAME=VALUE pairs added to the environment.
    std::vector<std::string> environment;
    // Run as this user and group (the caller must be root).
    std::optional<uid_t> user;
    gid_t group = 0;
};

class BusPeerProcess {
public:
    BusPeerProcess() = default;
    ~BusPeerProcess() { Stop(); }
    BusPeerProcess(const BusPeerProcess&) = delete;
    BusPeerProcess& operator=(const BusPeerProcess&) = delete;

    // True once the program has logged "ready" (within 30 s).
    bool Start(const BusPeerOptions& options) {
        const std::string scriptPath = options.folder + "/" + options.name + ".script";
        m_logPath = options.folder + "/" + options.name + ".log";
        std::ofstream(scriptPath) << options.script;
        std::ofstream(m_logPath).flush();
        if (options.user && chown(m_logPath.c_str(), *options.user, options.group) != 0) {
            return false;
        }
        std::vector<std::string> args = {options.program, "--script", scriptPath, "--log",
                                         m_logPath};
        // The given variables replace inherited ones of the same name.
        std::vector<std::string> env = options.environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& given : options.environment) {
                replaced = replaced || given.compare(0, name.size(), name) == 0;
            }
            if (!replaced) {
                env.push_back(entry);
            }
        }
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const bool dropUser = options.user.has_value();
        const uid_t user = options.user.value_or(0);
        const gid_t group = options.group;
        m_pid = fork();
        if (m_pid == 0) {
            if (dropUser &&
                (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) {
                _exit(126);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return m_pid > 0 && WaitForLine("ready", 30000);
    }

    // SIGTERM, then up to 10 s for the end (SIGKILL after that).
    void Stop() {
        if (m_pid <= 0) {
            return;
        }
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    std::string Log() const {
        std::stringstream text;
        text << std::ifstream(m_logPath).rdbuf();
        return text.str();
    }

    // Waits until the log holds `text` (or the program has ended).
    bool WaitForLine(const std::string& text, int timeoutMs = 30000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos) {
                return true;
            }
            if (m_pid <= 0 || waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;  // ended (and reaped): never signalled again
                return Log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    pid_t Pid() const { return m_pid; }

private:
    mutable pid_t m_pid = -1;
    mutable int m_status = 0;
    std::string m_logPath;
};
