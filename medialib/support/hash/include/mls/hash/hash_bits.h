// Short hash codes of texts and byte runs: the top `bits` bits (1 to 32) of a
// 32-bit multiplicative hash. 'A' to 'Z' count as lower case, so names that
// differ only in ASCII case share a code.
#pragma once

#include <cstddef>
#include <cstdint>

// `bits` of 0 or less give 0; above 32 count as 32. A null text gives the
// code of the empty text.
uint32_t StringHashBits(const char* text, int32_t bits);
// The same over `length` bytes; zero bytes are skipped.
uint32_t BufferHashBits(const uint8_t* data, size_t length, int32_t bits);
