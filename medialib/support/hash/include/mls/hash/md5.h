// MD5 (RFC 1321) in our own code, step by step, and over a whole file.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t bitCount[2];  // message length in bits: low word, high word
    uint32_t state[4];     // A, B, C, D
    uint8_t buffer[64];    // bytes of the block not yet complete
    uint8_t digest[16];    // written by Md5Final
};

// Starts a digest. A non-zero perturbation adds 11, 71, 37 and 97 times its
// value to A, B, C and D, which gives a private variant of MD5; 0 gives the
// standard digest.
void Md5Init(Md5Context* context, uint32_t perturbation = 0);
void Md5Update(Md5Context* context, const void* data, size_t length);
// Pads, ends the digest and leaves it in context->digest.
void Md5Final(Md5Context* context);

// Digest of a whole file (narrow path in the ANSI code page), read in blocks
// of 2048 bytes, with Md5Init's perturbation. Leaves the digest in
// context->digest and returns the number of bytes read; 0 when the file
// cannot be opened (the context is then untouched).
uint64_t Md5File(const char* path, uint32_t perturbation, Md5Context* context);
