// XML files from disk through LoadXmlFile, in each encoding the suite uses.
// A second check holds the nesting scan to TinyXML: whenever the scan finds
// a text within a small depth, the tree TinyXML builds from it is no deeper.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/xml_document.h"
#include "support/fuzz_files.h"
#include "xml_nesting.h"

namespace {

int TreeDepth(const TiXmlNode& top) {
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> open{{&top, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        deepest = depth > deepest ? depth : deepest;
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr;
             child = child->NextSibling()) {
            open.emplace_back(child, child->ToElement() != nullptr ? depth + 1 : depth);
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_support::WriteInput("input.xml", data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (TiXmlEncoding encoding :
         {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_LEGACY}) {
        TiXmlDocument document;
        LoadXmlFile(document, path, encoding);

        constexpr int kSmallDepth = 6;
        std::string padded(text);
        padded.append(8, '\0');
        if (CheckXmlNesting(padded.c_str(), encoding, kSmallDepth) == XmlNesting::Within) {
            TiXmlDocument parsed;
            ParseXmlText(parsed, text, encoding);
            if (TreeDepth(parsed) > kSmallDepth) {
                std::abort();  // the scan missed nesting TinyXML built
            }
        }
    }
    return 0;
}
