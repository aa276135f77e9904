/*
 * Table tests for plat::SplitArguments and plat::SplitCommandLine. Each case pairs a raw command
 * line with the tokens expected, and a mismatch reports its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

using Tokens = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Tokens expected;
};

// Backslashes count only before a quote. An even run of 2n gives n backslashes and the quote
// toggles quoting, so `a\\\\"b c" d e` gives `a\\b c`. An odd run gives n backslashes and a
// literal quote. Inside quotes a doubled quote gives one quote and quoting goes on, so `a"b"" c d`
// stays one token.
TEST(SplitArguments, FollowsTheWindowsRules) {
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"\"two words\" next", {"two words", "next"}},
        {"mid\"dle quo\"ted", {"middle quoted"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
        {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
        {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
        {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
        {"a\"b\"\" c d", {"ab\" c d"}},
        {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
        {"\"C:\\Apps\\\" next", {"C:\\Apps\" next"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(plat::SplitArguments(c.text), c.expected) << "input: " << c.text;
    }
}

// In the program name a backslash never escapes a quote, so `"C:\My Apps\"` keeps its trailing
// backslash. Quotes anywhere in it only toggle spaces into the name.
TEST(SplitCommandLine, ProgramNameTakesOnlyQuotes) {
    const SplitCase cases[] = {
        {"", {}},
        {"prog", {"prog"}},
        {"  prog a", {"prog", "a"}},
        {"\"C:\\My Apps\\\" -x", {"C:\\My Apps\\", "-x"}},
        {"\"C:\\Apps\\Relauncher.exe\" -program Skylift.exe -config \"C:\\a b\\c.xml\"",
         {"C:\\Apps\\Relauncher.exe", "-program", "Skylift.exe", "-config", "C:\\a b\\c.xml"}},
        {"C:\\dir\\\"x y\"z.exe arg", {"C:\\dir\\x yz.exe", "arg"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(plat::SplitCommandLine(c.text), c.expected) << "input: " << c.text;
    }
}

}  // namespace
