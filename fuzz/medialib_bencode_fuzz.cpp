// Bencoded data comes from torrent files: any bytes must parse or fail
// cleanly, never reading past their length.
#include <cstdint>
#include <string>

#include "mls/torrent/bencode.h"

namespace {

// Touches every value the way the torrent reader does.
void Walk(const CBEncodeObjectBase* value, std::string& text) {
    switch (value->m_kind) {
        case kBEncodeString:
            static_cast<const CBEncodeString*>(value)->GetText(text);
            break;
        case kBEncodeList:
            for (const auto& item : static_cast<const CBEncodeList*>(value)->m_items) {
                Walk(item, text);
            }
            break;
        case kBEncodeDict: {
            const auto* dict = static_cast<const CBEncodeDict*>(value);
            dict->Find("info");
            for (const auto& item : dict->m_values) {
                Walk(item, text);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBEncode document;
    document.Parse(data, size);
    std::string text;
    for (const auto& value : document.GetValues()) {
        Walk(value, text);
    }
    return 0;
}
