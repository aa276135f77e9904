// TinyXML helpers of the updater: atomic saving and element texts. Reading
// goes through common/xml_document.h.
#pragma once

#include <string_view>

#include <tinyxml.h>

#include "common/xml_document.h"

// Writes `doc` to `path` (local charset) through a temporary file and a
// rename, so a crash never leaves a truncated file.
bool SaveXmlFileAtomic(const TiXmlDocument& doc, std::string_view path);

// The element's text: its first child when that is a text node, else empty.
const char* ElementText(const TiXmlElement* element);
// True when the element's name equals `name` ignoring ASCII case.
bool IsNamedNoCase(const TiXmlElement* element, const char* name);
