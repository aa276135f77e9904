#include "common/xml_document.h"

#include <string>

#include "platform/files.h"
#include "xml_nesting.h"

namespace {

// Longer than any step TinyXML takes over a sequence it believes to be one
// character, so every such step lands on a zero byte.
constexpr size_t kPadding = 8;

}  // namespace

bool ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding) {
    document.Clear();
    document.ClearError();
    if (CheckXmlNesting(text, encoding, kMaxXmlDepth) != XmlNesting::Within) {
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        return false;
    }
    std::string padded(text);
    padded.append(kPadding, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
    return !document.Error();
}

bool LoadXmlFile(TiXmlDocument& document, std::string_view path, TiXmlEncoding encoding) {
    const auto info = plat::fs::Stat(path);
    const auto content =
        info && info->size <= kMaxXmlFileBytes ? plat::fs::ReadFile(path) : std::nullopt;
    if (!content || content->size() > kMaxXmlFileBytes) {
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
