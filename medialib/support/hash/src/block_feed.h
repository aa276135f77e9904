// Feeding bytes to a 64-byte block function, as MD5 and SHA-1 both do:
// a partial block waits in the context's buffer for the next bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// `used` bytes of `buffer` are filled already; `transform` takes a pointer to
// each complete block.
template <class Transform>
void FeedBlocks(uint8_t (&buffer)[64], size_t used, const uint8_t* input, size_t length,
                Transform transform) {
    if (used != 0) {
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(buffer + used, input, take);
        input += take;
        length -= take;
        if (used + take < 64) {
            return;
        }
        transform(buffer);
    }
    for (; length >= 64; input += 64, length -= 64) {
        transform(input);
    }
    if (length != 0) {
        std::memcpy(buffer, input, length);
    }
}
