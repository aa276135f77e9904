// What the host's log callback can do to the call that logs, in the built
// library: calls made from inside it leave that call's answer alone, and an
// exception it throws ends the call with an error instead of leaving the
// library.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"
#include "refusing_port.h"

using namespace linkprobe_test;

namespace {

Linkprobe* g_lib = nullptr;

// The library, a stand-in site and a host that refuses every connection.
class CallbackHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib.handle, nullptr);
        g_lib = &lib;
    }

    Linkprobe& lib = LoadLinkprobe();
    RefusingPort refusing;
    PageServer server;
};

// --- Calls from inside the callback ---------------------------------------

using InsideCall = int (*)(Linkprobe&);
InsideCall g_insideCall = nullptr;
std::vector<int> g_insideAnswers;
std::vector<std::string> g_firstLog;
std::vector<std::string> g_secondLog;

void SecondCallback(const char* message) {
    g_secondLog.emplace_back(message);
}

// Makes the case's call on every message it receives.
void FirstCallback(const char* message) {
    g_firstLog.emplace_back(message);
    if (g_insideCall != nullptr)
        g_insideAnswers.push_back(g_insideCall(*g_lib));
}

struct InsideCase {
    const char* what;
    InsideCall call;
    int answer;  // what the call answers inside the callback
    // Where the next call's messages go, and whether its fetch sends a user
    // agent.
    const std::vector<std::string>* nextLog;
    bool nextSendsAgent;
};

const InsideCase kInsideCases[] = {
    {"re-registers itself", [](Linkprobe& l) { return l.RegistCallBackFun(&FirstCallback); }, 0,
     &g_firstLog, true},
    {"registers another", [](Linkprobe& l) { return l.RegistCallBackFun(&SecondCallback); }, 0,
     &g_secondLog, true},
    {"clears the registration", [](Linkprobe& l) { return l.RegistCallBackFun(nullptr); }, -11,
     nullptr, true},
    {"silences the log", [](Linkprobe& l) { return l.URLTSetLogLevel(8); }, 0, nullptr, true},
    {"deletes the global texts",
     [](Linkprobe& l) {
         l.URLTDeleteGlobalVar();
         return 0;
     },
     0, &g_firstLog, false},
    {"does all three",
     [](Linkprobe& l) {
         l.URLTDeleteGlobalVar();
         return l.RegistCallBackFun(&FirstCallback) | l.URLTSetLogLevel(3);
     },
     0, &g_firstLog, false},
};

}  // namespace

TEST_F(CallbackHost, CallsFromInsideLeaveTheFailingCallsAnswer) {
    UseLoopbackSettings(server, {{"m1905_domain", refusing.host() + "/m1905_domain"}});
    const std::string failingPage = "http://" + refusing.host() + "/m1905_domain/page.html";
    const std::string nextPage = server.url("/qiyi_domain/p.html");

    for (const InsideCase& c : kInsideCases) {
        SCOPED_TRACE(c.what);
        g_insideCall = nullptr;
        lib.RegistCallBackFun(&FirstCallback);
        lib.URLTSetLogLevel(3);
        lib.SetUserAgent(lib.GetUserAgent());
        g_firstLog.clear();
        g_secondLog.clear();
        g_insideAnswers.clear();

        // Three lines traced and three refused attempts, each answered by
        // the case's call from inside.
        g_insideCall = c.call;
        std::string out(4096, '\0');
        EXPECT_EQ(lib.AnalysisRealUrl2(0, failingPage.c_str(), out.data(), 4096, 0, "", "", ""),
                  -1);
        g_insideCall = nullptr;
        EXPECT_STREQ(out.c_str(), R"({"hd":[],"video_properties":{"vxtlisttype":"m1905"}})");
        EXPECT_STREQ(lib.OutputErrorMsg(), "GetDocumentByUrls CURLE_ERRORCODE :7");
        EXPECT_FALSE(lib.URLTIsRunning());
        EXPECT_EQ(g_firstLog.size(), 6u) << "the call logs to the callback it started with";
        EXPECT_TRUE(g_secondLog.empty());
        EXPECT_EQ(g_insideAnswers, std::vector<int>(6, c.answer));

        // The change holds from the next call on.
        g_firstLog.clear();
        g_secondLog.clear();
        lib.AnalysisRealUrl2(0, nextPage.c_str(), out.data(), 4096, 0, "", "", "");
        EXPECT_EQ(!g_firstLog.empty(), c.nextLog == &g_firstLog);
        EXPECT_EQ(!g_secondLog.empty(), c.nextLog == &g_secondLog);
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back().hasUserAgent, c.nextSendsAgent);
    }
    lib.RegistCallBackFun(nullptr);
}

// --- A callback that throws -----------------------------------------------

namespace {

int g_delivered = 0;
int g_throwFrom = 0;  // the first message whose delivery throws; 0 for none
bool g_throwsStd = true;

// Throws on every message from the chosen one on.
void ThrowingCallback(const char*) {
    if (++g_delivered < g_throwFrom || g_throwFrom == 0)
        return;
    if (g_throwsStd)
        throw std::runtime_error("host failure");
    throw 42;
}

using PageCall = int (*)(Linkprobe&, const char* page, char* out, int outSize);

struct ThrowCase {
    const char* what;
    PageCall call;
    int throwFrom;
    bool throwsStd;
    int code;
    const char* errorText;
    size_t pageRequests;  // what the page was asked for before the call ended
};

int Main(Linkprobe& l, const char* page, char* out, int outSize) {
    return l.AnalysisRealUrl2(0, page, out, outSize, 0, "", "", "");
}

const ThrowCase kThrowCases[] = {
    // m1905 traces its three lines; the page is fetched by the first.
    {"the first line's trace", &Main, 1, true, -5, "AnalysisRealUrl ERROR: the log callback threw",
     0},
    {"the last line's trace, not a std::exception", &Main, 3, false, -5,
     "AnalysisRealUrl ERROR: the log callback threw", 1},
    {"the product variant",
     [](Linkprobe& l, const char* page, char* out, int outSize) {
         return l.AnalysisRealUrlForVextora(0, page, out, outSize, "", "");
     },
     1, true, -5, "AnalysisRealUrl ERROR: the log callback threw", 0},
    // The parse service logs only its refused fetches.
    {"a refused fetch of the parse service",
     [](Linkprobe& l, const char* page, char* out, int outSize) {
         return l.AnalysisRealUrlFromFlvcd(0, page, out, outSize, 0, "hd");
     },
     1, false, -1, "AnalysisRealUrlFromFlvcd ERROR: the log callback threw", 0},
};

}  // namespace

TEST_F(CallbackHost, AThrowingCallbackEndsTheCallWithAnError) {
    UseLoopbackSettings(server, {{"parse_page", "http://" + refusing.host() + "/parse.php"}});
    const std::string page = server.url("/m1905_domain/page.html");
    server.Serve("/m1905_domain/page.html", "streamflv = \"/v/movie.flv\"");
    const std::string answer = "{\"hd\":[\"http://" + server.host() +
                               "/m1905_file_host/movie/v/movie.flv\"],\"video_properties\":{"
                               "\"vxtlisttype\":\"m1905\"}}";
    ASSERT_EQ(lib.RegistCallBackFun(&ThrowingCallback), 0);

    for (const ThrowCase& c : kThrowCases) {
        SCOPED_TRACE(c.what);
        g_delivered = 0;
        g_throwFrom = c.throwFrom;
        g_throwsStd = c.throwsStd;
        const size_t requestsBefore = server.CountRequests("/m1905_domain/page.html");
        std::string out(4096, '\0');
        EXPECT_EQ(c.call(lib, page.c_str(), out.data(), 4096), c.code);
        EXPECT_STREQ(lib.OutputErrorMsg(), c.errorText);
        EXPECT_FALSE(lib.URLTIsRunning());
        EXPECT_EQ(g_delivered, c.throwFrom) << "nothing more reached the callback";
        EXPECT_EQ(server.CountRequests("/m1905_domain/page.html") - requestsBefore, c.pageRequests);

        // The next call runs and logs as usual.
        g_delivered = 0;
        g_throwFrom = 0;
        EXPECT_EQ(Main(lib, page.c_str(), out.data(), 4096), 0);
        EXPECT_STREQ(out.c_str(), answer.c_str());
        EXPECT_EQ(g_delivered, 3);
    }
    lib.RegistCallBackFun(nullptr);
}
