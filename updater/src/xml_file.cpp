#include "xml_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text_string.h"
#include "platform/files.h"

bool SaveXmlFileAtomic(const TiXmlDocument& doc, std::string_view path) {
    // Print into memory with TinyXML's own writer, then replace the file whole.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) {
        return false;
    }
    const bool printed = doc.SaveFile(memory);
    std::fclose(memory);
    std::string content(buffer != nullptr ? buffer : "", size);
    std::free(buffer);
    return printed && plat::fs::WriteFileAtomic(path, content);
}

const char* ElementText(const TiXmlElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

bool IsNamedNoCase(const TiXmlElement* element, const char* name) {
    return element != nullptr && CompareNoCase(element->Value(), name) == 0;
}
