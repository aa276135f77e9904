/*
 * Parses the simulator's line-based configuration into SimConfig. ParseSimConfig splits the text
 * into lines, strips "#" comments and splits each line at its first "=". TakeLine then checks and
 * stores each key's value, using Split, Number, Hex and Reply for fields, numbers and CA byte
 * strings. Parsing fills a local configuration and copies it out only when every line is accepted.
 */
#include "sim_config.h"

#include <charconv>

#include "platform/codepage.h"

namespace plat::bda::sim::detail {
namespace {

// Strips spaces, tabs and carriage returns from both ends; text made only of these becomes empty.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Always returns at least one trimmed field, and empty fields are kept. For example, "a| b|" gives
// "a", "b" and "".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        fields.push_back(Trim(text.substr(start, at - start)));
        if (at == std::string_view::npos) {
            return fields;
        }
        start = at + 1;
    }
}

// Accepts decimal, or hexadecimal after "0x" or "0X", and the whole text must be consumed. A bare
// "0x" is read as decimal and fails. The value must lie within [low, high].
bool Number(std::string_view text, int64_t low, int64_t high, int64_t* value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

// Reads pairs of hex digits into bytes and skips spaces. For example, "0a 1B" gives 0x0A and 0x1B.
// An odd digit count or any other character fails.
bool Hex(std::string_view text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ') {
            continue;
        }
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) {
            return false;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes->push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return high < 0;
}

// The fields are tag, hex bytes and an optional length word. Without the length field, length
// stays -1.
bool Reply(const std::vector<std::string_view>& fields, CaReply* reply) {
    int64_t tag = 0;
    if (fields.size() < 2 || fields.size() > 3 || !Number(fields[0], 0, UINT32_MAX, &tag) ||
        !Hex(fields[1], &reply->bytes)) {
        return false;
    }
    reply->tag = static_cast<uint32_t>(tag);
    reply->length = -1;
    return fields.size() == 2 || Number(fields[2], 0, UINT32_MAX, &reply->length);
}

// One "key = value" line into the configuration; false when it is wrong.
bool TakeLine(std::string_view key, std::string_view value, SimConfig* config) {
    // Every value is split at "|", even for keys that use the whole value.
    const auto fields = Split(value, '|');
    int64_t n = 0;
    if (key == "tuner") {
        // tuner = name|dvbc, dvbt or dvbs|receiver count from 0 to 7.
        if (fields.size() != 3 || fields[0].empty() || !Number(fields[2], 0, 7, &n)) {
            return false;
        }
        TunerConfig tuner;
        tuner.name = Utf8ToUtf16(fields[0]);
        tuner.receivers = static_cast<int>(n);
        if (fields[1] == "dvbc") {
            tuner.kind = TunerKind::Cable;
        } else if (fields[1] == "dvbt") {
            tuner.kind = TunerKind::Terrestrial;
        } else if (fields[1] == "dvbs") {
            tuner.kind = TunerKind::Satellite;
        } else {
            return false;
        }
        config->tuners.push_back(tuner);
        return true;
    }
    if (key == "receiver_components") {
        if (!Number(value, 0, 64, &n)) {
            return false;
        }
        config->receiverComponents = static_cast<int>(n);
        return true;
    }
    if (key == "tif" || key == "ca") {
        if (value != "yes" && value != "no") {
            return false;
        }
        (key == "tif" ? config->tif : config->ca) = value == "yes";
        return true;
    }
    if (key == "stream") {
        if (fields.size() < 2 || fields.size() > 3 || !Number(fields[0], 1, UINT32_MAX, &n) ||
            fields[1].empty()) {
            return false;
        }
        // stream = frequency in kHz|path|optional rate. The rate is "pcr" (the default),
        // "unthrottled" or bytes per second from 1 to 2^40.
        StreamConfig stream{std::string(fields[1]), kRateFromPcr};
        if (fields.size() == 3 && fields[2] != "pcr") {
            if (fields[2] == "unthrottled") {
                stream.rate = kUnthrottled;
            } else if (!Number(fields[2], 1, int64_t{1} << 40, &stream.rate)) {
                return false;
            }
        }
        // A later line for the same frequency replaces the earlier one.
        config->streams[static_cast<uint32_t>(n)] = stream;
        return true;
    }
    if (key == "samples") {
        const auto words = Split(value, ' ');
        int64_t low = 0;
        int64_t high = 0;
        // "samples = fixed N" sets both bounds to N. "random LOW HIGH" needs LOW ≤ HIGH, and every
        // bound lies between 1 and 2^24.
        if (words.size() == 2 && words[0] == "fixed" && Number(words[1], 1, 1 << 24, &low)) {
            config->randomSamples = false;
            config->sampleMin = config->sampleMax = static_cast<uint32_t>(low);
            return true;
        }
        if (words.size() == 3 && words[0] == "random" && Number(words[1], 1, 1 << 24, &low) &&
            Number(words[2], low, 1 << 24, &high)) {
            config->randomSamples = true;
            config->sampleMin = static_cast<uint32_t>(low);
            config->sampleMax = static_cast<uint32_t>(high);
            return true;
        }
        return false;
    }
    if (key == "statistics") {
        int64_t strength = 0;
        int64_t quality = 0;
        int64_t locked = 0;
        // statistics = kHz|strength|quality|locked as 0 or 1|optional comma list of readings that
        // fail.
        if (fields.size() < 4 || fields.size() > 5 || !Number(fields[0], 1, UINT32_MAX, &n) ||
            !Number(fields[1], INT32_MIN, INT32_MAX, &strength) ||
            !Number(fields[2], INT32_MIN, INT32_MAX, &quality) ||
            !Number(fields[3], 0, 1, &locked)) {
            return false;
        }
        StatisticsConfig statistics;
        statistics.strength = static_cast<int32_t>(strength);
        statistics.quality = static_cast<int32_t>(quality);
        statistics.locked = locked != 0;
        if (fields.size() == 5) {
            for (auto read : Split(fields[4], ',')) {
                if (read == "strength") {
                    statistics.strengthFails = true;
                } else if (read == "quality") {
                    statistics.qualityFails = true;
                } else if (read == "locked") {
                    statistics.lockedFails = true;
                } else if (!read.empty()) {
                    return false;
                }
            }
        }
        config->statistics[static_cast<uint32_t>(n)] = statistics;
        return true;
    }
    if (key == "ca_reply") {
        // A bad reply clears the flag and rejects the line.
        config->hasCaReply = Reply(fields, &config->caReply);
        return config->hasCaReply;
    }
    if (key == "ca_status") {
        config->hasCaStatus = Reply(fields, &config->caStatus);
        return config->hasCaStatus;
    }
    if (key == "ca_log") {
        config->caLogPath = std::string(value);
        // An empty path is stored, but the line is rejected.
        return !value.empty();
    }
    if (key == "fault") {
        if (fields.empty() || fields.size() > 2 || fields[0].empty() ||
            (fields.size() == 2 && !Number(fields[1], 0, UINT32_MAX, &n))) {
            return false;
        }
        // fault = step|optional pass count; without a count the step fails from its first call.
        config->faults[std::string(fields[0])] = fields.size() == 2 ? static_cast<uint32_t>(n) : 0;
        return true;
    }
    if (key == "slow") {
        // slow = step|milliseconds, at most 600000.
        if (fields.size() != 2 || fields[0].empty() || !Number(fields[1], 0, 600'000, &n)) {
            return false;
        }
        config->slowSteps[std::string(fields[0])] = static_cast<uint32_t>(n);
        return true;
    }
    // Unknown keys reject the line.
    return false;
}

}  // namespace

bool ParseSimConfig(std::string_view text, SimConfig* config, std::string* error) {
    SimConfig parsed;
    int lineNumber = 0;
    // Lines are numbered from 1 for the error message. Split trims each line, so blank lines are
    // skipped.
    for (auto line : Split(text, '\n')) {
        ++lineNumber;
        const auto hash = line.find('#');
        if (hash != std::string_view::npos) {
            line = Trim(line.substr(0, hash));
        }
        if (line.empty()) {
            continue;
        }
        // Only the first "=" separates key from value, so a value may contain further "="
        // characters.
        const auto equal = line.find('=');
        if (equal == std::string_view::npos ||
            !TakeLine(Trim(line.substr(0, equal)), Trim(line.substr(equal + 1)), &parsed)) {
            if (error != nullptr) {
                *error = "line " + std::to_string(lineNumber) + ": " + std::string(line);
            }
            return false;
        }
    }
    *config = std::move(parsed);
    return true;
}

}  // namespace plat::bda::sim::detail
