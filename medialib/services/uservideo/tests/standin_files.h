// The user-video stand-ins' script and log files, for tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "uservideo_standin/standin_files.h"

// The folder is created if missing; the temporary ofstream truncates the script and flushes at the
// end of the statement.
inline void WriteStandinScript(const std::string& name, const std::string& script) {
    const std::string folder = uservideo_standin::StandinFolder(name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/script") << script;
}

inline std::string StandinLog(const std::string& name) {
    std::stringstream text;
    // A log that cannot be opened yields an empty string.
    text << std::ifstream(uservideo_standin::StandinFolder(name) + "/log").rdbuf();
    return text.str();
}

inline size_t CountInLog(const std::string& name, const std::string& text) {
    const std::string log = StandinLog(name);
    size_t count = 0;
    // The search restarts one past each match, so overlapping matches count: "aa" in "aaa" counts
    // 2.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// Waits (real time) until the log holds `text` `count` times.
inline bool WaitForLog(const std::string& name, const std::string& text, size_t count = 1,
                       int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The whole log is reread on every poll, every 5 ms, until the count is reached or time runs
    // out.
    while (CountInLog(name, text) < count) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
