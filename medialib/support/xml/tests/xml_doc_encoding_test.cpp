// Encodings: the name table, declared encodings, the UTF routines and the
// conversions between code pages.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "../src/xml_doc_encoding.h"
#include "platform/multibyte.h"

namespace {

using plat::WString;

// Gets the SHA-256 digest through OpenSSL's one-shot EVP_Digest and returns it as lowercase hex.
// size receives the digest length, 32 bytes for SHA-256, so the result has 64 characters.
std::string Sha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    // Holds two hex digits plus the terminating NUL that snprintf writes.
    char byte[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof(byte), "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

// Each table entry becomes one "name codePage" line, and both the entry count and the digest of
// the text are pinned. Adding, dropping, renaming or reordering an entry, or changing a page
// number, fails this test.
TEST(XmlDocEncoding, NameTableIsTheOneOfTheFileFormat) {
    std::string lines;
    std::vector<std::u16string_view> seen;
    for (const auto& entry : mls::xml::EncodingNames()) {
        lines += plat::Utf16ToUtf8(entry.name) + " " + std::to_string(entry.codePage) + "\n";
        seen.push_back(entry.name);
    }
    EXPECT_EQ(seen.size(), 254u);
    EXPECT_EQ(Sha256(lines), "380e5f3eed921dd3c056830ca5374d1fc8583526694e3e2240bc139650c8e1c8");
}

TEST(XmlDocEncoding, CodePageOfName) {
    struct Case {
        WString name;
        int codePage;
    };
    // Lookup is by exact name. The empty name gives 0 and unknown names give -1. A 99-character
    // name matches nothing, and neither does a known name padded with trailing spaces. Several
    // names may share one page, as "UTF-32" and "UTF-32BE" do, and "437", "cp437" and "CP437" all
    // give 437.
    const Case cases[] = {
        {u"", 0},
        {u"UTF-32", 65005},
        {u"UTF-32BE", 65005},
        {u"utf-32", -1},
        {u"437", 437},
        {u"cp437", 437},
        {u"CP437", 437},
        {u"GB2312", 936},
        {u"utf-8", 65001},
        {u"UTF-16", 1200},
        {u"cp500", 775},
        {u"x-ebcdic-france", 1143},
        {u"x-ebcdic-germany-euro", 1143},
        {u"no-such-encoding", -1},
        {WString(99, u'a'), -1},
        {u"iso-8859-1" + WString(90, u' '), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mls::xml::CodePageOfName(c.name), c.codePage) << plat::Utf16ToUtf8(c.name);
    }
}

// The one-pass decoding of a file's bytes gives what the platform's
// conversion gives for the same bytes without their NULs.
TEST(XmlDocEncoding, FileTextMatchesThePlatformConversion) {
    const std::string cases[] = {
        "plain ASCII, longer than one word of eight",
        std::string("a\0b\0\0c\0d\0e\0f\0g\0h\0", 16),
        "\xE4\xB8\xAD\xE6\x96\x87 <r a=\"\xF0\x9F\x98\x80\"/>",
        std::string("\xE4\0\xB8\0\xAD", 5),  // NULs inside a sequence
        "\xE4\xB8",                          // cut at the end
        "\xE4\x41\xB8\xAD\x80\xFF tail",     // bad lead and continuation bytes
        std::string("\xE4\0\x41", 3),
        "\xF7\xBF\xBF\xBF and \xC0\xAF",  // beyond the range, overlong
    };
    for (const std::string& bytes : cases) {
        // clean is the same bytes with each NUL dropped, and the platform's conversion of it is
        // the reference. NULs therefore vanish before decoding, so "\xE4\0\xB8\0\xAD" decodes as
        // the single character U+4E2D.
        std::string clean;
        for (char c : bytes) {
            if (c != '\0') {
                clean.push_back(c);
            }
        }
        // nulls starts at 99, so the check proves Utf8FileText assigns the count rather than
        // adding to it or leaving it. Example: the second case has 16 bytes, 8 of them NUL, so the
        // text is "abcdefgh" and nulls is 8.
        size_t nulls = 99;
        EXPECT_EQ(mls::xml::Utf8FileText(bytes, &nulls), plat::Utf8ToUtf16(clean)) << bytes;
        EXPECT_EQ(nulls, bytes.size() - clean.size()) << bytes;
    }
}

// Code pages of the table that this system cannot convert (neither iconv
// nor ICU has a converter); each behaves as a code page that is not
// installed. The pages only ICU converts go through it.
TEST(XmlDocEncoding, CodePagesWithoutConverter) {
    // missing collects pages that ToWide cannot convert. byIcu collects pages that ToWide converts
    // although the platform reports them unavailable.
    std::vector<int> missing;
    std::vector<int> byIcu;
    for (const auto& entry : mls::xml::EncodingNames()) {
        // The UTF-16 names are the document's own form, read and written
        // by the file layer itself.
        if (entry.codePage == mls::xml::kCodePageUtf16 ||
            entry.codePage == mls::xml::kCodePageUtf16 + 1) {
            continue;
        }
        const bool iconv = plat::IsCodePageAvailable(static_cast<unsigned>(entry.codePage));
        const bool converts = mls::xml::ToWide(entry.codePage, "abc").has_value();
        // A page is skipped only when both agree it converts. A page the platform lists but ToWide
        // cannot convert still lands in missing.
        if (converts && iconv) {
            continue;
        }
        std::vector<int>& list = converts ? byIcu : missing;
        // Only a repeat of the last added page is dropped, since several names share one page.
        // Each expected page appears once only if the entries of one page sit next to each other
        // in the table.
        if (list.empty() || list.back() != entry.codePage) {
            list.push_back(entry.codePage);
        }
    }
    EXPECT_EQ(missing, (std::vector<int>{10001, 10002, 10003, 10004, 10005, 10008, 20000, 20002,
                                         20105, 20833, 29001}));
    EXPECT_EQ(byIcu, (std::vector<int>{720, 10006, 10081, 20838, 20873, 57002, 57003, 57004, 57005,
                                       57006, 57007, 57008, 57009, 57010, 57011}));
    // ToWide takes no UTF-16 page either: page 1200 gives no value rather than text.
    EXPECT_FALSE(mls::xml::ToWide(1200, "a\0b\0").has_value());
}

// The pages ICU converts behave as the platform's: undecodable bytes and
// characters a page lacks become "?", the loss reported.
TEST(XmlDocEncoding, IcuPagesReplaceWhatTheyCannotHold) {
    // lost starts true, so the next check proves that a conversion losing nothing resets it to
    // false.
    bool lost = true;
    EXPECT_EQ(mls::xml::FromWide(10006, u"\u0391b", &lost), std::string("\xB0"
                                                                        "b"));
    EXPECT_FALSE(lost);
    // The Chinese character, which the page lacks, and the unpaired surrogate U+D800 each become
    // one "?", and lost is set.
    EXPECT_EQ(mls::xml::FromWide(10006, u"a\u4e2d\xD800", &lost), std::string("a??"));
    EXPECT_TRUE(lost);
    // EBCDIC: "?" of the page itself.
    EXPECT_EQ(mls::xml::FromWide(20873, u"\u4e2d", &lost), std::string("\x6F"));
    EXPECT_TRUE(lost);
    // Decoding replaces too: a byte the page cannot decode gives "?".
    EXPECT_EQ(mls::xml::ToWide(57002, "a\xFF"), WString(u"a?"));
}

TEST(XmlDocEncoding, DeclaredEncoding) {
    struct Case {
        WString text;
        WString encoding;
    };
    // The value comes only from an "<?xml" declaration (the name matched in any case) placed
    // before the first element, with comments and line breaks allowed ahead of it. It can also
    // come from an HTML meta whose http-equiv is Content-Type and whose content holds "charset=".
    // As expected here, the first Content-Type meta decides even without a charset. A meta after
    // </head>, inside body or after a broken tag gives nothing.
    const Case cases[] = {
        {u"<?xml version=\"1.0\" encoding=\"gb2312\"?><r/>", u"gb2312"},
        {u"<?XML encoding='UTF-8'?>", u"UTF-8"},
        {u"<?xml version=\"1.0\"?><r/>", u""},
        {u"<!-- c -->\r\n<?xml encoding=\"x&amp;y\"?>", u"x&amp;y"},  // raw
        {u"<r/><?xml encoding=\"gbk\"?>", u""},
        {u"<?other encoding=\"gbk\"?>", u""},
        {u"<HTML><HEAD><META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=gbk\">",
         u"gbk"},
        {u"<html><meta name=\"x\"><meta http-equiv=\"Content-Type\" content=\"text/html\">"
         u"<meta http-equiv=\"Content-Type\" content=\"charset=big5\">",
         u""},
        {u"<html></head><meta http-equiv=\"Content-Type\" content=\"charset=big5\">", u""},
        {u"<body><meta http-equiv=\"Content-Type\" content=\"charset=big5\">", u""},
        {u"<html>< bad <meta http-equiv=\"Content-Type\" content=\"charset=big5\">", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mls::xml::DeclaredEncoding(c.text), c.encoding) << plat::Utf16ToUtf8(c.text);
    }
}

TEST(XmlDocEncoding, Utf8CheckDecoderAndEncoders) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"\xE4\xB8\xAD", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xD6\xD0\xCE\xC4", true},  // the check only asks for bytes of 128 or more
        {"\xB0\xA1 ", false},        // a 4-byte lead cut by a space
        {"\xE4\xB8", false},         // ends inside a sequence
        {"\xF8\x80\x80\x80", false},
        {"a\xC3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mls::xml::IsUtf8(c.bytes), c.valid) << c.bytes;
    }
    // EncodeUtf8 returns the byte count, and with nullptr it only measures. 0x7FF is the largest
    // two-byte value, and 0x110000, one past the last code point, gives 0.
    char utf8[4];
    char16_t utf16[2];
    EXPECT_EQ(mls::xml::EncodeUtf8(U'\U0001F600', utf8), 4);
    EXPECT_EQ(std::string(utf8, 4), "\xF0\x9F\x98\x80");
    EXPECT_EQ(mls::xml::EncodeUtf8(0x7FF, nullptr), 2);
    EXPECT_EQ(mls::xml::EncodeUtf8(0x110000, nullptr), 0);
    // EncodeUtf16 writes a surrogate pair, two units, for a code point above U+FFFF, and one unit
    // for U+4E2D.
    EXPECT_EQ(mls::xml::EncodeUtf16(U'\U0001F600', utf16), 2);
    EXPECT_EQ(WString(utf16, 2), u"\U0001F600");
    EXPECT_EQ(mls::xml::EncodeUtf16(0x4E2D, nullptr), 1);
}

TEST(XmlDocEncoding, ConversionsWithUtf32AndBuffers) {
    // Thirteen bytes of UTF-32LE: U+4E2D, U+1F600 and "A", then one stray byte that does not
    // complete a unit and yields no character.
    const std::string utf32("\x2D\x4E\x00\x00\x00\xF6\x01\x00\x41\x00\x00\x00\x01", 13);
    EXPECT_EQ(mls::xml::ToWide(mls::xml::kCodePageUtf32, utf32), WString(u"\u4e2d\U0001F600A"));
    bool lost = true;
    // ConvertText takes the target page first and the source page second. Here UTF-32 becomes
    // UTF-8 with nothing lost.
    EXPECT_EQ(mls::xml::ConvertText(65001, 65005, utf32, &lost),
              "\xE4\xB8\xAD\xF0\x9F\x98\x80"
              "A");
    EXPECT_FALSE(lost);
    EXPECT_FALSE(mls::xml::ConvertText(936, 65005, utf32, nullptr).has_value());
    // The unpaired surrogate becomes "?" written as a whole four-byte UTF-32LE unit.
    EXPECT_EQ(mls::xml::FromWide(65005, u"\U0001F600\xD800", nullptr),
              std::string("\x00\xF6\x01\x00?\x00\x00\x00", 8));
    // In the other direction, the cut UTF-8 sequence "\xE4\xB8" becomes one "?" unit after "A".
    EXPECT_EQ(mls::xml::ConvertText(65005, 65001, "A\xE4\xB8", nullptr),
              std::string("A\x00\x00\x00?\x00\x00\x00", 8));
    EXPECT_EQ(mls::xml::ConvertText(65001, 936, "\xD6\xD0", nullptr), "\xE4\xB8\xAD");
    // Target 1200 gives UTF-16LE bytes, so "\xD6\xD0" from page 936 becomes U+4E2D, low byte
    // first.
    EXPECT_EQ(mls::xml::ConvertText(1200, 936, "\xD6\xD0", nullptr), std::string("\x2D\x4E", 2));
    // Page 1252 cannot hold the character, so it becomes a single "?" and lost is set.
    EXPECT_EQ(mls::xml::ConvertText(1252, 936, "\xD6\xD0", &lost), "?");
    EXPECT_TRUE(lost);
    EXPECT_EQ(mls::xml::FromWide(65001, u"\u4e2d", &lost), "\xE4\xB8\xAD");
    EXPECT_FALSE(lost);

    char buffer[6];
    // Only whole characters are written. "a" and U+4E2D take four bytes, and U+6587 would need
    // three more than the six-byte buffer leaves, so the result is 4 and the text is
    // NUL-terminated.
    EXPECT_EQ(mls::xml::Utf16ToUtf8Buffer(u"a\u4e2d\u6587", buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "a\xE4\xB8\xAD");
    // The unpaired surrogate becomes "?". The three bytes fill the buffer, so exactly those three
    // are compared.
    EXPECT_EQ(mls::xml::Utf16ToUtf8Buffer(u"ab\xD800", buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "ab?");
    // Decoding stops at the first NUL, so "z" is dropped, and the invalid byte 0xFF becomes "?".
    EXPECT_EQ(mls::xml::Utf8ToUtf16Text(std::string("a\xE4\xB8\xAD\xFF\0z", 7)), u"a\u4e2d?");
}

}  // namespace
