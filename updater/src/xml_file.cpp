/*
 * Small TinyXML helpers: PrintXmlFile renders a whole document to a string through an in-memory
 * stream, and ElementText and IsNamedNoCase read an element's text and compare its name while
 * accepting a null element.
 */
#include "xml_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_string.h"

std::optional<std::string> PrintXmlFile(const TiXmlDocument& doc) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) {
        return std::nullopt;
    }
    const bool printed = doc.SaveFile(memory);
    const bool closed = std::fclose(memory) == 0;
    // The buffer and size are final only after fclose; the buffer is freed on every path,
    // including a failed print.
    std::string content(buffer != nullptr ? buffer : "", size);
    std::free(buffer);
    if (!printed || !closed) {
        return std::nullopt;
    }
    return content;
}

const char* ElementText(const TiXmlElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

bool IsNamedNoCase(const TiXmlElement* element, const char* name) {
    return element != nullptr && CompareNoCase(element->Value(), name) == 0;
}
