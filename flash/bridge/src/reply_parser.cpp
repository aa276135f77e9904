/*
 * Parses player reply lines. ParseReply takes the first kWords entry the line starts with, then
 * reads that word's arguments with a FieldScanner that behaves like scan-format fields.
 * LeadingNumber uses the same number rules. Any argument left unread keeps its Reply default.
 */
#include "reply_parser.h"

#include <algorithm>
#include <limits>

namespace swfbridge {
namespace {

struct WordEntry {
    std::string_view text;
    ReplyWord word;
};

// The order of the tests matters: a line is the first word it begins with.
constexpr WordEntry kWords[] = {
    {"END", ReplyWord::End},
    {"START", ReplyWord::Start},
    {"PAUSED", ReplyWord::Paused},
    {"RESUMED", ReplyWord::Resumed},
    {"PROGRESS", ReplyWord::Progress},
    {"TIME", ReplyWord::Time},
    {"DURATION", ReplyWord::Duration},
    {"CONFIG", ReplyWord::Config},
    {"EXTON", ReplyWord::ExtOn},
    {"EXTOFF", ReplyWord::ExtOff},
    {"NOTIFY", ReplyWord::Notify},
    {"GETTEXT", ReplyWord::GetText},
    {"CANPAUSE", ReplyWord::CanPause},
    {"CANSKIP", ReplyWord::CanSkip},
    {"CANSETVOLUME", ReplyWord::CanSetVolume},
    {"MODE", ReplyWord::Mode},
};

// These are the same six characters that isspace accepts in the C locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads fields one after the other, as a scan format would: each field
// skips white space first, and the first field that fails ends the scan.
class FieldScanner {
public:
    explicit FieldScanner(std::string_view text) : text_(text) {}

    bool Number(int32_t* value) {
        if (failed_) {
            return false;
        }
        SkipSpace();
        size_t pos = pos_;
        bool negative = false;
        if (pos < text_.size() && (text_[pos] == '+' || text_[pos] == '-')) {
            negative = text_[pos] == '-';
            ++pos;
        }
        const size_t digits = pos;
        int64_t magnitude = 0;
        // Digits saturate at 2^31, so a long run of digits cannot overflow. A negative -2147483648
        // stays exact, while +2147483648 and anything larger clamp to INT32_MAX below.
        constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        while (pos < text_.size() && text_[pos] >= '0' && text_[pos] <= '9') {
            magnitude = std::min(kLimit, magnitude * 10 + (text_[pos] - '0'));
            ++pos;
        }
        // A missing digit, even after a sign, leaves *value unchanged and makes every later field
        // fail too.
        if (pos == digits) {
            failed_ = true;
            return false;
        }
        const int64_t signedValue = negative ? -magnitude : magnitude;
        *value = static_cast<int32_t>(std::clamp<int64_t>(
            signedValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        pos_ = pos;
        return true;
    }

    bool Word(std::string* value) {
        if (failed_) {
            return false;
        }
        SkipSpace();
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            failed_ = true;
            return false;
        }
        // The position moves past the whole word, but only the first kMaxWordLength characters are
        // stored; a 1500-character word keeps 1023.
        value->assign(text_.substr(start, std::min(pos_ - start, kMaxWordLength)));
        return true;
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            ++pos_;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace

// When the text has no digits, the scan fails and the initial 0 is returned.
int32_t LeadingNumber(std::string_view text) {
    int32_t value = 0;
    FieldScanner(text).Number(&value);
    return value;
}

std::optional<Reply> ParseReply(std::string_view line) {
    // Anything after a zero byte is ignored, so neither the word test nor the fields look past it.
    if (const size_t zero = line.find('\0'); zero != std::string_view::npos) {
        line = line.substr(0, zero);
    }
    for (const WordEntry& entry : kWords) {
        if (line.substr(0, entry.text.size()) != entry.text) {
            continue;
        }
        Reply reply;
        reply.word = entry.word;
        // One separator after the word; a line that ends before has no arguments.
        const size_t from = entry.text.size() + 1;
        FieldScanner fields(from < line.size() ? line.substr(from) : std::string_view());
        switch (entry.word) {
            case ReplyWord::End:
            case ReplyWord::Start:
            case ReplyWord::Paused:
            case ReplyWord::Resumed:
                break;
            case ReplyWord::Config:
                // && stops at the first failed field, so later fields keep their defaults; "CONFIG
                // 640" gives width 640 and height 0.
                fields.Number(&reply.number) && fields.Number(&reply.second);
                break;
            case ReplyWord::ExtOn:
                fields.Number(&reply.number) && fields.Word(&reply.firstText) &&
                    fields.Word(&reply.secondText);
                break;
            case ReplyWord::Notify:
                fields.Word(&reply.firstText) && fields.Word(&reply.secondText) &&
                    fields.Number(&reply.number);
                break;
            case ReplyWord::GetText:
                fields.Word(&reply.firstText) && fields.Word(&reply.secondText);
                break;
            // PROGRESS, TIME, DURATION, EXTOFF, the CAN words and MODE each carry one number.
            default:
                fields.Number(&reply.number);
                break;
        }
        return reply;
    }
    return std::nullopt;
}

}  // namespace swfbridge
