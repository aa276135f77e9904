#include "common/xml_document.h"

#include <string>

#include "platform/files.h"

namespace {

// Longer than any step TinyXML takes over a sequence it believes to be one
// character, so every such step lands on a zero byte.
constexpr size_t kPadding = 8;

}  // namespace

bool ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding) {
    std::string padded(text);
    padded.append(kPadding, '\0');
    document.Clear();
    document.ClearError();
    document.Parse(padded.c_str(), nullptr, encoding);
    return !document.Error();
}

bool LoadXmlFile(TiXmlDocument& document, std::string_view path, TiXmlEncoding encoding) {
    const auto content = plat::fs::ReadFile(path);
    if (!content) {
        document.Clear();
        return false;
    }
    std::string text;
    text.reserve(content->size());
    for (size_t i = 0; i < content->size(); ++i) {
        const char c = (*content)[i];
        if (c == '\r') {
            text += '\n';
            if (i + 1 < content->size() && (*content)[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += c;
        }
    }
    return ParseXmlText(document, text, encoding);
}
