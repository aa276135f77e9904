// Payloads written in a script: "hex:0a0b..", "text:<UTF-8 to the end of
// the line>" (UTF-16 with its terminator), "ascii:<text>" (bytes and a zero
// byte), "bytes:<n>" (n zero bytes) or "empty".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::optional<std::vector<uint8_t>> ParsePayloadSpec(std::string_view spec);

// Lower-case hex of at most `limit` bytes, "..." after a cut.
std::string HexOf(const uint8_t* bytes, size_t size, size_t limit = 4096);
