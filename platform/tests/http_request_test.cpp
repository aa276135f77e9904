// The HTTP request against a raw loopback server: what goes on the wire,
// requests refused before a connection, failures by kind, the stall time-out
// and a kill that ends a stalled transfer at once.
#include "platform/http_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "capture_server/capture_server.h"
#include "platform/thread.h"
#include "thread_test_support.h"

namespace {

using namespace std::chrono_literals;
using plat::http::RequestError;
using plat::http::RequestOptions;
using standin::CaptureReply;
using standin::CaptureServer;

// Each test gets its own CaptureServer on loopback; if the server cannot start, SetUp stops the
// test before any request is sent.
class HttpRequest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Start()); }

    RequestOptions To(std::string target) const {
        RequestOptions options;
        options.host = "127.0.0.1";
        options.port = server_.Port();
        options.target = std::move(target);
        return options;
    }

    CaptureServer server_;
};

// A port on loopback that nobody listens on.
TEST_F(HttpRequest, PostGoesOutAsGiven) {
    // Percent escapes and a raw blank in the target must appear in the request line byte for byte,
    // neither decoded nor escaped again.
    RequestOptions options = To("/s.php?a=%E4%B8%AD&b=x y");
    options.headerLines = {"Accept:\t\t*/*", "X-Spaced:   three   blanks", "Content-Type:\tform"};
    options.agent = "Test Agent";

    const auto result = plat::http::SendRequest(options);

    EXPECT_EQ(result.error, RequestError::None);
    EXPECT_EQ(result.status, 200);
    ASSERT_EQ(server_.Requests().size(), 1u);
    const standin::CapturedRequest request = server_.Requests()[0];
    // rfind from position 0 only matches at the start, so the head must open with exactly this
    // request line.
    EXPECT_EQ(request.head.rfind("POST /s.php?a=%E4%B8%AD&b=x y HTTP/1.1\r\n", 0), 0u)
        << request.head;
    // Each line is wrapped in the CR LF before and after it, so it matches only as a whole header
    // line.
    for (const char* line : {"\r\nAccept:\t\t*/*\r\n", "\r\nX-Spaced:   three   blanks\r\n",
                             "\r\nContent-Type:\tform\r\n", "\r\nUser-Agent: Test Agent\r\n",
                             "\r\nContent-Length: 0\r\n"}) {
        EXPECT_NE(request.head.find(line), std::string::npos) << line << " in\n" << request.head;
    }
    // The caller's lines replace the defaults instead of joining them.
    EXPECT_EQ(request.head.find("Accept: "), std::string::npos) << request.head;
    // Like the Accept check, this search puts a blank after the colon, which the caller's
    // tab-separated line lacks, so any hit is a default line sent beside the caller's.
    EXPECT_EQ(request.head.find("Content-Type: "), std::string::npos) << request.head;
    EXPECT_TRUE(request.body.empty());
}

TEST_F(HttpRequest, TheCallersAgentLineWinsAndAnEmptyTargetIsTheRoot) {
    RequestOptions options = To("");
    options.headerLines = {"User-Agent:\tMine"};
    options.agent = "Session Name";

    ASSERT_TRUE(plat::http::SendRequest(options));

    const std::string head = server_.Requests().at(0).head;
    EXPECT_EQ(head.rfind("POST / HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nUser-Agent:\tMine\r\n"), std::string::npos) << head;
    // When a User-Agent line is given, the agent option is dropped altogether rather than sent as
    // a second line.
    EXPECT_EQ(head.find("Session Name"), std::string::npos) << head;
}

// Each case would leave the host empty or put a blank, a control character or an extra header line
// into the head, and every one must be refused as BadRequest.
TEST_F(HttpRequest, RequestsThatCouldAddLinesAreNotSent) {
    const struct {
        const char* what;
        std::string host;
        std::string target;
        std::string header;
    } cases[] = {
        {"CR LF in the target", "127.0.0.1", "/a\r\nX-Injected: 1", ""},
        {"LF in the target", "127.0.0.1", "/a\nb", ""},
        {"DEL in the target", "127.0.0.1", "/a\x7F", ""},
        {"tab in the target", "127.0.0.1", "/a\tb", ""},
        {"CR LF in the host", "127.0.0.1\r\nX: y", "/", ""},
        {"no host", "", "/", ""},
        {"a host with a blank", "local host", "/", ""},
        {"CR LF in a header line", "127.0.0.1", "/", "Accept: a\r\nX-Injected: 1"},
    };
    for (const auto& c : cases) {
        RequestOptions options = To(c.target);
        options.host = c.host;
        if (!c.header.empty()) {
            options.headerLines = {c.header};
        }
        EXPECT_EQ(plat::http::SendRequest(options).error, RequestError::BadRequest) << c.what;
    }
    // No connection at all shows that every refusal happened before connecting.
    EXPECT_EQ(server_.ConnectionCount(), 0u);
}

TEST_F(HttpRequest, FailuresByKind) {
    RequestOptions refused = To("/");
    refused.port = standin::ClosedLoopbackPort();
    EXPECT_EQ(plat::http::SendRequest(refused).error, RequestError::Connect);

    // With Close the server accepts and drops the connection unanswered. That is a Transfer
    // failure, and since no status line was read the status stays 0.
    server_.SetReply(CaptureReply::Close);
    const auto dropped = plat::http::SendRequest(To("/"));
    EXPECT_EQ(dropped.error, RequestError::Transfer);
    EXPECT_EQ(dropped.status, 0);
}

TEST_F(HttpRequest, AStalledAnswerTimesOut) {
    server_.SetReply(CaptureReply::Stall);
    RequestOptions options = To("/");
    options.stallTimeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(plat::http::SendRequest(options).error, RequestError::Timeout);

    const auto took = std::chrono::steady_clock::now() - start;
    // The 900 ms floor allows for timer granularity; the 10 s ceiling is far below the 30 s
    // default, so the option ended the wait.
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 10s);
}

TEST_F(HttpRequest, TheDefaultPortIsASetting) {
    EXPECT_EQ(plat::http::DefaultPort(), 80);
    // Port 0 in the options takes the default, so only the override aimed at the server lets this
    // request reach it.
    plat::http::SetDefaultPortOverride(server_.Port());
    RequestOptions options = To("/default");
    options.port = 0;

    EXPECT_TRUE(plat::http::SendRequest(options));

    EXPECT_EQ(server_.Requests().at(0).head.rfind("POST /default ", 0), 0u);
    // Setting the override back to 0 restores 80 for later tests in this process.
    plat::http::SetDefaultPortOverride(0);
    EXPECT_EQ(plat::http::DefaultPort(), 80);
}

TEST_F(HttpRequest, AKilledThreadLeavesAStalledTransferAtOnce) {
    server_.SetReply(CaptureReply::Stall);
    std::atomic<bool> unwound{false};
    std::atomic<bool> returned{false};
    const RequestOptions options = To("/stall");  // 30 s without progress before a time-out
    const plat::ThreadStart thread = plat::CreateThread([&] {
        // After the kill, unwound must be true and returned false: the thread's stack unwinds but
        // SendRequest never returns.
        vxt_test::UnwindMarker marker{unwound};
        plat::http::SendRequest(options);
        returned = true;
        return 0u;
    });
    ASSERT_TRUE(thread);
    // Waiting until the server holds the request makes the kill land in the stalled transfer, not
    // before the connection.
    ASSERT_TRUE(server_.WaitForRequests(1, 10s));
    const auto start = std::chrono::steady_clock::now();

    ASSERT_TRUE(plat::TerminateThread(thread.handle, 7));

    // This is under 2 s against a 30 s stall limit, so the kill ended the transfer, not a
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(returned);
    EXPECT_EQ(plat::GetThreadExitCode(thread.handle), 7u);
    // The connection went with the transfer.
    EXPECT_TRUE(vxt_test::Eventually([&] { return server_.StalledCount() == 0; }));
    plat::CloseThreadHandle(thread.handle);
}

}  // namespace

TEST_F(HttpRequest, GetKeepsTheBodyWithinItsBound) {
    const std::string body(100000, 'b');
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + body;
    server_.SetRawReply("/ok", ok);
    // With no length and a closing connection, the body runs to the close and contentLength is -1.
    server_.SetRawReply("/none", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc");
    server_.SetRawReply("/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!");
    // Ten bytes are promised and three sent. That gives a Transfer error that still returns the
    // status, the declared length and the three bytes.
    server_.SetRawReply("/short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    server_.SetRawReply("/big", ok);
    server_.SetRawReply(
        "/chunkedbig",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n186A0\r\n" + body + "\r\n0\r\n\r\n");
    struct Case {
        std::string target;
        size_t bound;
        RequestError error;
        int status;
        int64_t length;  // not checked for TooLarge
        std::string body;
    };
    const Case cases[] = {
        {"/ok", 1u << 20, RequestError::None, 200, 100000, body},
        {"/none", 1u << 20, RequestError::None, 200, -1, "abc"},
        {"/missing", 1u << 20, RequestError::None, 404, 3, "no!"},
        {"/short", 1u << 20, RequestError::Transfer, 200, 10, "abc"},
        {"/big", 99999, RequestError::TooLarge, 200, 100000, ""},
        {"/chunkedbig", 99999, RequestError::TooLarge, 200, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RequestOptions options = To(c.target);
        options.method = plat::http::Method::Get;
        options.headerLines = {"Accept:\t\t*/*", "Connection:\tclose"};
        options.maxBodyBytes = c.bound;
        const auto result = plat::http::SendRequest(options);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.status, c.status);
        if (c.error != RequestError::TooLarge) {
            EXPECT_EQ(result.contentLength, c.length);
            EXPECT_EQ(result.body, c.body);
        }
        // Every case, TooLarge included, must return no more body than its bound.
        EXPECT_LE(result.body.size(), c.bound);
    }
    // The request: the header lines as given, no Accept-Encoding, no other Accept.
    const std::string head = server_.Requests()[0].head;
    // The head must match whole. With no agent set, this GET has no User-Agent or Content-Length
    // line, only Host with the port and the caller's two lines.
    EXPECT_EQ(head, "GET /ok HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.Port()) +
                        "\r\nAccept:\t\t*/*\r\nConnection:\tclose\r\n\r\n");
}

TEST_F(HttpRequest, ACancelHookEndsAStalledGet) {
    server_.SetReply(CaptureReply::Stall);
    std::atomic<bool> stop{false};
    RequestOptions options = To("/stall");
    options.method = plat::http::Method::Get;
    options.cancel = [&] { return stop.load(); };
    // The stopper sets stop only once the server holds the request, so the hook ends a transfer
    // that has already stalled.
    std::thread stopper([&] {
        server_.WaitForRequests(1, 10s);
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto result = plat::http::SendRequest(options);
    stopper.join();
    EXPECT_EQ(result.error, RequestError::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}
