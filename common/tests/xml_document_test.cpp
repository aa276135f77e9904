// TinyXML must never read past a text that ends inside a UTF-8 sequence.
#include "common/xml_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(XmlDocument, TruncatedSequencesAtTheEndParseSafely) {
    // Each text ends in a lead byte that announces more bytes than remain.
    const std::string texts[] = {
        std::string("<\xF7>\xA4<\xF7>\xA4?\xD6"),
        std::string("<a>\xF0"),
        std::string("<a b='\xE4"),
        std::string("\xEF\xBB\xBF<strings><string id='1'>\xE4\xB8"),
    };
    for (const std::string& tail : texts) {
        // Long enough to live on the heap, where an over-read is caught.
        const std::string text = "<!-- a language file -->" + tail;
        TiXmlDocument document;
        EXPECT_FALSE(ParseXmlText(document, text, TIXML_ENCODING_UTF8));
        ParseXmlText(document, text, TIXML_ENCODING_UNKNOWN);  // must not over-read
    }
}

TEST(XmlDocument, LoadsFilesLikeTinyXml) {
    const std::string path = std::string(std::getenv("VXT_ROOT")) + "/doc.xml";
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\r\n<a>x\r\ny\rz</a>\r\n";
    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlFile(document, path, TIXML_ENCODING_UTF8));
    EXPECT_STREQ(document.RootElement()->GetText(), "x y z");  // white space condensed
    EXPECT_FALSE(LoadXmlFile(document, path + ".missing", TIXML_ENCODING_UTF8));
}

}  // namespace
