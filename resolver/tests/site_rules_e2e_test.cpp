// Every site rule end to end: the built library, loaded as the host loads
// it, resolves a page address against hand-written pages on a loopback
// stand-in. One case file per rule and form in fixtures/rules/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_check.h"
#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"
#include "rule_case.h"

using namespace linkprobe_test;

namespace {

// Parameterised by the case-file name without ".case", which is also the test name.
class SiteRule : public ::testing::TestWithParam<std::string> {};

// Splits at every separator and keeps empty pieces; empty text yields no parts. For example, "a |
// b" gives {"a","b"} and "a | " gives {"a",""}.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        // When at is npos, at - start is huge, so substr takes the rest of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            break;
        start = at + separator.size();
    }
    return parts;
}

}  // namespace

// Each case file supplies the pages to serve, setting overrides, optional version, client id and
// version code, and which of four exports to run ("main" by default). The answer and code (0 by
// default) are compared. When present, the fetched targets in order and the first request's
// referer and Accept-Encoding are checked too.
TEST_P(SiteRule, ResolvesAsItsCaseFileSays) {
    PageServer server;
    const RuleCase c =
        ReadRuleCase(FixturesDir() + "/rules/" + GetParam() + ".case", server.host());
    for (const auto& [target, body] : c.pages)
        server.Serve(target, body, "text/plain");
    std::map<std::string, std::string> overrides;
    for (const auto& [key, value] : c.fields) {
        if (key.rfind("setting.", 0) == 0)
            overrides[key.substr(8)] = value;
    }
    UseLoopbackSettings(server, overrides);

    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    if (!c.Field("version").empty())
        lib.SetVxversion(std::stoi(c.Field("version")));
    if (!c.Field("clientid").empty())
        lib.SetClientId(c.Field("clientid").c_str());
    if (!c.Field("versioncode").empty())
        lib.SetVxversionCode(c.Field("versioncode").c_str());

    // A 64 KiB buffer, so long answers are not cut by the frame.
    std::vector<char> out(1 << 16, '\0');
    const int type = std::stoi(c.Field("type", "0"));
    const std::string call = c.Field("call", "main");
    int code = 0;
    if (call == "main") {
        code = lib.AnalysisRealUrl2(type, c.Field("url").c_str(), out.data(),
                                    static_cast<int>(out.size()), 5, c.Field("category").c_str(),
                                    c.Field("extra1").c_str(), c.Field("extra2").c_str());
    } else if (call == "product2") {
        code = lib.AnalysisRealUrlForVextora2(
            type, c.Field("url").c_str(), out.data(), static_cast<int>(out.size()), "",
            c.Field("category").c_str(), c.Field("extra1").c_str(), c.Field("extra2").c_str());
    } else if (call == "product") {
        code = lib.AnalysisRealUrlForVextora(type, c.Field("url").c_str(), out.data(),
                                             static_cast<int>(out.size()), "",
                                             c.Field("category").c_str());
    } else if (call == "param") {
        code = lib.AnalysisParam2(type, c.Field("url").c_str(), out.data(),
                                  static_cast<int>(out.size()), 5, c.Field("category").c_str(), "",
                                  "");
    } else {
        FAIL() << "unknown call " << call;
    }
    const std::string answer(out.data());
    EXPECT_EQ(answer, c.Field("expect")) << "error text: " << lib.OutputErrorMsg();
    EXPECT_TRUE(JsonCheck::IsValid(answer)) << answer;
    EXPECT_EQ(code, std::stoi(c.Field("code", "0"))) << lib.OutputErrorMsg();

    const auto seen = server.requests();
    // "fetched" lists every expected request target in order, separated by " | ".
    if (c.fields.count("fetched") != 0) {
        std::vector<std::string> targets;
        for (const auto& r : seen)
            targets.push_back(r.target);
        EXPECT_EQ(targets, Split(c.Field("fetched"), " | "));
    }
    if (c.fields.count("referer") != 0) {
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().referer, c.Field("referer"));
    }
    if (c.fields.count("accept_encoding") != 0) {
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().acceptEncoding, c.Field("accept_encoding"));
    }
}

// One test per case file found in fixtures/rules, each named after its file.
INSTANTIATE_TEST_SUITE_P(Cases, SiteRule,
                         ::testing::ValuesIn(ListRuleCases(FixturesDir() + "/rules")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });
