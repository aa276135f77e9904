// The object XML tree and the separator splitter read outside text: any bytes
// must parse or fail cleanly, and whatever parsed must write back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mls/xml/param_parser.h"
#include "mls/xml/xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool severalRoots : {false, true}) {
        CXMLTree tree;
        const bool parsed = tree.Parse(text, severalRoots);
        std::string written;
        const bool wrote = tree.ToString(written);
        if (parsed && !wrote) {
            std::abort();  // a sound tree always writes
        }
        if (CXMLNode* root = tree.GetRoot()) {
            (void)root->GetLastDescendant();
            (void)root->FindChild("a");
        }
    }

    for (const char* separator : {static_cast<const char*>(nullptr), ",", "", "<"}) {
        CParamParser parser(separator);
        parser.Parse(data, size);
        const int count = static_cast<int>(parser.GetCount());
        for (int i = 0; i <= count && i < 64; ++i) {
            (void)parser.GetInt(i);
        }
        (void)parser.JoinFrom(count / 2);
        (void)parser.JoinTo(count / 2);
    }
    return 0;
}
