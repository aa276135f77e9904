// Starts the peer program of the cross-process tests and reads its log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"

namespace ui_test {

// Text mode; a missing file reads as an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns one run of the peer program: Kill and a successful WaitExit clear the pid, so the
// destructor ends the process only while it is still tracked.
class Peer {
public:
    // `arguments` follow the mode; the log path is appended.
    Peer(const std::string& mode, const std::string& arguments) {
        const char* root = std::getenv("VXT_ROOT");
        // The log is named by the mode, so two peers with the same mode share one log.
        log_ = std::string(root != nullptr ? root : "/tmp") + "/peer-" + mode + ".log";
        char self[4096] = {};
        // readlink does not terminate the path, so n sets its length; on failure n is -1, the
        // folder is empty and the peer is sought as "/vxt_ui_peer".
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string folder(self, n > 0 ? static_cast<size_t>(n) : 0);
        folder = folder.substr(0, folder.rfind('/'));
        plat::StartOptions options;
        options.program = folder + "/vxt_ui_peer";
        options.parameters =
            mode + " " + arguments + (arguments.empty() ? "" : " ") + "\"" + log_ + "\"";
        pid_ = plat::StartProcess(options).pid;
    }
    ~Peer() {
        if (pid_ != 0) {
            plat::TerminateProcess(pid_);
            plat::WaitForProcessExit(pid_, 5000);
        }
    }
    uint32_t pid() const { return pid_; }
    void Kill() {
        plat::TerminateProcess(pid_);
        plat::WaitForProcessExit(pid_, 5000);
        pid_ = 0;
    }
    std::optional<int> WaitExit(uint32_t ms) {
        auto code = plat::WaitForProcessExit(pid_, ms);
        if (code) {
            // The exit code comes only once the process has ended, so only then is the pid
            // dropped.
            pid_ = 0;
        }
        return code;
    }
    // Waits (real time) for a line that starts with `prefix`; its remainder.
    std::string WaitLine(const std::string& prefix, int timeoutMs = 10000) const {
        // The whole log is reread every 10 ms, and the first line with the prefix wins.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            std::istringstream lines(ReadFile(log_));
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind(prefix, 0) == 0) {
                    return line.substr(prefix.size());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A timeout returns this text rather than failing, so the caller's comparison reports it.
        return "<timed out>";
    }

private:
    std::string log_;
    uint32_t pid_ = 0;
};

}  // namespace ui_test
