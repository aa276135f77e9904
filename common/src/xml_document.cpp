#include "common/xml_document.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/files.h"
#include "xml_nesting.h"

namespace {

// Longer than any step TinyXML takes over a sequence it believes to be one
// character, so every such step lands on a zero byte.
constexpr size_t kPadding = 8;

}  // namespace

namespace {

// Parses `padded` (the text followed by kPadding zero bytes) in place.
bool ParsePadded(TiXmlDocument& document, const std::string& padded, TiXmlEncoding encoding) {
    document.Clear();
    document.ClearError();
    if (CheckXmlNesting(padded.c_str(), encoding, kMaxXmlDepth) != XmlNesting::Within) {
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        return false;
    }
    document.Parse(padded.c_str(), nullptr, encoding);
    return !document.Error();
}

}  // namespace

bool ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding) {
    std::string padded;
    padded.reserve(text.size() + kPadding);
    padded.append(text);
    padded.append(kPadding, '\0');
    return ParsePadded(document, padded, encoding);
}

bool LoadXmlFile(TiXmlDocument& document, std::string_view path, TiXmlEncoding encoding) {
    std::optional<std::string> content =
        plat::fs::ReadFile(path, nullptr, {.maxBytes = kMaxXmlFileBytes});
    if (!content) {
        document.Clear();
        return false;
    }
    return ParseXmlFileContent(document, std::move(*content), encoding);
}

bool ParseXmlFileContent(TiXmlDocument& document, std::string text, TiXmlEncoding encoding) {
    // Line ends CR LF and CR become LF, in place.
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            text[out++] = text[i];
        }
    }
    text.resize(out);
    text.append(kPadding, '\0');
    return ParsePadded(document, text, encoding);
}
