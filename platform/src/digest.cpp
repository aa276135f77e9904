/*
 * Wraps OpenSSL message digests in a provider and hash objects. Acquire fetches MD5 and SHA1
 * together and fails when either is unavailable or when SetDigestProviderAbsent has turned the
 * provider off. CreateHash picks one by its CALG id and starts a fresh context. A hash takes any
 * number of Update calls and then one Finish; after that, both calls refuse.
 */
#include "platform/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>

namespace plat {
namespace {

// While true, every Acquire returns null without asking OpenSSL.
std::atomic<bool> g_providerAbsent{false};

struct MdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
using MdPointer = std::unique_ptr<EVP_MD, MdFree>;

}  // namespace

struct DigestProvider::Algorithms {
    MdPointer md5;
    MdPointer sha1;
};

struct DigestHash::Context {
    EVP_MD_CTX* context = nullptr;
    // Digest length in bytes from EVP_MD_get_size, for example 16 for MD5 and 20 for SHA1. Finish
    // needs at least this much room.
    size_t size = 0;
    // Set by the first Finish that passes its checks, even if finalization then fails, so a
    // context is never finalized twice.
    bool finished = false;
    ~Context() { EVP_MD_CTX_free(context); }
};

DigestHash::DigestHash(std::unique_ptr<Context> context) : m_context(std::move(context)) {}
DigestHash::~DigestHash() = default;

bool DigestHash::Update(const void* data, size_t length) {
    // Null data is allowed only with a zero length, which succeeds without touching the context.
    if (m_context->finished || (data == nullptr && length != 0)) {
        return false;
    }
    return length == 0 || EVP_DigestUpdate(m_context->context, data, length) == 1;
}

size_t DigestHash::Finish(uint8_t* out, size_t capacity) {
    // A buffer that is too small fails before finished is set, so the caller may retry with a
    // larger one.
    if (m_context->finished || out == nullptr || capacity < m_context->size) {
        return 0;
    }
    m_context->finished = true;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The length check keeps the copy within the capacity that was checked against size.
    if (EVP_DigestFinal_ex(m_context->context, digest, &length) != 1 || length != m_context->size) {
        return 0;
    }
    std::copy(digest, digest + length, out);
    return length;
}

size_t DigestHash::Size() const {
    return m_context->size;
}

DigestProvider::DigestProvider(std::unique_ptr<Algorithms> algorithms)
    : m_algorithms(std::move(algorithms)) {}
DigestProvider::~DigestProvider() = default;

std::unique_ptr<DigestProvider> DigestProvider::Acquire() {
    if (g_providerAbsent.load()) {
        return nullptr;
    }
    auto algorithms = std::make_unique<Algorithms>();
    algorithms->md5.reset(EVP_MD_fetch(nullptr, "MD5", nullptr));
    algorithms->sha1.reset(EVP_MD_fetch(nullptr, "SHA1", nullptr));
    if (!algorithms->md5 || !algorithms->sha1) {
        return nullptr;
    }
    return std::unique_ptr<DigestProvider>(new DigestProvider(std::move(algorithms)));
}

std::unique_ptr<DigestHash> DigestProvider::CreateHash(uint32_t algorithm) const {
    // Any algorithm id other than the two known ones yields null.
    const EVP_MD* md = algorithm == CALG_MD5    ? m_algorithms->md5.get()
                       : algorithm == CALG_SHA1 ? m_algorithms->sha1.get()
                                                : nullptr;
    if (md == nullptr) {
        return nullptr;
    }
    auto context = std::make_unique<DigestHash::Context>();
    context->context = EVP_MD_CTX_new();
    context->size = static_cast<size_t>(EVP_MD_get_size(md));
    // On failure, the Context destructor frees whatever EVP_MD_CTX_new returned.
    if (context->context == nullptr || EVP_DigestInit_ex(context->context, md, nullptr) != 1) {
        return nullptr;
    }
    return std::unique_ptr<DigestHash>(new DigestHash(std::move(context)));
}

void SetDigestProviderAbsent(bool absent) {
    g_providerAbsent.store(absent);
}

}  // namespace plat
