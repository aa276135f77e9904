// The pattern language and the string commands.
#include <gtest/gtest.h>

#include <string>

#include "engine_run.h"
#include "fresh_engine.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "text_ops.h"

using namespace linkprobe;
using linkprobe_test::List;

class TextCommands : public linkprobe_test::FreshEngine {};

namespace {

struct SubStringCase {
    const char* text;
    const char* pattern;
    const char* expected;
};

}  // namespace

TEST_F(TextCommands, SubStringTable) {
    const SubStringCase cases[] = {
        {"http://h/v/i12345.html", "i%$$%.html", "12345"},
        // last occurrence of the prefix wins
        {"http://h/id/vi12/i777.html", "i%$$%.html", "777"},
        // prefix matched whatever its letter case
        {"xxListData=abc,cdnType:1", "listdata=%$$%~cdnType:", "abc"},
        // an empty prefix is never found
        {"a.html", "%$$%.html", ""},
        // a missing suffix gives the rest of the text
        {"key=value and more", "key=%$$%;", "value and more"},
        {"key=value", "key=%$$%", "value"},
        {"nothing here", "key=%$$%", ""},
        // constraint step: the regular expression picks the tail, two markers
        {"http://h/a/b/c.html", "/%$$%/%$$%{^/[^/]*.html^}", "a/b"},
        // constraint before the marker: the sub-match becomes the prefix
        {"id=7 name=x id=8;", "{^name=\\w+ ^}id=%$$%;", "8"},
        {"no match", "{^zzz^}a%$$%", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        if (c.expected == nullptr) {
            EXPECT_THROW(SubString(c.text, c.pattern), PatternError);
        } else {
            EXPECT_EQ(SubString(c.text, c.pattern), c.expected);
        }
    }
    EXPECT_THROW(SubString("abc", "no marker"), PatternError);
    EXPECT_THROW(SubString("abc", "{^(^}x%$$%"), PatternError);  // invalid expression
}

TEST_F(TextCommands, ConstraintDotDoesNotCrossLineFeed) {
    // No match empties the pattern, which fails the command.
    EXPECT_THROW(SubString("a\nb=1;", "{^a.b^}=%$$%;"), PatternError);
    EXPECT_EQ(SubString("axb=1;", "{^a.b^}=%$$%;"), "1");
}

TEST_F(TextCommands, ConstraintOnPageSizedInputKeepsTheStack) {
    std::string page(4 << 20, 'a');
    page += "<end>id=42;";
    EXPECT_EQ(SubString(page, "{^<end>id=^}%$$%;"), "42");
    // A costly expression over the page ends in a clean failure or a
    // result, never in a crash.
    for (const char* pattern : {"{^((a|b)*)<end>^}%$$%", "{^(.|\\n)*?<end>^}x%$$%"}) {
        try {
            SubString(page, pattern);
        } catch (const PatternError&) {
        }
    }
}

TEST_F(TextCommands, SubStringMulPatternTakesFirstHit) {
    EXPECT_EQ(
        SubStringMulPattern(R"(videoId : "v9")", R"(videoId":"%$$%"~"albumId"@videoId : "%$$%")"),
        "v9");
    EXPECT_EQ(SubStringMulPattern("none", "a=%$$%@b=%$$%"), "");
}

TEST_F(TextCommands, MultiSubstringTable) {
    // start cut, then matched texts removed in turn: items come out backwards
    EXPECT_EQ(MultiSubstring("a:b:c", ":", ":%$$%"), List({"c", "b"}));
    EXPECT_EQ(MultiSubstring("x/f<a>http://one</a><a>http://two</a>", "/f", "&*http:&*%$$%</"),
              List({"http://two", "http://one"}));
    // keep text after the item when it follows the marker
    EXPECT_EQ(MultiSubstring("[1.mp4][2.mp4]", "", "[%$$%&*.mp4&*]"), List({"2.mp4", "1.mp4"}));
    // start text missing: nothing
    EXPECT_EQ(MultiSubstring("a:b", "#", ":%$$%"), "");
    // field mode: long fields without "/"
    EXPECT_EQ(
        MultiSubstring("aaaaaaaaaaaaaaaaaaaa|short|bbbbbbbbbbbbbbbbbbbb/x\\ncccccccccccccccccccc",
                       "", "|||%$$%"),
        List({"aaaaaaaaaaaaaaaaaaaa", "cccccccccccccccccccc"}));
}

TEST_F(TextCommands, MultiSubstringAcceptsHundredItemsAndRefusesMore) {
    auto page = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "<i>" + std::to_string(i) + "</i>";
        return text;
    };
    const std::string hundred = MultiSubstring(page(100), "", "<i>%$$%</i>");
    EXPECT_EQ(SplitItems(hundred, kListSeparator).size(), 100u);
    EXPECT_EQ(State().resultCode, 0);

    EXPECT_EQ(MultiSubstring(page(101), "", "<i>%$$%</i>"), "");
    EXPECT_EQ(State().resultCode, kErrNoResult);
    EXPECT_EQ(State().errorText, "MultiSubstring while > 100 !");
}

TEST_F(TextCommands, MultiSubstringWithTildeLoopsIntoItsError) {
    // The matched text holds "~" while the page holds ",", so nothing is ever
    // removed and the same item repeats until the limit.
    EXPECT_EQ(MultiSubstring("a=1,b", "", "a=%$$%~b"), "");
    EXPECT_EQ(State().errorText, "MultiSubstring while > 100 !");
}

TEST_F(TextCommands, ReplaceFormatResetOrder) {
    EXPECT_EQ(ReplaceNoCase("ABAB", "ab", "x"), "xx");
    EXPECT_EQ(ReplaceNoCase("aaa", "aa", "a"), "aa");
    EXPECT_EQ(ReplaceNoCase("abc", "", "x"), "abc");
    EXPECT_EQ(Format("http://h/%0%/%1%_%2%.xml", "a,b,c"), "http://h/a/b_c.xml");
    EXPECT_EQ(Format("%0%-%1%", "a,,b"), "a-%1%");  // an empty value ends the values
    EXPECT_EQ(Format("%10%|%1%", "0,1,2,3,4,5,6,7,8,9,ten"), "ten|1");
    EXPECT_EQ(ResetOrder(List({"x", "y", "z"})), List({"z", "y", "x"}));
    EXPECT_EQ(ResetOrder(""), "");
}

TEST_F(TextCommands, SplitStrLimits) {
    std::string list;
    for (int i = 0; i < 100; ++i)
        list += "p" + std::to_string(i) + ",";
    list.pop_back();
    EXPECT_EQ(SplitStr(list, ",").size(), 100u);
    // A full list that ends with its separator is accepted too.
    EXPECT_EQ(SplitItems(list + ",", ",").size(), 100u);
    EXPECT_EQ(State().resultCode, 0);

    EXPECT_TRUE(SplitStr(list + ",p100", ",").empty());
    EXPECT_EQ(State().errorText, "SplitStr's resIndex >=SPLIT_RES_X! ");
    EXPECT_EQ(State().resultCode, kErrScript);

    State().resultCode = 0;
    EXPECT_EQ(SplitStr(std::string(2000, 'a') + ",b", ",").size(), 2u);
    EXPECT_TRUE(SplitStr(std::string(2001, 'a') + ",b", ",").empty());
    EXPECT_EQ(State().errorText, "SplitStr's tmpLen>SPLIT_RES_Y!");
}

TEST_F(TextCommands, SplitStrSeparatorInOtherCaseRepeatsUntilItsError) {
    EXPECT_TRUE(SplitStr("a\\Nb", "\\n").empty());
    EXPECT_EQ(State().errorText, "SplitStr's resIndex >=SPLIT_RES_X! ");
}

TEST_F(TextCommands, CaseInsensitiveSearchIsAsciiOnly) {
    EXPECT_EQ(FindNoCase("xxHTTP", "http"), 2u);
    EXPECT_EQ(RFindNoCase("http HTTP", "Http"), 5u);
    EXPECT_EQ(FindNoCase("\xC4\xE4", "\xE4\xE4"), std::string::npos);
    EXPECT_EQ(RightTrim("id \r\n\t"), "id");
}
