// Message digests through the system's cryptographic provider, as the Windows
// cryptography interface offered them to components: a provider is acquired,
// hash objects of one algorithm are created from it, fed and read once.
//
// The provider is OpenSSL's default provider (EVP). Only MD5 and SHA-1 can be
// created through it; acquiring fails when either cannot be fetched (a
// FIPS-only configuration), and components then use their own code.
// SetDigestProviderAbsent makes the provider absent on purpose, so callers'
// fallback routes can be tested.
//
// A provider may be used from several threads; a hash object by one thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

// Algorithm ids with the values of the Windows interface.
inline constexpr uint32_t CALG_MD5 = 0x8003;
inline constexpr uint32_t CALG_SHA1 = 0x8004;

// One digest in progress.
class DigestHash {
public:
    ~DigestHash();
    DigestHash(const DigestHash&) = delete;
    DigestHash& operator=(const DigestHash&) = delete;

    // Adds bytes. False after Finish, on a null pointer with a non-zero
    // length, or when the provider fails.
    bool Update(const void* data, size_t length);
    // Ends the digest and writes it to `out`; returns its length (16 or 20),
    // 0 when `capacity` is too small, it was finished already or it failed.
    size_t Finish(uint8_t* out, size_t capacity);
    // Length of the digest in bytes.
    size_t Size() const;

private:
    friend class DigestProvider;
    struct Context;
    explicit DigestHash(std::unique_ptr<Context> context);
    std::unique_ptr<Context> m_context;
};

class DigestProvider {
public:
    // The provider, or null when it is absent or cannot give both algorithms.
    static std::unique_ptr<DigestProvider> Acquire();
    ~DigestProvider();
    DigestProvider(const DigestProvider&) = delete;
    DigestProvider& operator=(const DigestProvider&) = delete;

    // A new hash object for CALG_MD5 or CALG_SHA1; null for any other id.
    std::unique_ptr<DigestHash> CreateHash(uint32_t algorithm) const;

private:
    struct Algorithms;
    explicit DigestProvider(std::unique_ptr<Algorithms> algorithms);
    std::unique_ptr<Algorithms> m_algorithms;
};

// Tests: make the provider absent for every later Acquire (or present again).
void SetDigestProviderAbsent(bool absent);

}  // namespace plat
