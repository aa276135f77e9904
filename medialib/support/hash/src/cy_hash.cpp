/*
 * Computes MD5 or SHA-1 digests through the provider held after AcquireContext. It falls back to
 * the Md5Digest and Sha1Digest routines when no provider is held or the provider makes no hash
 * object for the algorithm.
 */
#include "mls/hash/cy_hash.h"

#include <cstring>

#include "mls/hash/digest.h"

CCyHash::CCyHash() = default;
CCyHash::~CCyHash() = default;

BOOL CCyHash::AcquireContext() {
    m_provider = plat::DigestProvider::Acquire();
    return m_provider ? TRUE : FALSE;
}

BOOL CCyHash::HashData(uint32_t algorithm, const void* data, uint32_t length, uint8_t* output) {
    if (data == nullptr) {
        return FALSE;
    }
    if (m_provider) {
        // Once a hash object exists, any failure returns FALSE without trying our own code.
        m_hash = m_provider->CreateHash(algorithm);
        if (m_hash) {
            return HashWithProvider(algorithm, data, length, output);
        }
    }
    if (algorithm == CALG_MD5) {
        return Md5Digest(data, length, kDigestRaw, output);
    }
    if (algorithm == CALG_SHA1) {
        return Sha1Digest(data, length, kDigestRaw, output);
    }
    return FALSE;
}

BOOL CCyHash::HashWithProvider(uint32_t algorithm, const void* data, uint32_t length,
                               uint8_t* output) {
    uint8_t value[256] = {};
    // Any algorithm other than CALG_SHA1 expects 16 bytes; Finish must return exactly that size,
    // else FALSE.
    const size_t size = algorithm == CALG_SHA1 ? 20 : 16;
    const bool ok = m_hash->Update(data, length) && m_hash->Finish(value, sizeof(value)) == size;
    // Released on both outcomes, so no hash object outlives one call.
    m_hash.reset();
    if (!ok) {
        return FALSE;
    }
    if (output != nullptr) {
        std::memcpy(output, value, size);
    }
    return TRUE;
}

// text is checked before strlen, which needs a valid pointer.
BOOL CCyHash::SHA1String(const char* text, uint8_t* output) {
    return text == nullptr
               ? FALSE
               : HashData(CALG_SHA1, text, static_cast<uint32_t>(std::strlen(text)), output);
}

BOOL CCyHash::MD5String(const char* text, uint8_t* output) {
    return text == nullptr
               ? FALSE
               : HashData(CALG_MD5, text, static_cast<uint32_t>(std::strlen(text)), output);
}
