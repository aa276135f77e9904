// MD5 and SHA-1: the published test vectors, the same digests through the
// provider, our own code and the route without a provider, the output forms
// and the calls that must fail.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mls/hash/base32.h"
#include "mls/hash/cy_hash.h"
#include "mls/hash/digest.h"
#include "mls/hash/md5.h"
#include "mls/hash/sha1.h"

namespace {

// High nibble first, in lower case, so the result compares directly with the "%02x" text that
// WriteForm writes.
std::string Hex(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string Md5Hex(const std::string& text) {
    // 32 hex digits plus the terminator that WriteForm leaves.
    char hex[33];
    EXPECT_TRUE(Md5Digest(text.data(), text.size(), kDigestHex, hex));
    return hex;
}

std::string Sha1Hex(const std::string& text) {
    // 40 hex digits plus the terminator.
    char hex[41];
    EXPECT_TRUE(Sha1Digest(text.data(), text.size(), kDigestHex, hex));
    return hex;
}

TEST(Digest, Rfc1321TestSuite) {
    // The 62-character case leaves 62 bytes in use at the end, so padding takes 120 - 62 = 58
    // bytes and spills into a second block. The 80-digit case spans two blocks before any padding.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {std::string(80, '\0').replace(0, 80,
                                       "1234567890123456789012345678901234567890"
                                       "1234567890123456789012345678901234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : cases) {
        EXPECT_EQ(Md5Hex(text), hex) << text;
    }
}

// The first two vectors go through the one-call Sha1Digest, and the third goes through the step
// calls directly.
TEST(Digest, Fips180Vectors) {
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // One million "a", fed in uneven pieces through the step calls.
    Sha1Context context;
    Sha1Init(&context);
    // 997 is not a multiple of 64, so almost every update starts partway into a block. 1003 whole
    // pieces cover 999,991 bytes, and a last piece of 9 finishes the million.
    const std::string piece(997, 'a');
    size_t left = 1000000;
    while (left > 0) {
        const size_t n = std::min(left, piece.size());
        Sha1Update(&context, piece.data(), n);
        left -= n;
    }
    uint8_t digest[20];
    Sha1Final(&context, digest);
    EXPECT_EQ(Hex(digest, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Every route of CCyHash and the step calls split at a random point agree, at
// lengths around the 64-byte block edges.
TEST(Digest, ProviderOwnCodeAndAbsentProviderAgree) {
    std::mt19937 random(1321);
    // Lengths around 56 and 64 exercise both padding cases: 55 finishes in one block, while 56
    // needs an extra block for the length.
    for (size_t length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4097}) {
        // One byte longer than length, so data.data() points at real storage even when length is
        // 0; a null data pointer makes HashData fail.
        std::vector<uint8_t> data(length + 1);
        for (auto& b : data) {
            b = static_cast<uint8_t>(random());
        }
        for (uint32_t algorithm : {CALG_MD5, CALG_SHA1}) {
            const size_t size = algorithm == CALG_MD5 ? 16 : 20;
            // Every buffer is sized for the larger SHA-1 digest, and only the first `size` bytes
            // are compared.
            uint8_t viaProvider[20], viaOwnCode[20], viaAbsent[20], stepped[20];
            {
                CCyHash hash;
                ASSERT_TRUE(hash.AcquireContext());
                ASSERT_TRUE(hash.HashData(algorithm, data.data(), length, viaProvider));
            }
            // A CCyHash on which AcquireContext is never called gives the own-code route this test
            // compares against.
            ASSERT_TRUE(CCyHash().HashData(algorithm, data.data(), length, viaOwnCode));
            // While the provider is marked absent, AcquireContext is expected to fail but HashData
            // is still expected to succeed.
            plat::SetDigestProviderAbsent(true);
            {
                CCyHash hash;
                EXPECT_FALSE(hash.AcquireContext());
                ASSERT_TRUE(hash.HashData(algorithm, data.data(), length, viaAbsent));
            }
            // Restored at once, so that later lengths, algorithms and tests get a provider again.
            plat::SetDigestProviderAbsent(false);

            // split is below length, so the second update is never empty, while the first can be;
            // at length 0 both updates are empty.
            const size_t split = length == 0 ? 0 : random() % length;
            if (algorithm == CALG_MD5) {
                Md5Context context;
                Md5Init(&context);
                Md5Update(&context, data.data(), split);
                Md5Update(&context, data.data() + split, length - split);
                Md5Final(&context);
                std::copy(context.digest, context.digest + 16, stepped);
            } else {
                Sha1Context context;
                Sha1Init(&context);
                Sha1Update(&context, data.data(), split);
                Sha1Update(&context, data.data() + split, length - split);
                Sha1Final(&context, stepped);
            }
            // The provider's digest is the reference for the other three routes.
            const std::string expected = Hex(viaProvider, size);
            EXPECT_EQ(Hex(viaOwnCode, size), expected) << length;
            EXPECT_EQ(Hex(viaAbsent, size), expected) << length;
            EXPECT_EQ(Hex(stepped, size), expected) << length;
        }
    }
}

TEST(Digest, OutputForms) {
    const std::string text = "abc";
    uint8_t raw[16];
    ASSERT_TRUE(Md5Digest(text.data(), text.size(), kDigestRaw, raw));
    EXPECT_EQ(Hex(raw, 16), "900150983cd24fb0d6963f7d28e17f72");

    // 34 characters fit the 33 that SHA-1's Base32 text needs. The '#' fill shows where writing
    // stopped.
    char base32[34];
    std::fill(std::begin(base32), std::end(base32), '#');
    ASSERT_TRUE(Md5Digest(text.data(), text.size(), kDigestBase32, base32));
    char expected[27];
    EXPECT_STREQ(base32, Base32Encode(raw, 16, expected));
    // 16 bytes make 26 Base32 characters.
    EXPECT_EQ(std::string(base32).size(), 26u);

    char hex[42];
    std::fill(std::begin(hex), std::end(hex), '#');
    ASSERT_TRUE(Sha1Digest(text.data(), text.size(), kDigestHex, hex));
    EXPECT_STREQ(hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
    // hex[41] still holds '#', so SHA-1's hex output wrote exactly 41 characters: 40 digits and
    // the terminator.
    EXPECT_EQ(hex[41], '#');
    ASSERT_TRUE(Sha1Digest(text.data(), text.size(), kDigestBase32, base32));
    // 20 bytes make 32 Base32 characters.
    EXPECT_EQ(std::string(base32).size(), 32u);
}

TEST(Digest, FailingCalls) {
    uint8_t out[20];
    // 3 and -1 are expected to match none of the three forms, so these calls fail before hashing.
    EXPECT_FALSE(Md5Digest("abc", 3, 3, out));
    EXPECT_FALSE(Sha1Digest("abc", 3, -1, out));
    EXPECT_FALSE(Md5Digest("abc", 3, kDigestRaw, nullptr));
    // Null data fails even though the length is 0.
    EXPECT_FALSE(Sha1Digest(nullptr, 0, kDigestRaw, out));

    CCyHash withProvider;
    ASSERT_TRUE(withProvider.AcquireContext());
    CCyHash ownCode;
    // Both routes are expected to reject an unknown algorithm and null data in the same way.
    for (CCyHash* hash : {&withProvider, &ownCode}) {
        EXPECT_FALSE(hash->HashData(0x800C, "abc", 3, out));  // SHA-256 is not offered
        EXPECT_FALSE(hash->HashData(CALG_MD5, nullptr, 3, out));
    }
    // Without an output the provider still hashes; our own code has nowhere
    // to write the digest.
    EXPECT_TRUE(withProvider.HashData(CALG_SHA1, "abc", 3, nullptr));
    EXPECT_FALSE(ownCode.HashData(CALG_SHA1, "abc", 3, nullptr));

    // out holds 20 bytes, which is enough for either digest.
    ASSERT_TRUE(withProvider.MD5String("abc", out));
    EXPECT_EQ(Hex(out, 16), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(ownCode.SHA1String("abc", out));
    EXPECT_EQ(Hex(out, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
