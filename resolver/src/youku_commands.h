// The youku address commands: file-id templates, the site's alphabet
// shuffle, segment keys and segment addresses, and the youku answer.
#pragma once

#include <string>
#include <string_view>

namespace linkprobe {

std::string GetFiledForYouku(std::string_view document, std::string_view types);
std::string GenFileidForYouku(std::string_view fieldText, std::string_view seed);
std::string GetKeysForYouku(std::string_view document, std::string_view types);
std::string GenRealUrlForYouku(std::string_view addressTemplate, std::string_view fileIdText,
                               std::string_view keyText);
std::string GetResultForYouku(std::string_view addressText);

// The site's 68-character alphabet shuffled by a seed; throws for a seed
// that is not a number.
std::string ShuffleAlphabet(std::string_view seed);

}  // namespace linkprobe
