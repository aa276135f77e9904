#include "web_address.h"

#include <cstring>
#include <string_view>

namespace glintcast {
namespace {

constexpr size_t kMaxLabel = 63;
constexpr size_t kMaxHost = 253;
constexpr size_t kMaxPortDigits = 5;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the host name ("label.label..." of letters, digits and inner
// hyphens, two labels at least) at the start of `text`, or 0.
size_t HostNameLength(std::string_view text) {
    size_t pos = 0;
    size_t labels = 0;
    while (true) {
        const size_t start = pos;
        while (pos < text.size() && (IsAsciiLetterOrDigit(text[pos]) || text[pos] == '-')) {
            ++pos;
        }
        const size_t length = pos - start;
        if (length == 0 || length > kMaxLabel || text[start] == '-' || text[pos - 1] == '-') {
            return 0;
        }
        ++labels;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            continue;
        }
        break;
    }
    return labels >= 2 && pos <= kMaxHost ? pos : 0;
}

// A scheme-less text that is a host name, an optional port, and an optional
// path, query or fragment without control characters or blanks.
bool IsBareHostAddress(std::string_view text) {
    size_t pos = HostNameLength(text);
    if (pos == 0) {
        return false;
    }
    if (pos < text.size() && text[pos] == ':') {
        const size_t digits = ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
        }
        if (pos == digits || pos - digits > kMaxPortDigits) {
            return false;
        }
    }
    if (pos == text.size()) {
        return true;
    }
    if (std::strchr("/?#", text[pos]) == nullptr) {
        return false;
    }
    for (; pos < text.size(); ++pos) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c <= ' ' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string WebAddressToOpen(const char* address) {
    if (address == nullptr) {
        return {};
    }
    const std::string_view text(address);
    if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) {
        return std::string(text);
    }
    return IsBareHostAddress(text) ? "http://" + std::string(text) : std::string();
}

}  // namespace glintcast
