// buspeer's log: one line per event, written through at once, from any
// thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class PeerLog {
public:
    bool Open(const std::string& path) {
        m_file = std::fopen(path.c_str(), "a");
        return m_file != nullptr;
    }
    void Line(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_file != nullptr) {
            std::fprintf(m_file, "%s\n", line.c_str());
            std::fflush(m_file);
        }
    }

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
};
