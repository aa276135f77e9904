// The tags of a video as the property dialogs show them: joined into one
// line of words, then wrapped to the label's width by measuring.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// "news ; ;sport;" -> "news sport": pieces split at ";", trimmed of spaces,
// empty ones dropped, joined with one space.
std::u16string JoinUploadTags(const std::u16string& tags);

// A measured single line: width and height in pixels.
struct TextExtent {
    int width = 0;
    int height = 0;
};
using TextMeasurer = std::function<TextExtent(std::u16string_view)>;

struct WrappedLine {
    std::u16string text;
    int height = 0;
};

inline constexpr int kWrapMaxDropsPerLine = 10000;
inline constexpr int kWrapMaxLines = 1001;

// Breaks `text` into lines no wider than `width`, cutting at any character.
// Fails (false, `lines` cleared) for a width below 1, a measurement of no
// height, a single character wider than the width, more than 10,000
// characters dropped for one line, or more than 1,001 lines.
bool WrapTextToWidth(const std::u16string& text, int width, const TextMeasurer& measure,
                     std::vector<WrappedLine>* lines);
