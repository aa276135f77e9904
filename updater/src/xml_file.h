// TinyXML helpers of the updater: atomic saving and element texts. Reading
// goes through common/xml_document.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "common/xml_document.h"

// The file TinyXML's own writer makes of `doc`; nullopt when it fails.
std::optional<std::string> PrintXmlFile(const TiXmlDocument& doc);

// The element's text: its first child when that is a text node, else empty.
const char* ElementText(const TiXmlElement* element);
// True when the element's name equals `name` ignoring ASCII case.
bool IsNamedNoCase(const TiXmlElement* element, const char* name);
