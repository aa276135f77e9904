// CCyHash: MD5 and SHA-1 digests through the system's cryptographic provider
// (platform/digest.h), or through our own code when no provider is held or
// it cannot make a hash of the algorithm. Both routes give the same digests.
//
// Callers acquire the provider once per digest: construct, AcquireContext,
// HashData, destroy. One object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/digest.h"
#include "platform/win_types.h"

using plat::CALG_MD5;
using plat::CALG_SHA1;

class CCyHash {
public:
    CCyHash();
    virtual ~CCyHash();
    CCyHash(const CCyHash&) = delete;
    CCyHash& operator=(const CCyHash&) = delete;

    // Acquires the provider; FALSE (and no provider held) when there is none.
    BOOL AcquireContext();

    // Digest of `length` bytes into `output` (16 bytes for CALG_MD5, 20 for
    // CALG_SHA1). Through the provider, a null output is allowed and only
    // hashes; through our own code it gives FALSE. FALSE for a null data
    // pointer, another algorithm or a failed provider call.
    BOOL HashData(uint32_t algorithm, const void* data, uint32_t length, uint8_t* output);
    // HashData over a zero-terminated text without its terminator.
    BOOL SHA1String(const char* text, uint8_t* output);
    BOOL MD5String(const char* text, uint8_t* output);

private:
    BOOL HashWithProvider(uint32_t algorithm, const void* data, uint32_t length, uint8_t* output);

    std::unique_ptr<plat::DigestProvider> m_provider;  // null when none is held
    std::unique_ptr<plat::DigestHash> m_hash;          // held during one HashData call
};
