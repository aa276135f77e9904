#include "x11_uri_list.h"

#include <optional>

#include "platform/codepage.h"
#include "platform/hex_digit.h"

namespace plat::ui::x11 {

namespace {

// Returns nullopt when a '%' is not followed by two hex digits. For example, "a%2" fails because i
// + 2 falls outside the text, while "%41" yields the single byte 4 * 16 + 1 = 65.
std::optional<std::string> Decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The low digit is read only when the high one parsed, and both need i + 2 inside the
        // text; -1 in either marks a malformed escape.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        // Skips the two hex digits just consumed; the loop's ++i then moves past them.
        i += 2;
    }
    return out;
}

std::optional<std::string> LocalPath(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size() || uri.substr(0, kScheme.size()) != kScheme) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(kScheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
        return std::nullopt;
    }
    std::optional<std::string> path = Decoded(rest.substr(slash));
    // Bytes that are not UTF-8 do not survive the round trip.
    if (!path || path->find('\0') != std::string::npos ||
        Utf16ToUtf8(Utf8ToUtf16(*path)) != *path) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

UriListFiles FilesOfUriList(std::string_view list) {
    UriListFiles files;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // The last line may lack an LF; npos then empties the rest so the loop ends after it.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (std::optional<std::string> path = LocalPath(line)) {
            files.paths.push_back(std::move(*path));
        } else {
            // The line text, after CR removal, is kept so callers can report what was refused.
            files.refused.emplace_back(line);
        }
    }
    return files;
}

}  // namespace plat::ui::x11
