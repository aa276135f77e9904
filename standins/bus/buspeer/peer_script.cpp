/*
 * Reads a peer script line by line into a PeerScript. ParsePeerScript strips a trailing CR and
 * leading blanks, skips blank and '#' lines, and hands each other line to ParseLine. ParseLine
 * splits the line into words and dispatches on the first one. "module" and "rawecho" stand alone;
 * every other command attaches to the most recently declared module. Payloads are cut from the raw
 * line by Rest rather than taken from the words, so blanks inside them survive. The first line
 * that fails ends the parse and produces an error.
 */
#include "peer_script.h"

#include <cstdlib>
#include <sstream>

#include "payload_spec.h"

namespace {

bool Number(const std::string& word, long long* value) {
    // Without this check, strtoll on "" would leave end at the terminator and accept the word as
    // 0.
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    *value = std::strtoll(word.c_str(), &end, 10);
    return *end == 0;
}

bool Int32(const std::string& word, int32_t* value) {
    long long number = 0;
    // Values are parsed as 64-bit first, so out-of-range words like "3000000000" are refused
    // instead of wrapping.
    if (!Number(word, &number) || number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(number);
    return true;
}

// The rest of the line after `words` words (a payload may hold blanks).
std::string Rest(const std::string& line, int words) {
    // Each pass skips blanks and then one word; with words=3, "reply 5 1 text:a b" yields "text:a
    // b". A line with too few words gives "", which ParsePayloadSpec rejects.
    size_t at = 0;
    for (int i = 0; i < words; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) {
            return {};
        }
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

// TO TYPE SUBTYPE PAYLOAD, starting at word `first`.
bool ParseMessage(const std::string& line, const std::vector<std::string>& words, size_t first,
                  ScriptMessage* message) {
    // Words first..first+3 are TO, TYPE, SUBTYPE and the first payload word, so a payload is
    // required.
    if (words.size() < first + 4 || !Int32(words[first + 1], &message->type) ||
        !Int32(words[first + 2], &message->subtype)) {
        return false;
    }
    message->to = words[first];
    auto payload = ParsePayloadSpec(Rest(line, static_cast<int>(first) + 3));
    if (!payload) {
        return false;
    }
    message->payload = std::move(*payload);
    return true;
}

bool ParseLine(const std::string& line, PeerScript* script) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    // words[0] always exists, because ParsePeerScript only passes lines that hold a non-blank
    // character.
    const std::string& command = words[0];
    if (command == "module" && words.size() == 2) {
        script->modules.push_back(ModuleScript{});
        script->modules.back().name = words[1];
        return true;
    }
    if (command == "rawecho" && words.size() == 4) {
        long long request = 0;
        long long reply = 0;
        // Both byte counts must lie in 1..16777216.
        if (!Number(words[2], &request) || !Number(words[3], &reply) || request <= 0 ||
            reply <= 0 || request > (16 << 20) || reply > (16 << 20)) {
            return false;
        }
        script->echoes.push_back(
            {words[1], static_cast<size_t>(request), static_cast<size_t>(reply)});
        return true;
    }
    // Every remaining command belongs to a module, so it fails if it comes before any "module"
    // line.
    if (script->modules.empty()) {
        return false;
    }
    ModuleScript& module = script->modules.back();
    if (command == "quiet" && words.size() == 1) {
        module.quiet = true;
        return true;
    }
    int32_t type = 0;
    if (command == "reply" && words.size() >= 3 && Int32(words[1], &type)) {
        ScriptReply reply;
        // Words after "none" are ignored, and a later reply line for the same TYPE replaces an
        // earlier one.
        if (words[2] == "none") {
            reply.none = true;
        } else {
            auto payload = ParsePayloadSpec(Rest(line, 3));
            if (!Int32(words[2], &reply.subtype) || !payload) {
                return false;
            }
            reply.payload = std::move(*payload);
        }
        module.replies[type] = std::move(reply);
        return true;
    }
    if (command == "delay" && words.size() == 3 && Int32(words[1], &type)) {
        int32_t delay = 0;
        // A negative delay is refused, and a later delay line for the same TYPE overrides an
        // earlier one.
        if (!Int32(words[2], &delay) || delay < 0) {
            return false;
        }
        module.delaysMs[type] = delay;
        return true;
    }
    if ((command == "post" || command == "send") && words.size() >= 3) {
        int32_t number = 0;
        // words[2] is MS for "after" and TYPE for "on"; the message itself always starts at word
        // 3.
        if (!Int32(words[2], &number)) {
            return false;
        }
        ScriptMessage message;
        if (!ParseMessage(line, words, 3, &message)) {
            return false;
        }
        if (words[1] == "after" && number >= 0) {
            module.timed.push_back({number, command == "send", std::move(message)});
            return true;
        }
        // "send on" matches neither branch and falls through to false. The multimap keeps every
        // "post on" line given for the same TYPE.
        if (words[1] == "on" && command == "post") {
            module.postsOn.emplace(number, std::move(message));
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<PeerScript> ParsePeerScript(const std::string& text, std::string* error) {
    PeerScript script;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Dropping a trailing CR lets files with CRLF line ends parse the same as LF files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        // The error shows the line as read, leading blanks included, and its number counts skipped
        // lines too.
        if (!ParseLine(line.substr(start), &script)) {
            *error = "line " + std::to_string(number) + ": " + line;
            return std::nullopt;
        }
    }
    return script;
}
