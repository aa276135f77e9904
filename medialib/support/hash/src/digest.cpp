/*
 * Computes an MD5 or SHA-1 digest of one buffer in a single call and writes it in one of three
 * forms: raw bytes, lower-case hex with a terminator, or Base32 text. Each entry point checks its
 * pointers and the form first, hashes through the MD5 step calls or Sha1Buffer, and then hands the
 * bytes to WriteForm. The caller sizes the output for the form, for example 16 or 20 raw bytes, or
 * 33 or 41 hex characters.
 */
#include "mls/hash/digest.h"

#include <cstdio>
#include <cstring>

#include "mls/hash/base32.h"
#include "mls/hash/md5.h"
#include "mls/hash/sha1.h"

namespace {

// Returns FALSE only for a form outside the three. For hex the output must hold 2 * size + 1
// characters; for Base32 it must hold whatever Base32Encode writes.
BOOL WriteForm(const uint8_t* digest, uint32_t size, int32_t form, void* output) {
    switch (form) {
        case kDigestRaw:
            std::memcpy(output, digest, size);
            return TRUE;
        case kDigestHex: {
            auto* text = static_cast<char*>(output);
            for (uint32_t i = 0; i < size; ++i) {
                // Each call writes two digits and a terminator, and the next pair overwrites that
                // terminator, so only the last one remains, at text[2 * size]: index 32 for MD5
                // and 40 for SHA-1.
                std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
            }
            return TRUE;
        }
        case kDigestBase32:
            Base32Encode(digest, size, static_cast<char*>(output));
            return TRUE;
        default:
            return FALSE;
    }
}

bool KnownForm(int32_t form) {
    return form == kDigestRaw || form == kDigestHex || form == kDigestBase32;
}

}  // namespace

BOOL Md5Digest(const void* data, size_t length, int32_t form, void* output) {
    // Checked before hashing, so a bad form or pointer fails without touching the output. Null
    // data fails even when length is 0.
    if (data == nullptr || output == nullptr || !KnownForm(form)) {
        return FALSE;
    }
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, data, length);
    Md5Final(&context);
    return WriteForm(context.digest, sizeof(context.digest), form, output);
}

BOOL Sha1Digest(const void* data, size_t length, int32_t form, void* output) {
    if (data == nullptr || output == nullptr || !KnownForm(form)) {
        return FALSE;
    }
    uint8_t digest[20];
    Sha1Buffer(data, length, digest);
    return WriteForm(digest, sizeof(digest), form, output);
}
