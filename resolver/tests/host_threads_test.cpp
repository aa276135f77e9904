// What the built library promises a host with threads: calls queue behind a
// running resolve while the hints answer at once, the log callback may call
// back in, and an error text handed out stays with the thread that asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"
#include "refusing_port.h"

using namespace linkprobe_test;

namespace {

constexpr auto kBound = std::chrono::seconds(30);
const char* const kRefused = "GetDocumentByUrls CURLE_ERRORCODE :7";
const char* const kFailedAnswer = R"({"hd":[],"video_properties":{"vxtlisttype":"m1905"}})";

// The m1905 rule on a host that refuses: every line is traced and the page
// fetch fails three times.
std::string FailingPage(const RefusingPort& port) {
    return "http://" + port.host() + "/m1905_domain/page.html";
}

// True when thread `tid` of this process sleeps (state S in its stat line).
bool Sleeps(pid_t tid) {
    if (tid == 0)
        return false;
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'S';
}

struct InsideCallback {
    std::string message;
    std::string errorText;
    bool running = false;
    int nestedCode = 0;
    bool nestedOutUntouched = false;
    int setterCode = -1;
};
std::vector<InsideCallback> g_inside;
Linkprobe* g_lib = nullptr;
std::string g_nestedPage;

void CallBackIn(const char* message) {
    InsideCallback seen;
    seen.message = message;
    seen.errorText = g_lib->OutputErrorMsg();
    seen.running = g_lib->URLTIsRunning();
    char out[64];
    std::memset(out, 'k', sizeof out);
    seen.nestedCode =
        g_lib->AnalysisRealUrl2(0, g_nestedPage.c_str(), out, sizeof out, 0, "", "", "");
    seen.nestedOutUntouched = out[0] == 'k';
    seen.setterCode = g_lib->SetUserAgent("Inner/1") | g_lib->URLTSetLogLevel(3);
    g_inside.push_back(seen);
}

// The library, with the m1905 site on a host that refuses.
class RefusedSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib.handle, nullptr);
        UseLoopbackSettings(server, {{"m1905_domain", refusing.host() + "/m1905_domain"}});
    }

    Linkprobe& lib = LoadLinkprobe();
    RefusingPort refusing;
    PageServer server;
};

}  // namespace

TEST_F(RefusedSite, TheLogCallbackCallsBackIn) {
    g_lib = &lib;
    g_inside.clear();
    g_nestedPage = server.url("/unknown/1.mp4");
    lib.RegistCallBackFun(&CallBackIn);

    std::string out(4096, '\0');
    EXPECT_EQ(
        lib.AnalysisRealUrl2(0, FailingPage(refusing).c_str(), out.data(), 4096, 0, "", "", ""),
        -1);
    EXPECT_STREQ(out.c_str(), kFailedAnswer) << "the refused inner resolves changed nothing";
    lib.RegistCallBackFun(nullptr);

    ASSERT_EQ(g_inside.size(), 6u);  // three lines traced, three failed attempts
    EXPECT_EQ(g_inside[0].message, "RequestHttp(URL)");
    EXPECT_EQ(g_inside[0].errorText, "");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        EXPECT_EQ(g_inside[attempt].message, kRefused);
        EXPECT_EQ(g_inside[attempt].errorText, kRefused);
    }
    for (const InsideCallback& seen : g_inside) {
        SCOPED_TRACE(seen.message);
        EXPECT_TRUE(seen.running);
        EXPECT_EQ(seen.nestedCode, -5);
        EXPECT_TRUE(seen.nestedOutUntouched);
        EXPECT_EQ(seen.setterCode, 0);
    }
    // The agent set from inside is sent from the next fetch on.
    lib.AnalysisRealUrl2(0, server.url("/qiyi_domain/p.html").c_str(), out.data(), 4096, 0, "", "",
                         "");
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0].userAgent, "Inner/1");
}

TEST(HostThreads, CallsQueueBehindAResolveWhileTheHintsAnswer) {
    Linkprobe& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    PageServer server;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> heldTooLong{false};
    std::atomic<bool> served{false};
    server.Handle("/m1905_domain/slow", [&](const httplib::Request&, httplib::Response& res) {
        if (released.wait_for(kBound) != std::future_status::ready)
            heldTooLong = true;
        served = true;
        res.set_content("streamflv = \"/v/slow.flv\"", "text/html");
    });
    UseLoopbackSettings(server);

    std::string out(4096, '\0');
    std::thread resolver([&] {
        lib.AnalysisRealUrl2(0, server.url("/m1905_domain/slow").c_str(), out.data(), 4096, 0, "",
                             "", "");
    });
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (server.CountRequests("/m1905_domain/slow") == 0 &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(server.CountRequests("/m1905_domain/slow"), 1u);

    // The resolve holds the queue, blocked in its fetch: these answer now.
    EXPECT_TRUE(lib.URLTIsRunning());
    EXPECT_EQ(lib.GetRequestTimeOut(), 60);
    char seek[64];
    EXPECT_EQ(lib.AnalysisSeekOption("letv", 30, "http://m/a", 0, 0, seek, sizeof seek), 0);
    EXPECT_STREQ(seek, "?begin=30:30");
    EXPECT_EQ(lib.GetTotalTimeInMsec("qiyi", 3, 250), 250);
    EXPECT_EQ(lib.GetDemuxOpenSeekType(85, ""), 1);
    EXPECT_TRUE(lib.isReadDemuxPackageForDuration("m1905"));
    EXPECT_STREQ(lib.URLTGetVersion(), "2.01");
    EXPECT_FALSE(heldTooLong.load()) << "the hints waited for the resolve";

    // A setter waits its turn: it returns only after the resolve's page was
    // served. The page is released once the setter has returned or sleeps in
    // its call.
    std::atomic<pid_t> setterThread{0};
    std::atomic<bool> setterReturned{false};
    std::atomic<bool> setterAfterResolve{false};
    std::thread setter([&] {
        setterThread = gettid();
        lib.SetUserAgent("Queued/1");
        setterAfterResolve = served.load();
        setterReturned = true;
    });
    while (!setterReturned && !Sleeps(setterThread) && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    release.set_value();
    resolver.join();
    setter.join();
    EXPECT_TRUE(setterAfterResolve.load());
    EXPECT_FALSE(lib.URLTIsRunning());
    EXPECT_STREQ(out.c_str(), ("{\"hd\":[\"http://" + server.host() +
                               "/m1905_file_host/movie/v/slow.flv\"],\"video_properties\":{"
                               "\"vxtlisttype\":\"m1905\"}}")
                                  .c_str());
}

TEST_F(RefusedSite, AnErrorTextStaysWithTheThreadThatAsked) {
    EXPECT_EQ(lib.RegistCallBackFun(nullptr), -11);
    const char* mine = lib.OutputErrorMsg();
    EXPECT_STREQ(mine, "RegistCallBackFun");

    std::string theirs;
    std::thread other([&] {
        char out[256];
        lib.AnalysisRealUrl2(0, FailingPage(refusing).c_str(), out, sizeof out, 0, "", "", "");
        theirs = lib.OutputErrorMsg();
        lib.URLTDeleteGlobalVar();
    });
    other.join();
    EXPECT_EQ(theirs, kRefused);
    EXPECT_STREQ(mine, "RegistCallBackFun") << "another thread's calls left this copy alone";
    EXPECT_STREQ(lib.OutputErrorMsg(), "") << "the error text itself is library-wide";
}
