// One cached iconv descriptor for one direction of conversion, shared by all
// threads: a lock keeps each conversion whole, because a descriptor carries
// shift state between calls.
#pragma once

#include <iconv.h>

#include <mutex>
#include <string>
#include <string_view>

#include "common/text_string.h"

enum class ConvertOutcome {
    NothingDone,  // empty input, or the descriptor cannot be opened
    Failed,       // a character that does not convert, or too little room
    Done,
};

class IconvChannel {
public:
    IconvChannel() = default;
    IconvChannel(const IconvChannel&) = delete;
    IconvChannel& operator=(const IconvChannel&) = delete;

    // Converts `text` plus a terminating zero unit of `zeroBytes` bytes (at
    // most 4) into at most `room` bytes; on Done `out` is the result up to its
    // first zero byte, on NothingDone it is untouched, on Failed it is left to
    // the caller. The descriptor is opened from `from` to `to` by the first
    // call that manages to open it and then kept for good.
    ConvertOutcome Convert(const char* to, const char* from, std::string_view text,
                           size_t zeroBytes, size_t room, CTextString& out);

    // Closes the descriptor; the next conversion opens it again.
    void Close();

private:
    ConvertOutcome ConvertLocked(std::string_view text, size_t zeroBytes, size_t room,
                                 CTextString& out);

    std::mutex mutex_;
    iconv_t descriptor_ = reinterpret_cast<iconv_t>(-1);
};
