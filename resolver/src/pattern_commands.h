// The pattern language of the scripts: a prefix, the marker "%$$%" and a
// suffix select the wanted part of a text. Failures throw PatternError, which
// the dispatcher turns into an empty line result.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace linkprobe {

class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string SubString(std::string_view text, std::string pattern);
std::string SubStringMulPattern(std::string_view text, std::string_view patterns);
std::string MultiSubstring(std::string text, std::string_view start, std::string pattern);
std::string Format(std::string tmpl, std::string_view values);
std::string ResetOrder(std::string_view list);

// Regular-expression search (Perl syntax, "." not matching a line feed).
// Returns false when nothing matches; the groups go to `groups` (index 0 is
// the whole match; unmatched groups are empty). Throws PatternError for an
// invalid expression or one too costly for the input.
bool RegexSearch(std::string_view text, const std::string& expression,
                 std::vector<std::string>* groups, size_t* matchEnd = nullptr);

}  // namespace linkprobe
