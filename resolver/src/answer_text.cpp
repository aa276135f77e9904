/*
 * Builds the JSON pieces that every builder shares: escaped string items that each end in a comma,
 * the properties object chosen by product version, and the comma repair that runs once a builder
 * is done.
 */
#include "answer_text.h"

#include <cstdio>

#include "resolver_state.h"
#include "text_ops.h"

namespace linkprobe {

std::string JsonEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
            out.append(buffer);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void AppendItem(std::string& answer, std::string_view item) {
    answer.push_back('"');
    answer.append(JsonEscape(item));
    answer.append("\",");
}

std::string PropertiesText(std::string_view members, bool autoPlayNext) {
    std::string text = ",\"video_properties\":{";
    text.append(members);
    if (autoPlayNext)
        text.append(",\"autoplaynext\":\"true\"");
    text.append("},");
    return text;
}

std::string Version2Properties(std::string_view members) {
    return PropertiesText(members, AutoPlayNext());
}

std::string VersionedProperties(std::string_view v1Members, std::string_view v2Members) {
    switch (State().productVersion) {
        case 1:
            return PropertiesText(v1Members, false);
        case 2:
            return Version2Properties(v2Members);
        default:
            // Any product version other than 1 or 2, including 0, adds no properties object.
            return {};
    }
}

std::string RepairAnswer(std::string_view answer) {
    // Example: {"hd":["a",],"video_properties":{m},} becomes {"hd":["a"],"video_properties":{m}}.
    return ReplaceNoCase(ReplaceNoCase(answer, ",]", "]"), ",}", "}");
}

}  // namespace linkprobe
