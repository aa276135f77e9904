#include "reply_buffer.h"

#include <cstring>

namespace swfbridge {

void ReplyBuffer::Commit(size_t count, const std::function<bool(std::string_view)>& line) {
    fill_ += count;
    size_t start = 0;
    for (size_t i = 0; i < fill_; ++i) {
        if (data_[i] != '\n') {
            continue;
        }
        const std::string_view text(data_ + start, i - start);
        start = i + 1;
        if (skipping_) {
            skipping_ = false;
        } else if (!text.empty() && !line(text)) {
            fill_ = 0;
            return;
        }
    }
    const size_t rest = fill_ - start;
    if (skipping_ || rest == kCapacity) {
        // The buffer holds one line without its end: drop it up to its line feed.
        skipping_ = true;
        fill_ = 0;
        return;
    }
    std::memmove(data_, data_ + start, rest);
    fill_ = rest;
}

}  // namespace swfbridge
