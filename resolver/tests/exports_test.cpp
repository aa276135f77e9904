// The export surface of the built library, loaded as the host loads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library_under_test.h"

using linkprobe_test::LoadLinkprobe;

// Expects the values the library reports before any call has changed its settings.
TEST(Exports, InitialAnswers) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    EXPECT_STREQ(lib.URLTGetVersion(), "2.01");
    EXPECT_STREQ(lib.URLTGetDefaultSplit(), "\\n");
    EXPECT_EQ(lib.GetRequestTimeOut(), 60);
    EXPECT_EQ(lib.GetRequestTimeOut2(), 60);
    EXPECT_STREQ(lib.GetUserAgent(),
                 "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/536.11 (KHTML, like Gecko) "
                 "Chrome/20.0.1132.47 Safari/536.11");
    EXPECT_FALSE(lib.URLTIsRunning());
    EXPECT_STREQ(lib.OutputErrorMsg(), "");
}

namespace {

std::vector<std::string> g_logged;
void Collect(const char* message) {
    g_logged.emplace_back(message);
}

}  // namespace

TEST(Exports, SettingsAndCallbackRegistration) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    // SetUserAgent answers 0, yet afterwards GetUserAgent still starts with the default text; a
    // null agent is accepted as well.
    EXPECT_EQ(lib.SetUserAgent("Agent/2"), 0);
    EXPECT_EQ(std::string(lib.GetUserAgent()).rfind("Mozilla/5.0 (Windows NT 6.1", 0), 0u);
    EXPECT_EQ(lib.SetUserAgent(nullptr), 0);
    EXPECT_EQ(lib.SetClientId("400"), 0);
    EXPECT_EQ(lib.SetVxversion(1), 0);
    EXPECT_EQ(lib.SetVxversionCode(nullptr), 0);
    EXPECT_EQ(lib.URLTSetLogLevel(8), 0);

    // A null callback is refused with -11, and the function's name becomes the error text; a real
    // callback is accepted.
    EXPECT_EQ(lib.RegistCallBackFun(nullptr), -11);
    EXPECT_STREQ(lib.OutputErrorMsg(), "RegistCallBackFun");
    EXPECT_EQ(lib.RegistCallBackFun(&Collect), 0);
    // URLTDeleteGlobalVar clears the error text left by the refused registration but keeps the
    // version text.
    lib.URLTDeleteGlobalVar();
    EXPECT_STREQ(lib.OutputErrorMsg(), "");
    EXPECT_STREQ(lib.URLTGetVersion(), "2.01");
}

TEST(Exports, EmptyAddressAndOutputBuffer) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    char out[64];
    std::memset(out, 'k', sizeof out);
    // An empty or null address answers -6 without touching the buffer or setting an error text.
    EXPECT_EQ(lib.AnalysisRealUrl(0, "", out, sizeof out, 0, ""), -6);
    EXPECT_EQ(lib.AnalysisRealUrl(0, nullptr, out, sizeof out, 0, nullptr), -6);
    EXPECT_EQ(out[0], 'k');
    EXPECT_STREQ(lib.OutputErrorMsg(), "");

    // An unknown site answers its own address; the answer is cut to fit.
    const char* url = "http://unknown.test/video/1.mp4";
    // An address that no site rule knows is answered as its own single hd item.
    EXPECT_EQ(lib.AnalysisRealUrl(0, url, out, sizeof out, 0, ""), 0);
    EXPECT_STREQ(out, "{\"hd\":[\"http://unknown.test/video/1.mp4\"]}");
    std::memset(out, 'k', sizeof out);
    // With 10 bytes, the answer keeps 9 characters and a terminating zero, and out[10] keeps its
    // fill byte.
    EXPECT_EQ(lib.AnalysisRealUrl(0, url, out, 10, 0, ""), 0);
    EXPECT_STREQ(out, "{\"hd\":[\"h");
    EXPECT_EQ(out[10], 'k') << "nothing written past the buffer";

    // No buffer, or no room: nothing is written, nothing crashes.
    EXPECT_EQ(lib.AnalysisRealUrl(0, url, nullptr, 100, 0, ""), 0);
    out[0] = 'k';
    // Zero and negative sizes count as no room at all.
    EXPECT_EQ(lib.AnalysisRealUrl(0, url, out, 0, 0, ""), 0);
    EXPECT_EQ(lib.AnalysisRealUrl(0, url, out, -5, 0, ""), 0);
    EXPECT_EQ(out[0], 'k');
}

TEST(Exports, TimeOutSettingOutlivesTheCall) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    char out[128];
    // A positive time-out given to a call becomes the stored setting. Zero and negative values
    // leave the stored 9 in place, and GetRequestTimeOut2 reports that same value.
    lib.AnalysisRealUrl(0, "http://unknown.test/", out, sizeof out, 9, "");
    EXPECT_EQ(lib.GetRequestTimeOut(), 9);
    lib.AnalysisRealUrl(0, "http://unknown.test/", out, sizeof out, 0, "");
    EXPECT_EQ(lib.GetRequestTimeOut(), 9);
    lib.AnalysisRealUrl(0, "http://unknown.test/", out, sizeof out, -20, "");
    EXPECT_EQ(lib.GetRequestTimeOut2(), 9);
}

// Every export gets null in place of each text and buffer it takes. The test passes as long as no
// call crashes, whatever the calls answer.
TEST(Exports, NullTextsNeverCrash) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    char out[64] = {};
    lib.AnalysisRealUrl2(0, nullptr, out, sizeof out, 0, nullptr, nullptr, nullptr);
    lib.AnalysisRealUrlItems2(0, nullptr, out, sizeof out, 0, nullptr, nullptr, nullptr);
    lib.AnalysisRealUrlItems(-1, nullptr, nullptr, 0, 0, nullptr);
    lib.AnalysisParam2(0, nullptr, out, sizeof out, 0, nullptr, nullptr, nullptr);
    lib.AnalysisParam(0, nullptr, nullptr, -1, 0, nullptr);
    lib.AnalysisRealUrlForVextora2(0, nullptr, out, sizeof out, nullptr, nullptr, nullptr, nullptr);
    lib.AnalysisRealUrlForVextora(0, nullptr, out, sizeof out, nullptr, nullptr);
    lib.AnalysisRealUrlFromFlvcd2(0, nullptr, out, sizeof out, 0, nullptr, nullptr);
    lib.AnalysisRealUrlFromFlvcd(0, nullptr, out, sizeof out, 0, nullptr);
    // AnalysisSeekOption is tried both without an output buffer and with one.
    lib.AnalysisSeekOption(nullptr, 3, nullptr, 0, 0, nullptr, 0);
    lib.AnalysisSeekOption(nullptr, 3, nullptr, 0, 0, out, sizeof out);
    lib.isReadDemuxPackageForDuration(nullptr);
    lib.GetTotalTimeInMsec(nullptr, INT64_MAX, INT64_MAX);
    lib.GetDemuxOpenSeekType(0, nullptr);
    lib.SetClientId(nullptr);
    SUCCEED();
}
