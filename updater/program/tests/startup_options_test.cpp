// The updater's command line: splitting rules, option table, masking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_split.h"
#include "common/charset.h"
#include "common/text_string.h"
#include "startup_options.h"

namespace {

// Keeps only the token texts, so each case compares against a plain vector.
std::vector<std::u16string> Texts(std::u16string_view line) {
    std::vector<std::u16string> texts;
    for (const CommandLineToken& token : SplitCommandLine(line)) {
        texts.push_back(token.text);
    }
    return texts;
}

std::u16string Wide(const std::string& narrow) {
    return NarrowToWide(narrow.c_str());
}

TEST(CommandLineSplit, FollowsTheWindowsRules) {
    struct Case {
        std::u16string line;
        std::vector<std::u16string> tokens;
    };
    // Backslashes are literal unless a quote follows them. 2n backslashes plus a quote give n
    // backslashes, and the quote toggles quoting. 2n+1 give n backslashes and a literal quote, so
    // a + 3 backslashes + quote + b becomes a\"b. The first token, the program name, takes no
    // escapes.
    const Case cases[] = {
        {u"", {}},
        {u"-mode 1", {u"-mode", u"1"}},
        {u"-mode  \t 1 ", {u"-mode", u"1"}},
        {u"-config \"C:\\Program Files\\TV\\updatecfg.xml\"",
         {u"-config", u"C:\\Program Files\\TV\\updatecfg.xml"}},
        {u"-x a\\\\\\\"b", {u"-x", u"a\\\"b"}},      // 3 backslashes + quote
        {u"-x \"a\\\\\" b", {u"-x", u"a\\", u"b"}},  // 2 backslashes + quote
        {u"-x a\\b\\\\c", {u"-x", u"a\\b\\\\c"}},    // backslashes without quote
        {u"-x \"a\"\"b\"", {u"-x", u"a\"b"}},        // doubled quote inside quotes
        {u"-x ab\"c d\"e", {u"-x", u"abc de"}},
        {u"\"C:\\a b\\\" -mode", {u"C:\\a b\\", u"-mode"}},  // program name: no escapes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texts(c.line), c.tokens) << std::string(c.line.begin(), c.line.end());
    }
}

TEST(CommandLineSplit, QuotedArgumentsComeBackUnchanged) {
    // Round trip: QuoteArgument followed by splitting must give the argument back, including an
    // empty one, a trailing backslash, a tab and an embedded quote.
    for (const std::string arg :
         {"plain", "with blank", "end\\", "q\"uote", "a\\\"b", "C:\\a b\\", "", "tab\there"}) {
        const std::u16string line = Wide("-x " + QuoteArgument(arg));
        const std::vector<std::u16string> tokens = Texts(line);
        // Exactly two tokens are expected, so an empty argument must still produce a token of its
        // own.
        ASSERT_EQ(tokens.size(), 2u) << arg;
        EXPECT_EQ(tokens[1], Wide(arg)) << arg;
    }
}

TEST(StartupOptions, ModeConfigAndFeedbackValues) {
    // Sets the process-wide local charset, which the GB2312 byte case below depends on.
    GetLocalCharsetName() = "gb2312";
    struct Case {
        std::string line;
        int32_t mode;
        std::string config;
    };
    // Only 0 and 1 are accepted as modes, and anything else keeps -1. Option names ignore case,
    // and an option with no value at the end is ignored. The token after -config is its value even
    // if it looks like an option, and stray tokens are skipped.
    const Case cases[] = {
        {"", -1, "D:/app/updatecfg.xml"},
        {"-mode 1", 1, "D:/app/updatecfg.xml"},
        {"-MODE 1", 1, "D:/app/updatecfg.xml"},
        {"-mode 0", 0, "D:/app/updatecfg.xml"},
        {"-mode 2", -1, "D:/app/updatecfg.xml"},
        {"-mode yes", -1, "D:/app/updatecfg.xml"},
        {"-mode 1 -mode", 1, "D:/app/updatecfg.xml"},  // trailing option ignored
        {"-config -mode", -1, "-mode"},
        {"-config -mode -mode 0", 0, "-mode"},
        {"-help", -1, "D:/app/updatecfg.xml"},
        {"stray -Config \"E:/my apps/cfg.xml\" junk", -1, "E:/my apps/cfg.xml"},
        // GB2312 bytes of U+4E2D U+6587 arrive as UTF-8.
        {"-config \"C:/\xD6\xD0\xCE\xC4/updatecfg.xml\"", -1, "C:/\u4E2D\u6587/updatecfg.xml"},
    };
    for (const Case& c : cases) {
        // The second argument is the configuration path used when no -config is given.
        const StartupOptions options = ParseStartupOptions(Wide(c.line), "D:/app/updatecfg.xml");
        EXPECT_EQ(options.mode, c.mode) << c.line;
        EXPECT_EQ(options.configPath, c.config) << c.line;
    }

    const StartupOptions options = ParseStartupOptions(
        Wide("-help -feedbackLevel 2 -feedbackServer http://127.0.0.1:9/f/? -struser bob "
             "-strclientid 77 -strclientversion 1.2 -strmacaddr 00:11 -help"),
        "x");
    // Each -help is counted, so two occurrences give 2.
    EXPECT_EQ(options.helpCount, 2);
    EXPECT_EQ(options.feedbackLevel, CTextString("2"));
    EXPECT_EQ(options.feedbackServer, CTextString("http://127.0.0.1:9/f/?"));
    EXPECT_EQ(options.user, CTextString("bob"));
    EXPECT_EQ(options.clientId, CTextString("77"));
    EXPECT_EQ(options.clientVersion, CTextString("1.2"));
    EXPECT_EQ(options.macAddr, CTextString("00:11"));
    // -struser with no following value leaves user empty.
    EXPECT_FALSE(ParseStartupOptions(u"-struser", "x").user.has_value());
}

TEST(StartupOptions, MasksUserClientIdAndMacValuesOnly) {
    const std::u16string line =
        u"-mode 1 -struser \"Bob Smith\" -STRCLIENTID 4711 -strclientversion 1.0 "
        u"-strmacaddr 00-11-22 -config \"C:/a b/c.xml\"";
    const StartupOptions options = ParseStartupOptions(line, "x");
    // Only the three values are replaced. Option names keep their case, and a quoted value is
    // replaced as a whole.
    EXPECT_EQ(MaskSecrets(line, options),
              u"-mode 1 -struser *** -STRCLIENTID *** -strclientversion 1.0 "
              u"-strmacaddr *** -config \"C:/a b/c.xml\"");
    // A secret option's name taken as another option's value is not a secret.
    const std::u16string tricky = u"-config -struser bob";
    EXPECT_EQ(MaskSecrets(tricky, ParseStartupOptions(tricky, "x")), tricky);
}

}  // namespace
