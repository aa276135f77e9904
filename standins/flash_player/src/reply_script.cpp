/*
 * Plays a reply script line by line on standard output: it writes text, pauses, ends the process,
 * or blocks until the command reader has reported a matching command through CommandBoard.
 */
#include "reply_script.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace flash_player {
namespace {

// Loops because write may take only part of the bytes; it gives up silently on an error or a
// zero-length write.
void WriteOut(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void CommandBoard::Saw(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    // notify_all wakes every waiter, and each one rescans all the lines.
    changed_.notify_all();
}

void CommandBoard::WaitFor(const std::string& word) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate scans every line seen so far, so a word already received before the wait
    // returns at once, and one early line can satisfy several later waits.
    changed_.wait(lock, [&] {
        for (const std::string& line : lines_) {
            if (line.compare(0, word.size(), word) == 0) {
                return true;
            }
        }
        return false;
    });
}

void RunReplyScript(const std::string& path, CommandBoard& board, CommandLog& log) {
    std::ifstream script(path);
    std::string line;
    while (std::getline(script, line)) {
        if (line.empty()) {
            continue;
        }
        if (line.rfind("@sleep ", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(line.c_str() + 7)));
        } else if (line.rfind("@wait ", 0) == 0) {
            board.WaitFor(line.substr(6));
        } else if (line.rfind("@exit ", 0) == 0) {
            log.Line("exit " + line.substr(6));
            // _exit ends the process at once, without running destructors or flushing buffered
            // streams, after the exit has been logged.
            _exit(std::atoi(line.c_str() + 6));
        } else {
            size_t start = 0;
            // For "a|b" this writes "a", sleeps 20 ms, then writes "b" and a line feed.
            for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
                WriteOut(line.substr(start, bar - start));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            WriteOut(line.substr(start) + "\n");
            log.Line("reply " + line);
        }
    }
}

}  // namespace flash_player
