// The line parser, the key references and the command dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "resolver_state.h"
#include "script_engine.h"

using namespace linkprobe;
using linkprobe_test::List;
using linkprobe_test::RunLines;

namespace {

struct ParseCase {
    const char* line;
    std::vector<std::string> args;  // expected non-empty prefix of the list
};

// Parses a line with rows 0..3 of the results filled as r0..r3.
ArgList Parse(const std::string& line, bool* ok = nullptr) {
    // Rows 0 to 3 of the results are filled so that <%key0%> through <%key3%> read r0 to r3, and
    // URL expands to the address set next.
    ScriptTable& table = State().script;
    for (int i = 0; i < 4; ++i)
        table.results[i] = "r" + std::to_string(i);
    State().inputAddress = "http://pages.test/v.html";
    std::string name;
    ArgList args;
    // SpliteFn fills the command name and the argument list, and reports false on refusal.
    const bool parsed = SpliteFn(line, &name, &args);
    if (ok != nullptr)
        *ok = parsed;
    return args;
}

}  // namespace

// <%keyN%> reads results[N], and KEY is accepted in upper case. " URL" and "URL tail" both become
// the address, while "URLx" stays as written. Each "!" becomes ",", DS becomes backslash and n,
// and "\"\"" becomes empty. An empty argument ends the list, text around a key reference is
// dropped, the final ')' closes the call so an earlier one stays an argument, and ten arguments
// fit.
TEST(ScriptEngine, ArgumentForms) {
    const ParseCase cases[] = {
        {"Replace(<%key2%>,DS,)", {"r2", "\\n"}},
        {"SubString(<%key0%>,iid = %$$%!)", {"r0", "iid = %$$%,"}},
        {"Format(x,<%key0%>!<%key2%>)", {"x", "r0,r2"}},
        {"F(<%KEY3%>,<%key3%>)", {"r3", "r3"}},
        {"F( URL,URLx,URL tail)", {"http://pages.test/v.html", "URLx", "http://pages.test/v.html"}},
        {"F(a,,b,c)", {"a"}},
        {"F(\"\",b)", {"", "b"}},
        {"F(pre<%key1%>post)", {"r1"}},
        {"Replace(<%key0%>,ipad_vid,))", {"r0", "ipad_vid", ")"}},
        {"F(a!b)", {"a,b"}},
        {"F(1,2,3,4,5,6,7,8,9,10)", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = false;
        const ArgList args = Parse(c.line, &ok);
        ASSERT_TRUE(ok);
        // Every slot up to kArgCount is compared, so slots past the expected prefix must be empty.
        for (size_t i = 0; i < kArgCount; ++i) {
            EXPECT_EQ(args[i], i < c.args.size() ? c.args[i] : std::string()) << "argument " << i;
        }
    }
}

// Eleven arguments, or a key reference that is 80, negative, not a number or missing, is refused.
// Each refusal records its error text and sets resultCode to kErrScript.
TEST(ScriptEngine, ParserRefusals) {
    struct Refusal {
        const char* line;
        const char* error;
    };
    const Refusal cases[] = {
        {"F(1,2,3,4,5,6,7,8,9,10,11)", "SpliteFn parm count error ! "},
        {"F(<%key80%>)", "SpliteFn kkey error ! "},
        {"F(<%key-1%>)", "SpliteFn kkey error ! "},
        {"F(<%keyx%>)", "SpliteFn kkey error ! "},
        {"F(<%>)", "SpliteFn kkey error ! "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = true;
        Parse(c.line, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(State().errorText, c.error);
        EXPECT_EQ(State().resultCode, kErrScript);
    }
}

TEST(ScriptEngine, BangInEarlierResultBecomesComma) {
    // The first line's result is "a,b", and the second line copies it through <%key0%>.
    const auto run = RunLines({"Format(a!b,)", "Format(<%key0%>,)"});
    EXPECT_EQ(run.out, "a,b");
}

TEST(ScriptEngine, ReferenceToLaterOrOwnLineIsEmpty) {
    const auto run = RunLines({"Format([%0%],<%key1%>)", "Format([%0%]x,<%key1%>)"});
    EXPECT_EQ(run.out, "[%0%]x");
}

TEST(ScriptEngine, UnknownCommandGivesEmptyAndScriptGoesOn) {
    // An unknown command leaves an empty result with no error text and a zero code, and the script
    // continues.
    const auto run = RunLines({"NoSuchCommand(x)", "Format(done,)"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "done");
    EXPECT_EQ(State().errorText, "");
}

TEST(ScriptEngine, ScriptEndsAtFirstEmptyLine) {
    std::vector<std::string> lines = {"Format(0,)", "Format(1,)", "Format(2,)",
                                      "Format(3,)", "",           "Format(5,)"};
    // The empty fifth line ends the script, so Format(5,) never runs and the last result, "3", is
    // the answer.
    const auto run = RunLines(lines);
    EXPECT_EQ(run.out, "3");
}

TEST(ScriptEngine, ParserFailureEndsCallWithoutTouchingOut) {
    // A parser refusal ends the whole call with kErrScript: out stays empty, busy is cleared, and
    // the third line never runs, so results[2] stays empty. A line with no '(' gives error text
    // starting "SpliteFn error : ".
    for (const char* bad : {"NoParenthesis", "F(<%key99%>)", "F(1,2,3,4,5,6,7,8,9,10,11)"}) {
        SCOPED_TRACE(bad);
        const auto run = RunLines({"Format(first,)", bad, "Format(never,)"});
        EXPECT_EQ(run.code, kErrScript);
        EXPECT_EQ(run.out, "") << "out untouched";
        EXPECT_FALSE(State().busy);
        EXPECT_EQ(State().script.results[2], "");
    }
    EXPECT_EQ(RunLines({"NoParenthesis"}).code, kErrScript);
    EXPECT_EQ(State().errorText.rfind("SpliteFn error : ", 0), 0u);
}

// SubString fails because its pattern lacks the extraction marker. That row becomes empty, the
// error is recorded and the call ends with kErrScript, but later lines still run. The last line
// reads "" and "after", joined by the comma from "!", giving ",after".
TEST(ScriptEngine, CommandFailureEmptiesLineAndScriptGoesOn) {
    // Text around a key reference is dropped: the argument is the reference.
    const auto run =
        RunLines({"SubString(abc,no marker)", "Format(after,)", "Format(x<%key0%>y!<%key1%>,)"});
    EXPECT_EQ(run.code, kErrScript);
    EXPECT_EQ(run.out, ",after");
    EXPECT_EQ(State().errorText, "RunFuction ERROR: pattern without an extraction marker");
}

TEST(ScriptEngine, FrameRepairsCutsAndReportsNoResult) {
    // Every "!" becomes ",", so the answer is whole JSON.
    auto run = RunLines({"Format({\"hd\":[\"a\"!]!\"p\":{\"x\":1!}!},)"});
    EXPECT_EQ(run.out, "{\"hd\":[\"a\"],\"p\":{\"x\":1}}");

    // A 4-byte output holds three characters and the terminator.
    run = RunLines({"Format(abcdef,)"}, "http://pages.test/", 4);
    EXPECT_EQ(run.out, "abc");

    // An answer that is empty after parsing yields kErrNoResult and the text " No Result! ".
    run = RunLines({"Format(\"\",)"});
    EXPECT_EQ(run.code, kErrNoResult);
    EXPECT_EQ(State().errorText, " No Result! ");
}

// An answer containing "callback" keeps the script table for the item call that follows. Any other
// answer clears both the lines and the input address.
TEST(ScriptEngine, CallbackAnswerKeepsTheScriptTable) {
    RunLines({"Format({\"callback\":1!\"nd\":[]},)"});
    EXPECT_EQ(State().script.lines[0], "Format({\"callback\":1!\"nd\":[]},)");
    RunLines({"Format({\"hd\":[]},)"});
    EXPECT_EQ(State().script.lines[0], "");
    EXPECT_EQ(State().inputAddress, "");
}

TEST(ScriptEngine, EmptyAddressEndsAtOnce) {
    std::string out = "keep";
    linkprobe::RuleRequest request;
    bool chosen = false;
    // An empty address returns kErrNoResult before the chooser is called; the 5-byte output over
    // "keep" and the error text stay unchanged.
    const int code = RunRuleCall(request, {out.data(), 5}, FrameOptions{}, [&](const RuleRequest&) {
        chosen = true;
        return RuleChoice{};
    });
    EXPECT_EQ(code, kErrNoResult);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(State().errorText, "");
}
