// Pieces of the JSON answer shared by every builder. Builders write a comma
// after each item and after the properties object; the rule frame's repair
// (",]" -> "]", ",}" -> "}") makes the text valid JSON.
#pragma once

#include <string>
#include <string_view>

namespace linkprobe {

// `value` as the inside of a JSON string: quotation marks, backslashes and
// control bytes escaped, every other byte unchanged. Values come from pages
// and must not add members or items to the answer.
std::string JsonEscape(std::string_view value);

// Appends a quotation mark, the escaped item, a quotation mark and a comma.
void AppendItem(std::string& answer, std::string_view item);

// ,"video_properties":{<members>[,"autoplaynext":"true"]},
std::string PropertiesText(std::string_view members, bool autoPlayNext);

// The version-2 text, with "autoplaynext" when the version code is above the
// base code (builders that do not read the product version).
std::string Version2Properties(std::string_view members);

// By product version: 1 -> the version-1 text, 2 -> the version-2 text (with
// "autoplaynext" as above), any other -> nothing.
std::string VersionedProperties(std::string_view v1Members, std::string_view v2Members);

// The frame's repair: every ",]" becomes "]", then every ",}" becomes "}".
std::string RepairAnswer(std::string_view answer);

}  // namespace linkprobe
