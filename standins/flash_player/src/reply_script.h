// The stand-in's scripted replies, one directive per line of the script:
//   TEXT          writes TEXT and a line feed to standard output in one
//                 write; each "|" in TEXT splits it into separate writes,
//                 20 ms apart
//   @sleep N      pauses N ms
//   @wait WORD    waits until a command beginning with WORD has come
//   @exit N       ends the player with exit code N
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "command_log.h"

namespace flash_player {

// Commands seen so far, for @wait.
class CommandBoard {
public:
    void Saw(const std::string& line);
    void WaitFor(const std::string& word);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// Runs the script at `path` (nothing when empty or missing).
void RunReplyScript(const std::string& path, CommandBoard& board, CommandLog& log);

}  // namespace flash_player
