// CHash20, the short hash codes and the MD5 of a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "mls/hash/digest.h"
#include "mls/hash/hash20.h"
#include "mls/hash/hash_bits.h"
#include "mls/hash/md5.h"

namespace {

// Bytes 0 to 19; its Base32 text is the string used in Construction.
CHash20 Counting() {
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    return CHash20(bytes, 20);
}

TEST(Hash20, Construction) {
    uint8_t longer[25];
    for (int i = 0; i < 25; ++i) {
        longer[i] = static_cast<uint8_t>(i);
    }
    // The last 5 of the 25 bytes are dropped, which leaves the same bytes as Counting.
    EXPECT_EQ(CHash20(longer, 25), Counting());  // cut at 20
    const uint8_t shorter[3] = {1, 2, 3};
    // The bytes after the third stay at the zero that the constructor's Clear left.
    const CHash20 fromThree(shorter, 3);
    EXPECT_EQ(fromThree.Data()[2], 3);
    EXPECT_EQ(fromThree.Data()[3], 0);
    EXPECT_EQ(fromThree.Data()[19], 0);

    const std::string text = "AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQT";
    EXPECT_EQ(Counting().ToString(), text);
    EXPECT_EQ(CHash20(text.c_str()), Counting());
    // A 33rd character exceeds the 32-character limit, so nothing is decoded.
    EXPECT_EQ(CHash20((text + "A").c_str()), CHash20());  // 33 characters
    // The casts pick the string and pointer constructors, and in both a null pointer gives the
    // all-zero value.
    EXPECT_EQ(CHash20(static_cast<const char*>(nullptr)), CHash20());
    const CHash20 original = Counting();
    EXPECT_EQ(CHash20(&original), original);
    EXPECT_EQ(CHash20(static_cast<const CHash20*>(nullptr)), CHash20());

    CHash20 cleared = Counting();
    cleared.Clear();
    EXPECT_EQ(cleared, CHash20());
    EXPECT_EQ(CHash20::Size(), 20u);
}

TEST(Hash20, OrderAndHashCode) {
    auto withByte = [](int index, uint8_t value) {
        uint8_t bytes[20] = {};
        bytes[index] = value;
        return CHash20(bytes, 20);
    };
    // Unsigned bytes, the first difference decides.
    EXPECT_LT(withByte(0, 0x7F), withByte(0, 0x80));
    // Byte 0 decides the order, even though the other value has 0xFF at byte 1.
    EXPECT_GT(withByte(0, 1), withByte(1, 0xFF));
    EXPECT_LE(withByte(19, 1), withByte(19, 1));
    EXPECT_GE(withByte(19, 2), withByte(19, 1));
    EXPECT_NE(withByte(19, 2), withByte(19, 1));

    // (~w1 + w2 + w0) ^ (w4 + w3) over little-endian words.
    EXPECT_EQ(Counting().GetHashCode(), 0x25261b1fu);
    // All zero: ~0 is 0xFFFFFFFF and the right side is 0.
    EXPECT_EQ(CHash20().GetHashCode(), 0xFFFFFFFFu);
}

TEST(HashBits, TopBitsOfTheMixedCode) {
    struct Case {
        std::string text;
        int32_t bits;
        uint32_t code;
    } cases[] = {
        {"a", 0, 0},
        {"a", 1, 1},
        {"a", 16, 0xf982},
        {"a", 32, 0xf9828f5c},
        {"a", 40, 0xf9828f5c},  // above 32 counts as 32
        {"a", -3, 0},
        {"AB", 32, 0x97cec75c},
        {"ab", 32, 0x97cec75c},            // ASCII case does not count
        {"abcdefgh", 32, 0x5f59dbbc},      // the eighth character shares the first's place
        {"\xE4\xB8\xAD", 32, 0xeac137f0},  // bytes above 0x7F are signed
        {"Reelbox.ini", 16, 0x2446},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringHashBits(c.text.c_str(), c.bits), c.code) << c.text << " " << c.bits;
    }
    const uint8_t withZeros[] = {'a', 0, 'B', 0};
    // The zero bytes are skipped, and 'B' folds to 'b', so this hashes like "ab".
    EXPECT_EQ(BufferHashBits(withZeros, sizeof(withZeros), 32), 0x97cec75cu);
    // Null and empty both leave the accumulator at 0, so both give 0.
    EXPECT_EQ(StringHashBits(nullptr, 32), StringHashBits("", 32));
}

TEST(Md5File, StandardDigestAndPerturbation) {
    // The test needs VXT_ROOT set to a writable folder.
    const std::string root = std::getenv("VXT_ROOT");
    // Size 0 hits the empty case, 5000 needs two full 2048-byte reads and a short one, and 4096
    // ends with a read that returns 0.
    for (size_t size : {0, 5000, 4096}) {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // i * 7 wraps into a char, which gives a byte pattern that changes from byte to byte.
            content[i] = static_cast<char>(i * 7);
        }
        const std::string path = root + "/file" + std::to_string(size);
        // The temporary stream writes the file and closes it before it is hashed.
        std::ofstream(path, std::ios::binary) << content;

        uint8_t expected[16];
        ASSERT_TRUE(Md5Digest(content.data(), content.size(), kDigestRaw, expected));
        Md5Context context;
        EXPECT_EQ(Md5File(path.c_str(), 0, &context), size);
        EXPECT_EQ(std::memcmp(context.digest, expected, 16), 0) << size;
        // This backslash, upper-case name is expected to reach the same file and return its size.
        // With perturbation 1, the digest must then differ from standard MD5.
        EXPECT_EQ(Md5File((root + "\\FILE" + std::to_string(size)).c_str(), 1, &context), size);
        EXPECT_NE(std::memcmp(context.digest, expected, 16), 0) << size;
    }
    Md5Context context;
    // A file that cannot be opened returns 0, the same count as an empty file.
    EXPECT_EQ(Md5File((root + "/missing").c_str(), 0, &context), 0u);
}

}  // namespace
