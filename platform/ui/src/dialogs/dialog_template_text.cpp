// The text form of dialog templates: reading (resources come from program
// files, so every field is checked) and writing.
#include <charconv>
#include <cstdio>

#include "platform/ui/dialog.h"

namespace plat::ui {

namespace {

// The most characters in one quoted string, the most controls in one template, and the bound on
// any coordinate or size in dialog units.
constexpr size_t kMaxText = 64 * 1024;
constexpr size_t kMaxControls = 1024;
constexpr int64_t kMaxUnits = 32767;

// A cursor over one line. Any failure clears ok, and it stays cleared while later calls keep
// reading, so the parser checks only once per line through End.
struct Tokens {
    std::string_view rest;
    bool ok = true;

    void Skip() {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
    }
    // A word runs up to the next space or tab; an empty word, as at the end of the line, is a
    // failure.
    std::string_view Word() {
        Skip();
        size_t n = 0;
        while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') {
            ++n;
        }
        const std::string_view w = rest.substr(0, n);
        rest.remove_prefix(n);
        if (w.empty()) {
            ok = false;
        }
        return w;
    }
    // A 0x prefix reads hexadecimal without sign. Values past INT64_MAX are pinned there so the
    // range check rejects them. The whole word must be a number: "12px" fails, and "0x" alone is
    // read as decimal and fails at the 'x'.
    int64_t Number(int64_t min, int64_t max) {
        const std::string_view w = Word();
        int64_t value = 0;
        std::from_chars_result r{};
        if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
            uint64_t u = 0;
            r = std::from_chars(w.data() + 2, w.data() + w.size(), u, 16);
            value = u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
        } else {
            r = std::from_chars(w.data(), w.data() + w.size(), value, 10);
        }
        if (r.ec != std::errc() || r.ptr != w.data() + w.size() || value < min || value > max) {
            ok = false;
            return 0;
        }
        return value;
    }
    std::string Quoted() {
        Skip();
        std::string out;
        if (rest.empty() || rest.front() != '"') {
            ok = false;
            return out;
        }
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() != '"') {
            char c = rest.front();
            rest.remove_prefix(1);
            if (c == '\\' && !rest.empty()) {
                c = rest.front();
                rest.remove_prefix(1);
            }
            out.push_back(c);
            // Text past kMaxText characters fails the line rather than being cut.
            if (out.size() > kMaxText) {
                ok = false;
                return {};
            }
        }
        if (rest.empty()) {
            ok = false;  // no closing quote
            return {};
        }
        rest.remove_prefix(1);
        return out;
    }
    // A line succeeds only if no call failed and nothing but blanks is left over.
    bool End() {
        Skip();
        return ok && rest.empty();
    }
};

// The inverse of Quoted: only quotes and backslashes get a backslash in front.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

// Each line is one keyword with its fields. Blank lines and lines starting with '#' are skipped,
// and a trailing CR is dropped. Repeated keywords overwrite the earlier value, except CONTROL,
// which appends. Any bad line rejects the whole template.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text) {
    DialogTemplate t;
    bool sawDialog = false;
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        Tokens tokens{line};
        tokens.Skip();
        if (tokens.rest.empty() || tokens.rest.front() == '#') {
            continue;
        }
        const std::string_view keyword = tokens.Word();
        if (keyword == "DIALOG") {
            t.x = static_cast<int>(tokens.Number(-kMaxUnits, kMaxUnits));
            t.y = static_cast<int>(tokens.Number(-kMaxUnits, kMaxUnits));
            t.cx = static_cast<int>(tokens.Number(0, kMaxUnits));
            t.cy = static_cast<int>(tokens.Number(0, kMaxUnits));
            sawDialog = true;
        } else if (keyword == "CAPTION") {
            t.caption = tokens.Quoted();
        } else if (keyword == "FONT") {
            t.pointSize = static_cast<int>(tokens.Number(1, 144));
            t.weight = static_cast<int>(tokens.Number(0, 1000));
            t.italic = tokens.Number(0, 1) != 0;
            t.fontFace = tokens.Quoted();
        } else if (keyword == "STYLE") {
            t.style = static_cast<uint32_t>(tokens.Number(0, UINT32_MAX));
        } else if (keyword == "EXSTYLE") {
            t.exStyle = static_cast<uint32_t>(tokens.Number(0, UINT32_MAX));
        } else if (keyword == "CONTROL") {
            // A control past kMaxControls fails its line.
            if (t.items.size() >= kMaxControls) {
                tokens.ok = false;
            }
            DialogItemTemplate item;
            // The id range covers both signed and unsigned 16-bit values, matching the 16-bit cut
            // at creation.
            item.id = static_cast<int>(tokens.Number(-32768, 65535));
            item.className = tokens.Quoted();
            item.style = static_cast<uint32_t>(tokens.Number(0, UINT32_MAX));
            item.exStyle = static_cast<uint32_t>(tokens.Number(0, UINT32_MAX));
            item.x = static_cast<int>(tokens.Number(-kMaxUnits, kMaxUnits));
            item.y = static_cast<int>(tokens.Number(-kMaxUnits, kMaxUnits));
            item.cx = static_cast<int>(tokens.Number(0, kMaxUnits));
            item.cy = static_cast<int>(tokens.Number(0, kMaxUnits));
            item.text = tokens.Quoted();
            // A control needs a class name, so an empty one fails the line.
            if (item.className.empty()) {
                tokens.ok = false;
            }
            t.items.push_back(std::move(item));
        } else {
            tokens.ok = false;
        }
        if (!tokens.End()) {
            std::fprintf(stderr, "dialog template: line %zu is not understood\n", lineNumber);
            return std::nullopt;
        }
    }
    // Without a DIALOG line there is no size, so the template is rejected.
    if (!sawDialog) {
        std::fprintf(stderr, "dialog template: no DIALOG line\n");
        return std::nullopt;
    }
    return t;
}

// Lines are written in the form ParseDialogTemplate reads, with styles in hexadecimal. Fields
// outside the parser's ranges, such as a point size above 144, give text that the parser rejects.
std::string FormatDialogTemplate(const DialogTemplate& t) {
    char buffer[160];
    std::string out;
    std::snprintf(buffer, sizeof buffer, "DIALOG %d %d %d %d\n", t.x, t.y, t.cx, t.cy);
    out += buffer;
    out += "CAPTION " + Quote(t.caption) + "\n";
    std::snprintf(buffer, sizeof buffer, "FONT %d %d %d ", t.pointSize, t.weight, t.italic ? 1 : 0);
    out += buffer + Quote(t.fontFace) + "\n";
    std::snprintf(buffer, sizeof buffer, "STYLE 0x%08X\nEXSTYLE 0x%08X\n", t.style, t.exStyle);
    out += buffer;
    for (const DialogItemTemplate& item : t.items) {
        std::snprintf(buffer, sizeof buffer, "CONTROL %d ", item.id);
        out += buffer + Quote(item.className);
        std::snprintf(buffer, sizeof buffer, " 0x%08X 0x%08X %d %d %d %d ", item.style,
                      item.exStyle, item.x, item.y, item.cx, item.cy);
        out += buffer + Quote(item.text) + "\n";
    }
    return out;
}

}  // namespace plat::ui
