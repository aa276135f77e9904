/*
 * Turns a semicolon-separated tag list into one line, and breaks text into lines that fit a pixel
 * width using a measurer supplied by the caller.
 */
#include "mlc/uservideo/tag_wrap.h"

#include "platform/text_cut.h"

std::u16string JoinUploadTags(const std::u16string& tags) {
    std::u16string joined;
    size_t start = 0;
    // Using <= visits the piece after the last semicolon: " a; ;b ;" yields the pieces "a", "",
    // "b" and "", joined as "a b".
    while (start <= tags.size()) {
        size_t end = tags.find(u';', start);
        if (end == std::u16string::npos) {
            end = tags.size();
        }
        size_t first = start;
        size_t last = end;
        while (first < last && tags[first] == u' ') {
            ++first;
        }
        while (last > first && tags[last - 1] == u' ') {
            --last;
        }
        if (last > first) {
            if (!joined.empty()) {
                joined += u' ';
            }
            joined.append(tags, first, last - first);
        }
        start = end + 1;
    }
    return joined;
}

bool WrapTextToWidth(const std::u16string& text, int width, const TextMeasurer& measure,
                     std::vector<WrappedLine>* lines) {
    lines->clear();
    if (width < 1) {
        return false;
    }
    std::u16string_view rest = text;
    // Each line takes the longest prefix that fits, shrinking one unit at a time with no regard to
    // spaces; any failure clears lines and returns false.
    while (true) {
        if (static_cast<int>(lines->size()) >= kWrapMaxLines) {
            lines->clear();
            return false;
        }
        size_t length = rest.size();
        TextExtent extent = measure(rest.substr(0, length));
        int drops = 0;
        while (extent.height > 0 && extent.width > width) {
            // Fails when a line is still too wide after kWrapMaxDropsPerLine shrinks, or once it
            // is down to one unit.
            if (length <= 1 || drops >= kWrapMaxDropsPerLine) {
                lines->clear();
                return false;
            }
            // One unit less, or two where that would split a surrogate pair.
            length = plat::Utf16CutLength(rest, length - 1);
            ++drops;
            if (length == 0) {
                lines->clear();
                return false;  // the first character alone is wider
            }
            extent = measure(rest.substr(0, length));
        }
        // A zero height from the measurer is treated as a failure rather than as an empty line.
        if (extent.height <= 0) {
            lines->clear();
            return false;
        }
        lines->push_back({std::u16string(rest.substr(0, length)), extent.height});
        if (length == rest.size()) {
            return true;
        }
        rest.remove_prefix(length);
    }
}
