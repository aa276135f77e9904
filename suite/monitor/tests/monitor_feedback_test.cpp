#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "feedback_settings.h"
#include "monitor_feedback.h"
#include "mornitor_defs.h"
#include "saved_environment.h"
#include "update_server/update_server.h"

namespace {

// Joined into the check value. The test rebuilds csecurity from it to compare with what was sent.
constexpr const char* kKey = "MONITORTESTKEYABC";

// The variables the cases point elsewhere, put back when a case ends.
vxt_test::SavedEnvironment SavedFeedbackEnvironment() {
    return vxt_test::SavedEnvironment{"VXT_FEEDBACK_SERVER", "VXT_FEEDBACK_KEY",
                                      "VXT_NETWORK_ADAPTERS"};
}

// Splits the query from "u=" onward into key/value pairs at '&' and '='. A pair without '=' maps
// to "". For example "u=user&c=42" gives {u: user, c: 42}. If "u=" is absent, find gives npos and
// substr throws out_of_range.
std::map<std::string, std::string> QueryOf(const std::string& target) {
    std::map<std::string, std::string> values;
    const std::string query = target.substr(target.find("u="));
    size_t start = 0;
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string::npos) {
            amp = query.size();
        }
        const std::string pair = query.substr(start, amp - start);
        const size_t equals = pair.find('=');
        values[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
        start = amp + 1;
    }
    return values;
}

// One run of the monitor's reporter: the host's feedback messages, then the
// two reports. Each case starts from a fresh reporter, as the level is
// fixed by the first report.
struct ReportRun {
    const char* name;
    // Applied in order. Each one can set the user fields or the level.
    std::vector<std::string> messagesBefore;  // before the first report
    std::vector<std::string> messagesAfter;   // between the two reports
    bool crashSent;
    bool noAnswerSent;
};

// Prints only the row's name, so a failing parameter is shown by its name.
void PrintTo(const ReportRun& run, std::ostream* os) {
    *os << run.name;
}

class MonitorFeedback : public ::testing::TestWithParam<ReportRun> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        setenv("VXT_FEEDBACK_SERVER", (server_.BaseUrl() + "feedback/").c_str(), 1);
        setenv("VXT_FEEDBACK_KEY", kKey, 1);
        setenv("VXT_NETWORK_ADAPTERS", "eth0=00-1A-2B-3C-4D-5E;wlan0=aa:bb:cc:dd:ee:ff", 1);
        ResetFeedbackSettings();  // as a process starts, reading the variables above
    }
    void TearDown() override { server_.Stop(); }

    // Made when the fixture is built, before SetUp overwrites the variables, so the values from
    // before the case are the ones restored.
    const vxt_test::SavedEnvironment environment_ = SavedFeedbackEnvironment();
    standin::UpdateServer server_{standin::ServerOptions{}};
};

TEST_P(MonitorFeedback, ReportsGoOutByLevel) {
    const ReportRun& run = GetParam();
    for (const std::string& message : run.messagesBefore) {
        ApplyFeedbackMessage(message);
    }
    // ReportInstallRss returns whether it sent the report. The crash report is tried at its own
    // level first.
    EXPECT_EQ(ReportInstallRss(kCrashReportLevel, kCrashReport), run.crashSent);
    for (const std::string& message : run.messagesAfter) {
        ApplyFeedbackMessage(message);
    }
    EXPECT_EQ(ReportInstallRss(kNoAnswerReportLevel, kNoAnswerReport), run.noAnswerSent);

    const std::vector<standin::RequestRecord> requests = server_.Requests();
    // One request per report sent. LevelTwo gives 1 + 1 = 2, and NoLevelEver gives 0.
    ASSERT_EQ(requests.size(), size_t{run.crashSent} + size_t{run.noAnswerSent});
    for (const standin::RequestRecord& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target.rfind("/feedback/u=user&c=42&v=1.0&mac=", 0), 0u)
            << request.target;
        const std::map<std::string, std::string> query = QueryOf(request.target);
        // The MAC of the first adapter, and the check value the server makes.
        EXPECT_EQ(query.at("mac"), Md5Hex("00:1a:2b:3c:4d:5e"));
        // The outer digest is lowered before comparing, so csecurity is compared in lower case.
        CTextString check = Md5Hex(Md5Hex(query.at("mac") + query.at("ctime") + kKey));
        check.ToLower();
        EXPECT_EQ(query.at("csecurity"), check);
    }
    if (run.crashSent) {
        EXPECT_NE(requests.front().target.find("&type=func&func=crash&act=in"), std::string::npos);
    }
    if (run.noAnswerSent) {
        EXPECT_NE(requests.back().target.find("&type=func&func=norespose&act=in"),
                  std::string::npos);
    }
}

// Base of the level messages. The rows add "-level". "-x-3" shows that only the last field is the
// level.
const std::string kUser = "feedbacklog&user-42-1.0";

INSTANTIATE_TEST_SUITE_P(
    Levels, MonitorFeedback,
    ::testing::Values(ReportRun{"LevelOne", {kUser + "-1"}, {}, true, false},
                      ReportRun{"LevelTwo", {kUser + "-2"}, {}, true, true},
                      ReportRun{"LevelThree", {"feedbacklog&user-42-1.0-x-3"}, {}, true, true},
                      ReportRun{"NoLevelEver", {kUser + "-0"}, {}, false, false},
                      ReportRun{
                          "LevelAfterTheFirstReport", {kUser + "-0"}, {kUser + "-2"}, false, false},
                      ReportRun{"EmptyTextsStoreNothingButTheLevel",
                                {kUser + "-0", "feedbacklog&--1.0-2"},
                                {},
                                true,
                                true}),
    [](const ::testing::TestParamInfo<ReportRun>& info) { return std::string(info.param.name); });

TEST(MonitorFeedbackMac, DigestOfTheFirstAdapterOrOfNothing) {
    const vxt_test::SavedEnvironment environment = SavedFeedbackEnvironment();
    const struct {
        const char* adapters;
        std::string macText;
    } cases[] = {
        {"eth0=00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e"},
        {"wlan0=aa:bb:cc:dd:ee:ff;eth0=00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff"},
        {"tun0=;eth0=00:11:22:33:44:55", ""},  // the first one has no 6-byte address
        {"ib0=00:11:22:33:44:55:66:77", ""},
        {"", ""},  // no adapter at all
    };
    // Only the first adapter counts. Its hyphens become colons and the hex goes lower case. A
    // first adapter with no 6-byte address gives "" rather than moving on to the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapters);
        setenv("VXT_NETWORK_ADAPTERS", c.adapters, 1);
        EXPECT_EQ(FirstAdapterMacText(), c.macText);
        EXPECT_EQ(GetMacAddress(), Md5Hex(c.macText));
    }
    EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(MonitorFeedbackServer, OnlyTheRootAddressSetsTheServer) {
    const vxt_test::SavedEnvironment environment = SavedFeedbackEnvironment();
    standin::UpdateServer server{standin::ServerOptions{}};
    ASSERT_TRUE(server.Start());
    setenv("VXT_FEEDBACK_SERVER", (server.BaseUrl() + "feedback/").c_str(), 1);
    ResetFeedbackSettings();
    // The root address is the configured server with its "feedback/" path removed, here BaseUrl()
    // itself.
    EXPECT_EQ(FeedbackRootAddress(), server.BaseUrl());
    // The last field is some other address, which is neither the root nor a level, so the server
    // stays as it was.
    ApplyFeedbackMessage("feedbacklog&u-1-1.0-http://elsewhere.example/");
    ApplyFeedbackMessage("feedbacklog&u-1-1.0-" + server.BaseUrl());
    ApplyFeedbackMessage("feedbacklog&u-1-1.0-2");
    EXPECT_TRUE(ReportInstallRss(kCrashReportLevel, kCrashReport));
    ASSERT_EQ(server.Requests().size(), 1u);
    // The message that names the root address makes it the server: the report
    // goes to it directly.
    EXPECT_EQ(server.Requests().front().target.rfind("/u=u&c=1&v=1.0&mac=", 0), 0u);
    server.Stop();
}

}  // namespace
