// SHA-1 (FIPS 180-1) in our own code.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sha1Context {
    uint32_t byteCount[2];  // message length in bytes: low word, high word
    uint32_t state[5];      // H0 to H4
    uint8_t buffer[64];     // bytes of the block not yet complete
};

void Sha1Init(Sha1Context* context);
void Sha1Update(Sha1Context* context, const void* data, size_t length);
// Pads, ends the digest and writes its 20 bytes (H0 to H4, big-endian).
void Sha1Final(Sha1Context* context, uint8_t* digest);

// Init, update and final in one call.
void Sha1Buffer(const void* data, size_t length, uint8_t* digest);
