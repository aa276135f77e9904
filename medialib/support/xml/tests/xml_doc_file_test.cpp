// Files: byte-order marks, declared encodings, UTF-8 detection, the notes
// that tell what was found, and saves that never leave a file half written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

namespace {

using plat::WString;

// Fixture that gives each test a folder under $VXT_ROOT, or under /tmp when that is unset, plus
// helpers that write and read files as raw bytes. CXmlDoc takes UTF-16 paths, so Path converts the
// native name.
class XmlDocFile : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VXT_ROOT");
        // The folder name holds a space, so every path handed to CXmlDoc contains one.
        folder_ = std::filesystem::path(root != nullptr ? root : "/tmp") / "xml files";
        // create_directories succeeds when the folder exists, so files from earlier tests stay,
        // and each test overwrites the names it uses.
        std::filesystem::create_directories(folder_);
    }

    std::string Native(const std::string& name) const { return (folder_ / name).string(); }
    WString Path(const std::string& name) const { return plat::Utf8ToUtf16(Native(name)); }

    void Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the next call reads the file.
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path folder_;
};

std::string Narrow(const WString& text) {
    return plat::Utf16ToUtf8(text);
}

TEST_F(XmlDocFile, MarksDeclarationsAndDetection) {
    struct Case {
        std::string bytes;
        std::string note;  // the whole result note
        uint32_t flags;
        std::string data;  // of the root element
    };
    // For byte input, "length" counts input bytes and "to N wide chars" counts the UTF-16 result.
    // For example, "<r>", three bytes for U+4E2D and "</r>" make 10 bytes and 8 wide chars. For
    // UTF-16 input, length counts units after the mark, and U+0000 characters are removed and
    // counted: the big-endian case has 10 units, two of them U+0000. With a leading space the note
    // reports UTF-8 detection: bytes failing it are read as ANSI, and passing bytes are read as
    // UTF-8 with the NUL dropped.
    const Case cases[] = {
        {"\xEF\xBB\xBF<r>\xE4\xB8\xAD</r>", "UTF-8 BOM + length 10 to 8 wide chars ",
         XML_DOC_UTF8_MARK, "\xE4\xB8\xAD"},
        {std::string("\xFF\xFE<\0r\0>\0-N<\0/\0r\0>\0", 18), "UTF-16LE BOM + length 8 ",
         XML_DOC_UTF16LE, "\xE4\xB8\xAD"},
        {std::string("\xFE\xFF\0<\0r\0>\0\0N-\0<\0/\0r\0>\0\0", 22),
         "UTF-16BE BOM + length 10 (2 nulls removed) endian swap ", XML_DOC_UTF16BE,
         "\xE4\xB8\xAD"},
        {"<r>\xE4\xB8\xAD</r>", "UTF-8 length 10 to 8 wide chars ", 0, "\xE4\xB8\xAD"},
        {"<?xml version=\"1.0\" encoding=\"gb2312\"?><r>\xD6\xD0</r>",
         "gb2312 length 48 to 47 wide chars ", 0, "\xE4\xB8\xAD"},
        {" <r>\xB0\xA1</r>", "ANSI length 10 (used UTF-8 detection) to 9 wide chars ", 0,
         "\xE5\x95\x8A"},
        {std::string(" <r>a\0b</r>", 11),
         "UTF-8 length 11 (1 nulls removed) (used UTF-8 detection) to 10 wide chars ", 0, "ab"},
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"/>"
         "</head><body>\xD6\xD0</body></html>",
         "gbk length 107 to 106 wide chars ", 0, ""},
        {"", "ANSI 0 length  Empty document", 0, ""},
        {"\xEF\xBB\xBF", "UTF-8 BOM + 0 length  Empty document", XML_DOC_UTF8_MARK, ""},
    };
    for (const Case& c : cases) {
        Write("in.xml", c.bytes);
        CXmlDoc doc;
        // A non-empty file sets the flags to the marks found, 0 when there is none. An empty file
        // leaves the UTF16LE flag set here.
        doc.SetDocFlags(XML_DOC_UTF16LE);  // loading replaces the marks it finds
        doc.Load(Path("in.xml").c_str());
        EXPECT_EQ(TableProblems(doc), "");
        EXPECT_EQ(Narrow(doc.GetResult()), c.note) << c.bytes;
        EXPECT_EQ(doc.GetDocFlags(), c.bytes.empty() ? XML_DOC_UTF16LE : c.flags) << c.bytes;
        // The empty inputs have no element, so the data check runs only when a root is found. In
        // the HTML case the root holds elements and its data is expected empty.
        if (doc.FindElement(nullptr)) {
            EXPECT_EQ(Narrow(doc.GetData()), c.data) << c.bytes;
        }
    }
}

TEST_F(XmlDocFile, MissingOrRefusedFileLeavesAnEmptyDocument) {
    ASSERT_EQ(mkfifo(Native("fifo.xml").c_str(), 0600), 0);  // no writer: must not wait
    const struct {
        const char* name;
        const char16_t* result;
    } cases[] = {
        {"missing.xml", u"No such file or directory"},
        {"fifo.xml", u"Not a regular file"},
    };
    // Each document starts loaded with a current element, so the checks show that a failed Load
    // clears the text, resets the current element to 0 and leaves no element to find.
    for (const auto& c : cases) {
        CXmlDoc doc(u"<r><a/></r>");
        ASSERT_TRUE(doc.FindElement(u"r"));
        EXPECT_FALSE(doc.Load(Path(c.name).c_str()));
        EXPECT_EQ(doc.GetResult(), c.result);
        EXPECT_TRUE(doc.GetDocument().empty());
        EXPECT_EQ(doc.GetCurrentElement(), 0);
        EXPECT_FALSE(doc.FindElement(u"r"));
        EXPECT_EQ(TableProblems(doc), "");
    }
}

TEST_F(XmlDocFile, UnconvertibleEncodingGivesNoText) {
    // "utf-16" without a mark names no multibyte code page; x-mac-arabic has
    // no converter here. Either way there is no text rather than a wrong one.
    for (const std::string encoding : {"utf-16", "x-mac-arabic"}) {
        // The declaration names an encoding Load cannot convert from. Load fails, the document is
        // empty, and the note names the encoding.
        Write("odd.xml", "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><r/>");
        CXmlDoc doc;
        EXPECT_FALSE(doc.Load(Path("odd.xml").c_str()));
        EXPECT_TRUE(doc.GetDocument().empty());
        EXPECT_NE(Narrow(doc.GetResult()).find("(no conversion from " + encoding + ") "),
                  std::string::npos)
            << Narrow(doc.GetResult());
        EXPECT_EQ(TableProblems(doc), "");
    }
}

TEST_F(XmlDocFile, LoadSaveLoadKeepsTextAndMarks) {
    const WString text =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"\u4e2d\">\U0001F600</r>\r\n";
    // For each mark setting: save, load back, save again. The load must give the same text and
    // flags, and the second save the same bytes, so the marks written are the marks detected.
    for (uint32_t flags : {0u, XML_DOC_UTF8_MARK, XML_DOC_UTF16LE, XML_DOC_UTF16BE}) {
        CXmlDoc doc(text);
        doc.SetDocFlags(flags);
        ASSERT_TRUE(doc.Save(Path("round.xml").c_str())) << Narrow(doc.GetResult());
        const std::string bytes = Read("round.xml");
        CXmlDoc again;
        ASSERT_TRUE(again.Load(Path("round.xml").c_str())) << Narrow(again.GetResult());
        EXPECT_EQ(again.GetDocument(), text) << flags;
        EXPECT_EQ(again.GetDocFlags(), flags);
        ASSERT_TRUE(again.Save(Path("round.xml").c_str()));
        EXPECT_EQ(Read("round.xml"), bytes) << flags;
    }
    // Flags 0 and a UTF-8 declaration: UTF-8 without a mark.
    CXmlDoc plain(text);
    ASSERT_TRUE(plain.Save(Path("plain.xml").c_str()));
    EXPECT_EQ(Read("plain.xml"), plat::Utf16ToUtf8(text));
    // The text has 57 UTF-16 units, counting U+1F600 as two. In UTF-8, U+4E2D takes three bytes
    // and U+1F600 four, two more each, so 61.
    EXPECT_EQ(Narrow(plain.GetResult()), "UTF-8 length 61 from wide length 57 ");
}

// A file per declared encoding: saved, loaded back to the same text, saved
// again to the same bytes. The UTF-16 names keep the document's own form
// without a mark; an EBCDIC file's declaration is not readable before it is
// converted, so it is read with its encoding named; names with no converter
// here fail and leave the old file.
TEST_F(XmlDocFile, DeclaredEncodingsRoundTrip) {
    const struct {
        const char16_t* encoding;
        const char16_t* sample;  // characters the encoding holds
        std::string_view start;  // the file's first bytes ("" when not checked)
        bool ebcdic = false;
    } cases[] = {
        {u"utf-16", u"\u4e2d\U0001F600", std::string_view("<\0?\0x\0", 6)},
        {u"unicode", u"\u4e2d", std::string_view("<\0?\0x\0", 6)},
        {u"unicodefffe", u"\u4e2d", std::string_view("\0<\0?\0x", 6)},
        {u"gb2312", u"\u4e2d\u6587", ""},
        {u"big5", u"\u4e2d\u6587", ""},
        {u"euc-jp", u"\u65e5\u672c", ""},
        {u"iso-2022-jp", u"\u65e5\u672c", ""},
        {u"koi8-r", u"\u0416", ""},
        {u"hz-gb-2312", u"\u4e2d\u6587~", ""},
        {u"utf-8", u"\u4e2d\U0001F600", ""},
        // Converted by ICU.
        {u"x-iscii-de", u"\u0928\u092e\u0938\u094d\u0924\u0947", ""},
        {u"x-iscii-be", u"\u09ac\u09be\u0982\u09b2\u09be", ""},
        {u"x-iscii-ta", u"\u0ba4\u0bae\u0bbf\u0bb4\u0bcd", ""},
        {u"x-iscii-te", u"\u0c24\u0c46\u0c32\u0c41\u0c17\u0c41", ""},
        {u"x-iscii-as", u"\u0985\u09b8\u09ae", ""},
        {u"x-iscii-or", u"\u0b15\u0b25\u0b3e", ""},
        {u"x-iscii-ka", u"\u0c95\u0ca8\u0ccd\u0ca8\u0ca1", ""},
        {u"x-iscii-ma", u"\u0d2e\u0d32\u0d2f\u0d3e\u0d33\u0d02", ""},
        {u"x-iscii-gu", u"\u0a97\u0ac1\u0a9c\u0ab0\u0abe\u0aa4\u0ac0", ""},
        {u"x-iscii-pa", u"\u0a2a\u0a3e\u0a23\u0a40", ""},
        {u"dos-720", u"\u0639\u0631\u0628\u064a", ""},
        {u"x-mac-greek", u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", ""},
        {u"x-mac-turkish", u"T\u00fcrk\u00e7e \u011f\u0131\u015f", ""},
        {u"x-ebcdic-thai", u"\u0e44\u0e17\u0e22", "\x4C\x6F\xA7\x94\x93", true},
        {u"x-ebcdic-icelandic", u"\u00cdsland \u00fe\u00f0", "\x4C\x6F\xA7\x94\x93", true},
    };
    for (const auto& c : cases) {
        // Each case declares its own encoding and puts the sample both in an attribute and in
        // element data.
        const WString text = WString(u"<?xml version=\"1.0\" encoding=\"") + c.encoding +
                             u"\"?>\r\n<r a=\"" + c.sample + u"\">" + c.sample + u"</r>\r\n";
        const std::string name = Narrow(c.encoding);
        CXmlDoc doc(text);
        ASSERT_TRUE(doc.Save(Path("enc.xml").c_str())) << name << Narrow(doc.GetResult());
        // A save through the declared encoding must not report lost characters, so each sample has
        // to be fully held by its encoding.
        EXPECT_EQ(Narrow(doc.GetResult()).find("lost"), std::string::npos) << name;
        const std::string bytes = Read("enc.xml");
        // start is empty for most cases, which makes this compare two empty strings.
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << name;
        CXmlDoc again;
        if (c.ebcdic) {
            WString read;
            // ReadTextFile is given the encoding by name, and the text it returns is handed to
            // SetDocument in place of Load.
            ASSERT_TRUE(
                CXmlDoc::ReadTextFile(Path("enc.xml").c_str(), read, nullptr, nullptr, c.encoding));
            again.SetDocument(read);
        } else {
            ASSERT_TRUE(again.Load(Path("enc.xml").c_str())) << name << Narrow(again.GetResult());
        }
        EXPECT_EQ(again.GetDocument(), text) << name;
        ASSERT_TRUE(again.Save(Path("enc.xml").c_str())) << name;
        EXPECT_EQ(Read("enc.xml"), bytes) << name;
    }
    for (const char16_t* encoding : {u"x-mac-chinesesimp", u"x-chinese-cns"}) {
        Write("none.xml", "old content");
        CXmlDoc doc(WString(u"<?xml version=\"1.0\" encoding=\"") + encoding + u"\"?><r/>");
        EXPECT_FALSE(doc.Save(Path("none.xml").c_str())) << Narrow(encoding);
        EXPECT_EQ(Read("none.xml"), "old content");
    }
}

TEST_F(XmlDocFile, LostCharactersAreNotedAndReplaced) {
    // Every character here is one UTF-16 unit and one windows-1252 byte, so both lengths are 59.
    // The é becomes 0xE9, and each of the two Chinese characters becomes "?".
    CXmlDoc doc(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>caf\u00e9 \u4e2d\u6587</r>");
    ASSERT_TRUE(doc.Save(Path("latin.xml").c_str()));
    EXPECT_EQ(Narrow(doc.GetResult()),
              "windows-1252 length 59 from wide length 59 (chars lost in conversion!) ");
    EXPECT_NE(Read("latin.xml")
                  .find("<r>caf\xE9 ?"
                        "?</r>"),
              std::string::npos);

    // A declared encoding this system cannot write: nothing is written.
    Write("mac.xml", "old content");
    CXmlDoc mac(u"<?xml version=\"1.0\" encoding=\"x-mac-hebrew\"?><r/>");
    EXPECT_FALSE(mac.Save(Path("mac.xml").c_str()));
    EXPECT_EQ(Read("mac.xml"), "old content");
}

TEST_F(XmlDocFile, ForcedEncodingAndAppend) {
    Write("gb.xml", "<r>\xD6\xD0</r>");
    WString text;
    WString note;
    uint32_t flags = XML_DOC_APPEND;
    // gb2312 is forced although the file declares nothing, and the note names it after "forced".
    // "<r>" (3 bytes), two bytes of text and "</r>" (4 bytes) make 9 bytes, which decode to 8 wide
    // chars.
    ASSERT_TRUE(CXmlDoc::ReadTextFile(Path("gb.xml").c_str(), text, &note, &flags, u"gb2312"));
    EXPECT_EQ(text, u"<r>\u4e2d</r>");
    EXPECT_EQ(Narrow(note), "UTF-8 forced gb2312 length 9 to 8 wide chars ");
    EXPECT_EQ(flags, 0u);  // the transient flag is not given back

    flags = XML_DOC_APPEND;
    // With XML_DOC_APPEND, the nine gb2312 bytes go after the existing content instead of
    // replacing it, and the flag is again cleared on return.
    ASSERT_TRUE(
        CXmlDoc::WriteTextFile(Path("gb.xml").c_str(), u"<s>\u6587</s>", &note, &flags, u"gb2312"));
    EXPECT_EQ(Read("gb.xml"), "<r>\xD6\xD0</r><s>\xCE\xC4</s>");
    EXPECT_EQ(Narrow(note), "UTF-8 forced gb2312 length 9 from wide length 8 ");
    EXPECT_EQ(flags, 0u);
    // Without flags the write replaces the file, so empty text leaves an empty file and the note
    // "0 length ".
    ASSERT_TRUE(CXmlDoc::WriteTextFile(Path("gb.xml").c_str(), u"", &note, nullptr));
    EXPECT_EQ(Read("gb.xml"), "");
    EXPECT_EQ(Narrow(note), "0 length ");
}

TEST_F(XmlDocFile, FailedSaveLeavesTheOldFileAndItsMode) {
    // The new content cannot be written whole: a file-size limit of three
    // bytes binds every user, root too.
    Write("old.xml", "<old/>");
    CXmlDoc doc(u"<new/>");
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit drops to three bytes, which "<new/>" (six bytes) exceeds. The hard limit
    // is kept so the old limit can be restored.
    const rlimit tiny{3, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // EXPECT rather than ASSERT, so a failing check still reaches the restore on the next line,
    // which every later file write needs.
    EXPECT_FALSE(doc.Save(Path("old.xml").c_str()));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_FALSE(doc.GetResult().empty());
    EXPECT_EQ(Read("old.xml"), "<old/>");

    Write("mode.xml", "<old/>");
    // The mode is set before the save, and a successful save must keep it, as the stat check below
    // shows.
    chmod(Native("mode.xml").c_str(), 0640);
    ASSERT_TRUE(doc.Save(Path("mode.xml").c_str()));
    EXPECT_EQ(Read("mode.xml"), "<new/>");
    struct stat st {};
    ASSERT_EQ(stat(Native("mode.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No file whose name holds ".tmp." may remain in the folder after the failed save and the
    // successful one.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
    }
}

}  // namespace
