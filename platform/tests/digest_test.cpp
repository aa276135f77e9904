// The digest service: MD5 and SHA-1 only, one finish per hash, and the
// setting that makes the provider absent.
#include "platform/digest.h"

#include <gtest/gtest.h>

namespace {

// Lowercase hex, two digits per byte, high nibble first: a byte 0x9f gives "9f".
std::string Hex(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Each digest of "abc" is fed in two updates. An Update with a null buffer is refused. After one
// successful Finish, further Finish and Update calls are refused.
TEST(Digest, Md5AndSha1Only) {
    auto provider = plat::DigestProvider::Acquire();
    ASSERT_TRUE(provider);
    EXPECT_FALSE(provider->CreateHash(0x800C));  // SHA-256 is not offered

    struct Case {
        uint32_t algorithm;
        std::string hex;
    } cases[] = {{plat::CALG_MD5, "900150983cd24fb0d6963f7d28e17f72"},
                 {plat::CALG_SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"}};
    for (const Case& c : cases) {
        auto hash = provider->CreateHash(c.algorithm);
        ASSERT_TRUE(hash);
        EXPECT_TRUE(hash->Update("a", 1));
        EXPECT_TRUE(hash->Update("bc", 2));
        EXPECT_FALSE(hash->Update(nullptr, 1));
        // 20 bytes holds a SHA-1 digest, the larger of the two; MD5 needs 16.
        uint8_t out[20];
        EXPECT_EQ(hash->Finish(out, hash->Size() - 1), 0u);  // too small: not finished
        // The failed short Finish left the hash open, so this one still returns the full size.
        ASSERT_EQ(hash->Finish(out, sizeof(out)), hash->Size());
        EXPECT_EQ(Hex(out, hash->Size()), c.hex);
        EXPECT_EQ(hash->Finish(out, sizeof(out)), 0u);
        EXPECT_FALSE(hash->Update("x", 1));
    }
}

// The absent setting is switched back at the end, so later tests acquire the provider as usual.
TEST(Digest, AbsentProviderCannotBeAcquired) {
    plat::SetDigestProviderAbsent(true);
    EXPECT_FALSE(plat::DigestProvider::Acquire());
    plat::SetDigestProviderAbsent(false);
    EXPECT_TRUE(plat::DigestProvider::Acquire());
}

}  // namespace
