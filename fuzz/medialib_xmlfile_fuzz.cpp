// Arbitrary bytes as an XML file through CXmlDoc's read path: mark and
// declaration detection, conversion, parse; then a save and a second load.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string stem = "/tmp/vxt-fuzz-xmlfile-" + std::to_string(getpid());
    static const plat::WString in = plat::Utf8ToUtf16(stem + ".in.xml");
    static const plat::WString out = plat::Utf8ToUtf16(stem + ".out.xml");
    FILE* file = std::fopen((stem + ".in.xml").c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CXmlDoc doc;
    doc.Load(in.c_str());
    AbortOnTableProblems(doc, "the load");
    while (doc.FindNode() != 0) {
        (void)doc.GetData();
    }
    if (doc.Save(out.c_str())) {
        CXmlDoc again;
        again.Load(out.c_str());
        AbortOnTableProblems(again, "a second load");
    }
    plat::WString text;
    const char16_t* forced = size > 0 && (data[0] & 1) != 0 ? u"UTF-32" : u"big5";
    CXmlDoc::ReadTextFile(in.c_str(), text, nullptr, nullptr, forced);
    return 0;
}
