// The stand-in's log: one line per event, written through at once, so a
// test reads it while the player runs and after it was killed.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace flash_player {

class CommandLog {
public:
    explicit CommandLog(const std::string& path)
        : file_(path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {}
    ~CommandLog() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

    void Line(std::string_view text) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (file_ != nullptr) {
            std::fwrite(text.data(), 1, text.size(), file_);
            std::fputc('\n', file_);
            std::fflush(file_);
        }
    }

private:
    std::mutex mutex_;
    FILE* file_;
};

}  // namespace flash_player
