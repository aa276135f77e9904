// Reply lines of the player program: each non-empty line is tested against
// the reply words in a fixed order; a line matches a word when it begins
// with it (case-sensitive). Arguments start one character after the word.
// Numbers are decimal (white space, sign, digits; 0 when missing, clamped
// when too large); texts are single words of at most kMaxWordLength
// characters (the rest of a longer word is dropped). A reply that lacks an
// argument gets 0, false or an empty text for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace swfbridge {

enum class ReplyWord {
    End,
    Start,
    Paused,
    Resumed,
    Progress,
    Time,
    Duration,
    Config,
    ExtOn,
    ExtOff,
    Notify,
    GetText,
    CanPause,
    CanSkip,
    CanSetVolume,
    Mode,
};

inline constexpr size_t kMaxWordLength = 1023;

struct Reply {
    ReplyWord word = ReplyWord::End;
    // CONFIG: width, height. EXTON: the id. NOTIFY: the value. Others with
    // a number: the number.
    int32_t number = 0;
    int32_t second = 0;
    std::string firstText;
    std::string secondText;
};

// The decimal number at the start of `text` (white space, an optional sign,
// digits up to the first non-digit; 0 when there is no digit; clamped to the
// 32-bit range), as replies and the width and height parameters are read.
int32_t LeadingNumber(std::string_view text);

// The reply a line holds, or nullopt for a line that matches no word. The
// line ends at its first zero byte, if any; a carriage return before its line
// feed stays in it and ends numbers and words like any white space.
std::optional<Reply> ParseReply(std::string_view line);

}  // namespace swfbridge
