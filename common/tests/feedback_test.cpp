/*
 * Tests the MD5 helpers and Corvy's reports, which are sent as HTTP POSTs to a local server that
 * records each request. A report's target is the server address followed directly by the u, c, v,
 * mac, ctime and csecurity fields and then the caller's own text, and its body is empty. The
 * fixture points the process-wide settings at its own server and key through the environment,
 * resets the settings and sets feedback level 2, then restores the environment afterwards. Cases
 * split each recorded target with a regular expression and recompute csecurity from its mac and
 * ctime.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/feedback.h"
#include "feedback_settings.h"
#include "platform/debug_output.h"
#include "saved_environment.h"

namespace {

// The same key goes into the environment and into CheckValue, so the two checks can agree.
constexpr const char* kTestKey = "TESTKEYTESTKEYABC";
constexpr const char* kDownloadOk = "type=func&func=update&act=yes&code=launch_success";

// A stand-in feedback server on 127.0.0.1 that records every request.
class FeedbackServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::string body;
    };

    FeedbackServer() {
        // One worker: the library's own pool is not clean under the thread
        // sanitizer, and the reporters' side is what the tests exercise.
        server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
        // Any path is accepted and recorded, so cases can see which server path a report used.
        server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back({request.method, request.target, request.body});
            response.set_content("ok", "text/plain");
        });
        // The system picks a free loopback port, and Address builds URLs from it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the listener runs, so a report sent right after construction is not refused.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FeedbackServer() {
        // stop makes listen_after_bind return, which lets the thread be joined.
        server_.stop();
        thread_.join();
    }

    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy under the lock, because the handler may still append from the worker
        // thread.
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

// The settings are process-wide and partly fixed by the first report: each
// case starts from a fresh process's settings, its own server and key in the
// environment, and leaves the environment as it found it.
class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The deployment's default server and key, as a test sets them.
        setenv("VXT_FEEDBACK_SERVER", server_.Address("/feedback/").c_str(), 1);
        setenv("VXT_FEEDBACK_KEY", kTestKey, 1);
        // The variables are set before ResetFeedbackSettings, so the reset settings pick up this
        // case's server and key; level 2 is the lowest level at which a plain report is sent.
        ResetFeedbackSettings();
        Corvy::SetFeedbackLevel("2");
    }
    void TearDown() override {
        // Restores the environment first and then resets, so the next case does not start from
        // this case's settings.
        environment_.Restore();
        ResetFeedbackSettings();
    }

    // What the server computes to check a report.
    static std::string CheckValue(const std::string& mac, const std::string& ctime) {
        // Md5Hex yields uppercase hex, so the outer digest is taken over the uppercase inner
        // digest, and only the final result is lowered.
        CTextString check = Md5Hex(Md5Hex(mac + ctime + kTestKey));
        check.ToLower();
        return check;
    }

    const vxt_test::SavedEnvironment environment_{"VXT_FEEDBACK_SERVER", "VXT_FEEDBACK_KEY"};
    FeedbackServer server_;
    Corvy corvy_;
};

TEST(Md5Hex, KnownDigests) {
    EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    const unsigned char bytes[] = {'a', 'b', 'c', 0};
    // Md5HexData hashes only the length it is given, so the trailing zero byte is left out and a
    // length of 0 matches the empty text.
    EXPECT_EQ(Md5HexData(3, bytes), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5HexData(0, bytes), "D41D8CD98F00B204E9800998ECF8427E");
    const unsigned char digest[16] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD,
                                      0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x10};
    // Md5DigestToHex writes two uppercase digits per byte and keeps leading zeros.
    EXPECT_EQ(Md5DigestToHex(digest), "000123456789ABCDEFFEDCBA98765410");
}

TEST_F(FeedbackTest, ReportIsAnEmptyPostWithTheSettingsAndAVerifiableCheck) {
    Corvy::SetUser("user1");
    Corvy::SetClientId("client-7");
    Corvy::SetClientVersion("2.1.0.5");
    // SetMacAddr returns the hashed address, which is what the report sends as mac.
    const CTextString mac = Corvy::SetMacAddr("00:1a:2b:3c:4d:5e");
    EXPECT_EQ(mac, Md5Hex("00:1a:2b:3c:4d:5e"));
    std::string debugLine;
    // Collects debug output written during the report; the sink is cleared right after it.
    plat::SetDebugOutputSink([&](std::string_view text) { debugLine += text; });

    ASSERT_TRUE(Corvy::ReportInstallRss(kDownloadOk));
    plat::SetDebugOutputSink({});

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "");
    // No question mark separates path and fields: u follows the path's trailing slash directly,
    // and the dots of the version are kept.
    const std::regex form(
        "/feedback/u=user1&c=client-7&v=2\\.1\\.0\\.5&mac=([0-9A-F]{32})&ctime=([0-9]+)"
        "&csecurity=([0-9a-f]{32})&type=func&func=update&act=yes&code=launch_success");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(requests[0].target, match, form)) << requests[0].target;
    EXPECT_EQ(match[1].str(), mac);
    // ctime is the send time in seconds, allowed 60 seconds of drift from now.
    EXPECT_NEAR(std::stol(match[2].str()), static_cast<long>(std::time(nullptr)), 60);
    EXPECT_EQ(match[3].str(), CheckValue(match[1].str(), match[2].str()));
    EXPECT_EQ(debugLine,
              "Corvy::ReportInstallRss - Report to server returned [ResSize=%d] (rtsa)\n");
}

TEST_F(FeedbackTest, WithoutMacTheCheckCoversStampAndKeyAlone) {
    // Only the fixture's server and key are set, so u, c, v and mac are empty and the check covers
    // ctime and the key alone.
    ASSERT_TRUE(Corvy::ReportInstallRss("type=func"));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        requests[0].target, match,
        std::regex("/feedback/u=&c=&v=&mac=&ctime=([0-9]+)&csecurity=([0-9a-f]{32})&type=func")))
        << requests[0].target;
    EXPECT_EQ(match[2].str(), CheckValue("", match[1].str()));
}

TEST_F(FeedbackTest, ConcurrentReportsEachCarryAMatchingCheck) {
    Corvy::SetMacAddr("00:1a:2b:3c:4d:5e");
    std::vector<std::thread> reporters;
    for (int i = 0; i < 4; ++i) {
        reporters.emplace_back(
            [i] { EXPECT_TRUE(Corvy::ReportInstallRss("type=func&n=" + std::to_string(i))); });
    }
    for (std::thread& reporter : reporters) {
        reporter.join();
    }
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::regex form(
        "/feedback/u=&c=&v=&mac=([0-9A-F]{32})&ctime=([0-9]+)"
        "&csecurity=([0-9a-f]{32})&type=func&n=[0-3]");
    // Four reports ran at once, and each recorded target must still carry a check computed from
    // its own mac and ctime.
    for (const auto& request : requests) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(request.target, match, form)) << request.target;
        EXPECT_EQ(match[3].str(), CheckValue(match[1].str(), match[2].str()));
    }
}

TEST_F(FeedbackTest, GivenServerWinsOverTheDefault) {
    // Set before any report, so it replaces the address taken from the environment.
    Corvy::SetFeedbackServer(server_.Address("/given/"));
    ASSERT_TRUE(Corvy::ReportInstallRss("a=1"));
    Corvy::SetFeedbackServer(server_.Address("/later/"));  // fixed by the first report
    ASSERT_TRUE(Corvy::ReportInstallRss("a=2"));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target.rfind("/given/u=", 0), 0u) << requests[0].target;
    EXPECT_EQ(requests[1].target.rfind("/given/u=", 0), 0u) << requests[1].target;
}

TEST_F(FeedbackTest, ValuesAreEncodedSoTheyAddNoKeys) {
    Corvy::SetUser("a&b c");
    Corvy::SetClientId("x=y");
    Corvy::SetClientVersion("1+1?#");
    ASSERT_TRUE(Corvy::ReportInstallRss("type=func&reason=disk full&path=C:\\a&b"));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& target = requests[0].target;
    // Setting values are percent-encoded: ampersand, space, equals, plus, question mark and hash
    // all become escapes, so none of them can start a new field.
    EXPECT_EQ(target.rfind("/feedback/u=a%26b%20c&c=x%3Dy&v=1%2B1%3F%23&mac=", 0), 0u) << target;
    // In the caller's text, ampersand and equals stay as they are, while space, colon and
    // backslash are escaped.
    EXPECT_TRUE(target.ends_with("&type=func&reason=disk%20full&path=C%3A%5Ca&b")) << target;
}

TEST_F(FeedbackTest, UnreachableOrSilentServerFailsWithinTheTimeOut) {
    // A port with no listener refuses at once.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 gets a free port; closing the socket then leaves that port with no
    // listener, so a connection to it is refused.
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    close(closed);
    EXPECT_FALSE(Corvy::PostUrl("http://127.0.0.1:" + std::to_string(port) + "/feedback/", ""));

    // A listener that never answers is given up after the time-out.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    // Resets the port so that a new free one is chosen on the same loopback address.
    address.sin_port = 0;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The socket listens but never accepts, so the system completes the connection and no reply
    // ever comes.
    ASSERT_EQ(listen(silent, 4), 0);
    getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    Corvy::SetFeedbackServer("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                             "/feedback/");
    // Set so the wait ends well inside the five-second bound below.
    Corvy::SetTransferTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Corvy::ReportInstallRss(kDownloadOk));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    close(silent);
}

class FeedbackLevelTest : public FeedbackTest,
                          public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(FeedbackLevelTest, OnlyLevelTwoAndAboveSend) {
    // Each pair holds a level text and whether a plain report is sent at that level.
    const auto [levelText, sent] = GetParam();
    Corvy::SetFeedbackLevel(levelText);
    EXPECT_EQ(Corvy::ReportInstallRss(kDownloadOk), sent) << levelText;
    EXPECT_EQ(server_.Requests().size(), sent ? 1u : 0u) << levelText;
    // The overload taking level 1 sends exactly when LoadFeedbackLevel is at least 1, which is a
    // lower bar than the plain report's.
    EXPECT_EQ(Corvy::ReportInstallRss(1, kDownloadOk), Corvy::LoadFeedbackLevel() >= 1);
}

// Texts that are not numbers, and the empty text, send nothing.
INSTANTIATE_TEST_SUITE_P(LevelTexts, FeedbackLevelTest,
                         ::testing::Values(std::make_pair("2", true), std::make_pair("3", true),
                                           std::make_pair("1", false), std::make_pair("0", false),
                                           std::make_pair("abc", false),
                                           std::make_pair("", false)));

}  // namespace
