#include "common/charset.h"

#include "charset_channels.h"
#include "iconv_channel.h"

namespace {

const char* CharsetOrDefault(const std::string& charset) {
    return charset.empty() ? "gb2312" : charset.c_str();
}

// One descriptor per direction, opened on first use and kept.
IconvChannel& Utf8ToLocalChannel() {
    static IconvChannel channel;
    return channel;
}
IconvChannel& LocalToUtf8Channel() {
    static IconvChannel channel;
    return channel;
}
IconvChannel& Utf16ToUtf8Channel() {
    static IconvChannel channel;
    return channel;
}

}  // namespace

void CloseCharsetChannels() {
    Utf8ToLocalChannel().Close();
    LocalToUtf8Channel().Close();
    Utf16ToUtf8Channel().Close();
}

CTextString& GetLocalCharsetName() {
    static CTextString name;
    return name;
}

int LocalToUtf8(std::string_view text, const std::string& charset, CTextString& out) {
    if (IsValidUtf8(text.size(), text.data())) {
        out.assign(text);
        return 0;
    }
    const ConvertOutcome outcome = LocalToUtf8Channel().Convert(
        "UTF-8", CharsetOrDefault(charset), text, 1, 6 * (text.size() + 1), out);
    if (outcome == ConvertOutcome::Failed) {
        out.assign(text);
    }
    return 0;
}

int Utf8ToLocal(std::string_view text, const std::string& charset, CTextString& out) {
    // One pass: iconv's UTF-8 reader refuses every sequence IsValidUtf8
    // refuses (and more), and a refused text comes back unchanged. Only when
    // nothing could be converted does validity still decide (a text that is
    // not UTF-8 is kept).
    const ConvertOutcome outcome = Utf8ToLocalChannel().Convert(CharsetOrDefault(charset), "UTF-8",
                                                                text, 1, text.size() + 1, out);
    if (outcome == ConvertOutcome::Failed ||
        (outcome == ConvertOutcome::NothingDone && !IsValidUtf8(text.size(), text.data()))) {
        out.assign(text);
    }
    return 0;
}

int WideToUtf8(std::u16string_view text, CTextString& out) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    const ConvertOutcome outcome =
        Utf16ToUtf8Channel().Convert("UTF-8", "UTF-16LE", bytes, 2, 6 * text.size() + 6, out);
    if (outcome == ConvertOutcome::Failed) {
        out.clear();
        for (char16_t unit : text) {
            if (unit == 0 || unit > 0xFF) {
                break;
            }
            out.push_back(static_cast<char>(static_cast<unsigned char>(unit)));
        }
    }
    return 0;
}
