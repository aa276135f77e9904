/*
 * Tokenizes a UTF-16 command line by the Windows rules and quotes single arguments for the reverse
 * trip. SplitCommandLine reads the first token with ReadProgramToken, where quotation marks only
 * toggle quoting, and every later one with ReadArgumentToken, which also applies the backslash
 * rules. Both stop at an unquoted blank and return the position after the token, which becomes its
 * end. QuoteArgument builds text that the argument rules turn back into the same argument.
 */
#include "command_line_split.h"

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The program-name token: up to the next blank, or between quotation marks.
size_t ReadProgramToken(std::u16string_view line, size_t pos, CommandLineToken& token) {
    bool quoted = false;
    while (pos < line.size()) {
        const char16_t c = line[pos];
        if (c == u'"') {
            // The quotation mark itself is dropped and a backslash stays literal, so "C:\Program
            // Files\a.exe" yields C:\Program Files\a.exe.
            quoted = !quoted;
        } else if (IsBlank(c) && !quoted) {
            break;
        } else {
            token.text.push_back(c);
        }
        ++pos;
    }
    return pos;
}

// An argument token: 2n backslashes before a quotation mark give n
// backslashes and toggle quoting, 2n+1 give n backslashes and a literal
// quotation mark; "" inside quotes is a literal quotation mark.
size_t ReadArgumentToken(std::u16string_view line, size_t pos, CommandLineToken& token) {
    bool quoted = false;
    while (pos < line.size()) {
        const char16_t c = line[pos];
        if (c == u'\\') {
            size_t count = 0;
            while (pos < line.size() && line[pos] == u'\\') {
                ++count;
                ++pos;
            }
            // Example: three backslashes and then a quotation mark give count 3, so one backslash
            // is appended and, since 3 is odd, a literal mark that is consumed here. With count 2,
            // one backslash is appended and the mark is left for the next pass, which toggles
            // quoting.
            if (pos < line.size() && line[pos] == u'"') {
                token.text.append(count / 2, u'\\');
                if (count % 2 == 1) {
                    token.text.push_back(u'"');
                    ++pos;
                }
            } else {
                // Backslashes not followed by a quotation mark are all kept, so a\\b stays a\\b.
                token.text.append(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            // Inside quotes, two quotation marks in a row give one literal mark, and quoting stays
            // on.
            if (quoted && pos + 1 < line.size() && line[pos + 1] == u'"') {
                token.text.push_back(u'"');
                pos += 2;
                continue;
            }
            quoted = !quoted;
            ++pos;
            continue;
        }
        if (IsBlank(c) && !quoted) {
            break;
        }
        token.text.push_back(c);
        ++pos;
    }
    return pos;
}

}  // namespace

std::vector<CommandLineToken> SplitCommandLine(std::u16string_view line) {
    std::vector<CommandLineToken> tokens;
    size_t pos = 0;
    bool first = true;
    while (pos < line.size()) {
        // Blanks are skipped only before arguments. The program token starts at position 0, so a
        // line that opens with a blank gives an empty first token spanning 0 to 0.
        if (!first) {
            while (pos < line.size() && IsBlank(line[pos])) {
                ++pos;
            }
            // Trailing blanks end the loop without an empty token.
            if (pos == line.size()) {
                break;
            }
        }
        CommandLineToken token;
        token.begin = pos;
        pos = first ? ReadProgramToken(line, pos, token) : ReadArgumentToken(line, pos, token);
        token.end = pos;
        tokens.push_back(std::move(token));
        first = false;
    }
    return tokens;
}

std::string QuoteArgument(std::string_view argument) {
    // Text with no blank, tab or quotation mark is returned as it is; an empty argument still
    // becomes "" so that it survives as a token.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quotation mark are doubled, and one more escapes the mark: a\"b
            // becomes "a\\\"b".
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}
