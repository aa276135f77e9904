/*
 * Converts between HZ and EUC-CN in one pass each way, with a flag that tracks whether the
 * position is inside a "~{ … ~}" run. Decoding sets the high bit of each byte pair inside a run.
 * Encoding clears it and opens and closes runs around the pairs. Bytes that neither side can carry
 * become '?'.
 */
#include "hz_text.h"

namespace plat::detail {
namespace {

bool IsGbByte(unsigned char byte) {
    return byte >= 0x21 && byte <= 0x7E;
}

}  // namespace

std::string HzToEucCn(std::string_view hz) {
    std::string euc;
    euc.reserve(hz.size());
    bool gb = false;
    for (size_t i = 0; i < hz.size(); ++i) {
        const auto byte = static_cast<unsigned char>(hz[i]);
        const char next = i + 1 < hz.size() ? hz[i + 1] : '\0';
        // "~{" and "~}" switch the mode whether or not a run is open. A second "~{" inside a run
        // just stays in GB mode.
        if (byte == '~' && (next == '{' || next == '}')) {
            gb = next == '{';
            ++i;
        } else if (byte == '~' && !gb && next == '~') {
            euc.push_back('~');
            ++i;
        } else if (byte == '~' && !gb && next == '\n') {
            ++i;  // a joined line
        } else if (gb && IsGbByte(byte) && IsGbByte(static_cast<unsigned char>(next))) {
            // For example, inside a run the bytes 0x30 0x21 become 0xB0 0xA1.
            euc.push_back(static_cast<char>(byte | 0x80));
            euc.push_back(static_cast<char>(static_cast<unsigned char>(next) | 0x80));
            ++i;
        } else if (byte < 0x80 && (!gb || byte == '\r' || byte == '\n')) {
            euc.push_back(static_cast<char>(byte));
        } else {
            euc.push_back('?');
        }
    }
    return euc;
}

std::string EucCnToHz(std::string_view euc) {
    std::string hz;
    hz.reserve(euc.size() + 8);
    bool gb = false;
    for (size_t i = 0; i < euc.size(); ++i) {
        const auto byte = static_cast<unsigned char>(euc[i]);
        // Two bytes of 0xA1 or above form a pair. For example, 0xB0 0xA1 is written as 0x30 0x21
        // after "~{". A lone high byte at the end is not a pair.
        if (byte >= 0xA1 && i + 1 < euc.size() && static_cast<unsigned char>(euc[i + 1]) >= 0xA1) {
            if (!gb) {
                hz += "~{";
                gb = true;
            }
            hz.push_back(static_cast<char>(byte & 0x7F));
            hz.push_back(static_cast<char>(static_cast<unsigned char>(euc[i + 1]) & 0x7F));
            ++i;
            continue;
        }
        // The run is closed before any single byte, so a decoder never reads ASCII as half of a
        // pair.
        if (gb) {
            hz += "~}";
            gb = false;
        }
        if (byte == '~') {
            hz += "~~";
        } else {
            hz.push_back(byte < 0x80 ? static_cast<char>(byte) : '?');
        }
    }
    // Input that ends in a pair still gets its closing "~}".
    if (gb) {
        hz += "~}";
    }
    return hz;
}

}  // namespace plat::detail
