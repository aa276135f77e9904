// Bencode: the value kinds and their encoded lengths, errors that reach every
// enclosing value, and data that ends anywhere or nests without end.
#include "mls/torrent/bencode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "torrent_test_writer.h"

// Counts live allocations of this test program, so a test can see that
// parsing again frees the values of the first parse.
namespace {
std::atomic<long> g_live{0};
}
void* operator new(size_t size) {
    ++g_live;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p != nullptr) {
        --g_live;
        std::free(p);
    }
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace torrent_test;

// Parses a heap copy of exactly the text's bytes, so any read past them is
// caught by the address sanitizer.
struct Parsed {
    explicit Parsed(const std::string& text) : bytes(text.begin(), text.end()) {
        ok = document.Parse(bytes.data(), bytes.size());
    }
    const CBEncodeObjectBase* First() const {
        return document.GetValues().empty() ? nullptr : document.GetValues().front();
    }
    std::vector<uint8_t> bytes;
    CBEncode document;
    bool ok = false;
};

TEST(Bencode, ValuesAndEncodedLengths) {
    struct Case {
        std::string text;
        bool ok;
        int32_t kind;
        int32_t error;
        int64_t encodedLength;
    } cases[] = {
        {"4:spam", true, kBEncodeString, 0, 6},
        {"0:", true, kBEncodeString, 0, 2},  // the empty string is valid
        {"i42e", true, kBEncodeInt, 0, 4},
        {"i0e", true, kBEncodeInt, 0, 3},
        {"i9223372036854775807e", true, kBEncodeInt, 0, 21},
        {"l4:spami42ee", true, kBEncodeList, 0, 12},
        {"le", true, kBEncodeList, 0, 2},
        {"de", true, kBEncodeDict, 0, 2},
        {"i-42e", false, kBEncodeInt, kBEncodeInt, 1},  // no sign accepted
        {"i42", false, kBEncodeInt, kBEncodeInt, 3},    // no "e"
        {"ie", false, kBEncodeInt, kBEncodeInt, 1},
        {"i9223372036854775808e", false, kBEncodeInt, kBEncodeInt, 20},  // beyond 64 bits
        {"4spam", false, kBEncodeString, kBEncodeString, 1},
        {"x", false, kBEncodeString, kBEncodeString, 0},
        {"10:abc", false, kBEncodeString, kBEncodeString, 2},  // runs past the data
        {"99999999999999999999:a", false, kBEncodeString, kBEncodeString, 20},  // 20 digits
        {"3000000000:abc", false, kBEncodeString, kBEncodeString, 10},
        {"li1exe", false, kBEncodeList, kBEncodeList, 4},      // up to where the failed value began
        {"li1e", false, kBEncodeList, kBEncodeList, 4},        // no "e" before the end
        {"d3:cow", false, kBEncodeDict, kBEncodeDict, 6},      // up to where the value began
        {"di1e3:mooe", false, kBEncodeDict, kBEncodeDict, 1},  // a key must be a string
    };
    for (const Case& c : cases) {
        Parsed parsed(c.text);
        EXPECT_EQ(parsed.ok, c.ok) << c.text;
        ASSERT_NE(parsed.First(), nullptr) << c.text;
        EXPECT_EQ(parsed.First()->m_kind, c.kind) << c.text;
        EXPECT_EQ(parsed.First()->m_error, c.error) << c.text;
        EXPECT_EQ(parsed.First()->m_encodedLength, c.encodedLength) << c.text;
    }
}

TEST(Bencode, StringsHoldAnyBytes) {
    Parsed parsed(std::string("5:a\0b\0c", 7));
    ASSERT_TRUE(parsed.ok);
    const auto* string = static_cast<const CBEncodeString*>(parsed.First());
    EXPECT_EQ(string->m_dataLength, 5);
    std::string text;
    ASSERT_TRUE(string->GetText(text));
    EXPECT_EQ(text, std::string("a\0b\0c", 5));

    Parsed empty("0:");
    EXPECT_FALSE(static_cast<const CBEncodeString*>(empty.First())->GetText(text));
    Parsed large("i3000000000e");  // 64-bit values keep their value
    EXPECT_EQ(static_cast<const CBEncodeInt*>(large.First())->m_value, 3000000000);
}

TEST(Bencode, DictionariesFindTheFirstValueOfAKey) {
    Parsed parsed(Dict({{"spam", Str("eggs")}, {"cow", Str("moo")}, {"cow", Str("second")}}));
    ASSERT_TRUE(parsed.ok);
    const auto* dict = static_cast<const CBEncodeDict*>(parsed.First());
    std::string text;
    ASSERT_NE(dict->Find("cow"), nullptr);
    static_cast<const CBEncodeString*>(dict->Find("cow"))->GetText(text);
    EXPECT_EQ(text, "moo");
    EXPECT_EQ(dict->m_pairs, 3u);
    EXPECT_EQ(dict->m_values.size(), 6u);  // keys and values, all owned
    EXPECT_EQ(dict->Find("horse"), nullptr);
    EXPECT_EQ(dict->Find(nullptr), nullptr);
}

TEST(Bencode, TopLevelValuesUntilAZeroByte) {
    Parsed parsed(std::string("i1e4:spam\0i2e", 13));
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.document.GetValues().size(), 2u);
    Parsed failed("i1exi2e");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.document.GetValues().size(), 2u);  // stops at the failure

    CBEncode document;
    EXPECT_FALSE(document.Parse(nullptr, 4));
    const uint8_t zero = 0;
    EXPECT_FALSE(document.Parse(&zero, 1));
    EXPECT_FALSE(document.Parse(reinterpret_cast<const uint8_t*>("i1e"), 0));
}

TEST(Bencode, DeepNestingEndsWithItsKindsError) {
    // 100,000 levels: the parse stops at the depth limit instead of
    // exhausting the stack.
    Parsed lists(std::string(100000, 'l') + std::string(100000, 'e'));
    EXPECT_FALSE(lists.ok);
    EXPECT_EQ(lists.First()->m_error, kBEncodeList);
    std::string dicts;
    for (int i = 0; i < 100000; ++i) {
        dicts += "d1:a";
    }
    Parsed nested(dicts);
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.First()->m_error, kBEncodeDict);

    // The limit itself is fine.
    const int depth = CBEncode::kMaxDepth;
    Parsed deepest(std::string(depth, 'l') + std::string(depth, 'e'));
    EXPECT_TRUE(deepest.ok);
    Parsed tooDeep(std::string(depth + 1, 'l') + std::string(depth + 1, 'e'));
    EXPECT_FALSE(tooDeep.ok);
}

TEST(Bencode, TruncatedDataAnywhereEndsCleanly) {
    const std::string whole = Torrent(TorrentSpec());
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        Parsed parsed(whole.substr(0, cut));  // exact-size copies: ASan sees any over-read
        EXPECT_FALSE(parsed.ok) << cut;
    }
    EXPECT_TRUE(Parsed(whole).ok);
}

TEST(Bencode, ParsingAgainFreesTheFirstValues) {
    const std::vector<uint8_t> data = [] {
        const std::string text = Torrent(TorrentSpec());
        return std::vector<uint8_t>(text.begin(), text.end());
    }();
    // No test macro runs between the counts: they allocate too.
    const long before = g_live.load();
    long afterFirst = 0, afterSecond = 0;
    bool first = false, second = false;
    {
        CBEncode document;
        first = document.Parse(data.data(), data.size());
        afterFirst = g_live.load();
        second = document.Parse(data.data(), data.size());
        afterSecond = g_live.load();
    }
    const long afterDestruction = g_live.load();
    EXPECT_TRUE(first && second);
    EXPECT_GT(afterFirst, before);
    EXPECT_EQ(afterSecond, afterFirst);  // the second parse reuses the first one's memory
    EXPECT_EQ(afterDestruction, before);

    // A large second parse after a small first one keeps nothing of the first.
    CBEncode document;
    ASSERT_TRUE(document.Parse(data.data(), data.size()));
    Parsed small("i1e");
    ASSERT_TRUE(document.Parse(small.bytes.data(), small.bytes.size()));
    EXPECT_EQ(document.GetValues().size(), 1u);
    EXPECT_EQ(document.GetValues().front()->m_kind, kBEncodeInt);
}

}  // namespace
