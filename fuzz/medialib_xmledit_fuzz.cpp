// Bytes as an edit script on a generated document: after every step the
// records must agree with their text and with a fresh parse of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"
#include "xml_doc_edit_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t position = 0;
    auto pick = [&](uint32_t count) -> uint32_t {
        return position < size ? data[position++] % count : 0;
    };
    CXmlDoc doc(xml_edit_script::GenerateDocument(pick));
    std::string log;
    while (position < size) {
        log += xml_edit_script::Step(doc, pick) + "\n";
        const std::string problems = TableProblems(doc) + DifferenceFromFreshParse(doc);
        if (!problems.empty()) {
            std::fprintf(stderr, "steps:\n%s\n%s\ntext:\n%s\n", log.c_str(), problems.c_str(),
                         plat::Utf16ToUtf8(doc.GetDocument()).c_str());
            std::abort();
        }
    }
    return 0;
}
