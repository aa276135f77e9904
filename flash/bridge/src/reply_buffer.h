// The reply reader's buffer: bytes from the pipe go in, complete lines come
// out in the order the player wrote them. A line waits for its line feed
// across reads. A line that fills the whole buffer without a line feed is
// dropped up to its line feed, and reading goes on; lines of up to
// kCapacity - 1 bytes (and their line feed) always come through.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace swfbridge {

class ReplyBuffer {
public:
    static constexpr size_t kCapacity = 4096;

    // Where the next read may put its bytes (never empty).
    std::span<char> FreeSpace() { return {data_ + fill_, kCapacity - fill_}; }

    // Takes `count` bytes just read into FreeSpace() and hands each complete
    // non-empty line (without its line feed) to `line`, which returns false
    // to stop at once (the rest is then left unread for good).
    void Commit(size_t count, const std::function<bool(std::string_view)>& line);

    size_t fill() const { return fill_; }

private:
    char data_[kCapacity] = {};
    size_t fill_ = 0;
    bool skipping_ = false;  // inside an over-long line, up to its line feed
};

}  // namespace swfbridge
