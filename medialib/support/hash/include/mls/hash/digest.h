// One-call MD5 and SHA-1 digests by our own code, in one of three forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// Output forms of Md5Digest and Sha1Digest.
enum DigestForm : int32_t {
    kDigestRaw = 0,     // the 16 or 20 bytes
    kDigestHex = 1,     // lower-case hexadecimal, zero-terminated (33 or 41 bytes)
    kDigestBase32 = 2,  // base32 text, zero-terminated (27 or 34 bytes)
};

// FALSE for a null data pointer or output, or another form.
BOOL Md5Digest(const void* data, size_t length, int32_t form, void* output);
BOOL Sha1Digest(const void* data, size_t length, int32_t form, void* output);
