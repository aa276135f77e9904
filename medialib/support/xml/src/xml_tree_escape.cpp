// The five predefined entities for texts of the object XML tree.
#include "mls/xml/xml_tree_escape.h"

// Appends `input` to `output`, writing each of the five characters " & ' < > as its entity and
// copying every other byte unchanged. The returned count is the input's length, not the number of
// bytes appended: "a<b" appends "a&lt;b" (6 bytes) and returns 3.
size_t EscapeText(std::string_view input, std::string& output) {
    // Reserves only the unescaped size; each entity grows the string past it.
    output.reserve(output.size() + input.size());
    for (const char c : input) {
        switch (c) {
            case '"':
                output += "&quot;";
                break;
            case '&':
                output += "&amp;";
                break;
            case '\'':
                output += "&apos;";
                break;
            case '<':
                output += "&lt;";
                break;
            case '>':
                output += "&gt;";
                break;
            default:
                output += c;
        }
    }
    return input.size();
}

// Decodes in one left-to-right pass, so an entity's output is never decoded again: "&amp;lt;"
// gives "&lt;", not "<".
void UnescapeText(std::string_view input, std::string& output) {
    struct Entity {
        std::string_view text;
        char character;
    };
    // In the order they are tried.
    static constexpr Entity kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''},
    };
    output.reserve(output.size() + input.size());
    size_t i = 0;
    while (i < input.size()) {
        if (input[i] != '&') {
            output += input[i++];
            continue;
        }
        // The entities are tried as prefixes of the text from this ampersand to the end, in table
        // order; the first that matches wins.
        const std::string_view rest = input.substr(i);
        // Only the ampersand is skipped when nothing matches, so "&x" becomes "x" and the
        // characters after it are read again as plain text.
        size_t taken = 1;  // a lone ampersand is dropped
        for (const Entity& entity : kEntities) {
            if (rest.starts_with(entity.text)) {
                output += entity.character;
                taken = entity.text.size();
                break;
            }
        }
        i += taken;
    }
}
