// Fetching pages from a loopback stand-in: retries, failures, bodies and the
// request headers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "engine_run.h"
#include "fresh_engine.h"
#include "page_fetch.h"
#include "page_server.h"
#include "resolver_state.h"
#include "saved_environment.h"
#include "settings.h"

using namespace linkprobe;
using linkprobe_test::List;
using linkprobe_test::PageServer;
using linkprobe_test::RunLines;

class PageFetch : public linkprobe_test::FreshEngine {};

namespace {

// A windowBits value of 15 + 16 makes zlib write a gzip wrapper instead of a zlib one; the 64
// spare bytes cover the gzip header and trailer, so a single Z_FINISH call completes the stream,
// and the output is then cut to total_out.
std::string Gzip(const std::string& text) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(text.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// An address on 127.0.0.1 where nothing listens.
std::string DeadAddress() {
    // Takes a port that a server has just bound and releases it when `probe` goes out of scope, so
    // connecting there is refused (curl code 7 in the tests below).
    int port = 0;
    {
        PageServer probe;
        port = probe.port();
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/gone";
}

}  // namespace

TEST_F(PageFetch, FetchesEachAddressInListOrder) {
    PageServer server;
    server.Serve("/a", "body-a");
    server.Serve("/b?x=1", "body-b");
    EXPECT_EQ(RequestHttp(List({server.url("/a"), server.url("/b?x=1")})),
              List({"body-a", "body-b"}));
    EXPECT_EQ(State().resultCode, 0);
    // After a list is fetched, the document holds only the last body.
    EXPECT_EQ(State().document, "body-b");

    // The same fetch run as a script line, with the address given as the input that URL names.
    const auto run = RunLines({"RequestHttp(URL)"}, server.url("/a"));
    EXPECT_EQ(run.out, List({"body-a"}));
}

TEST_F(PageFetch, RetryAfterTimeOutKeepsTheCodeAndTheAnswer) {
    PageServer server;
    std::atomic<int> calls{0};
    server.Handle("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Only the first call sleeps 1.6 s, longer than the 1 s time-out, so the first attempt
        // times out and the retry is answered.
        if (calls++ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        res.set_content("late", "text/plain");
    });
    server.Serve("/fast", "quick");
    State().requestTimeout = 1;
    EXPECT_EQ(RequestHttp(List({server.url("/slow"), server.url("/fast")})),
              List({"late", "quick"}));
    EXPECT_EQ(calls.load(), 2);
    // Although the retry completed the list, resultCode and errorText still record the time-out
    // (curl code 28).
    EXPECT_EQ(State().resultCode, kErrTimeout);
    EXPECT_EQ(State().errorText, "GetDocumentByUrls TIMEOUT ERROR: 28");
}

TEST_F(PageFetch, ThreeFailedAttemptsEmptyTheWholeResult) {
    PageServer server;
    server.Serve("/a", "body-a");
    const std::string dead = DeadAddress();
    // A single unreachable address empties the whole result, even though "/a" was fetched.
    EXPECT_EQ(RequestHttp(List({server.url("/a"), dead})), "");
    EXPECT_EQ(State().resultCode, kErrTransfer);
    EXPECT_EQ(State().errorText, "GetDocumentByUrls CURLE_ERRORCODE :7");
    // "/a" was requested only once, so the repeated attempts are made only for the failing
    // address.
    EXPECT_EQ(server.CountRequests("/a"), 1u);
}

TEST_F(PageFetch, GzipBodyIsInflatedAndNulBytesKept) {
    PageServer server;
    // The text holds a NUL after "head" and 5000 repeated bytes; the document must keep every
    // byte, the NUL included, after inflating.
    const std::string text = std::string("head\0tail ", 10) + std::string(5000, 'z');
    server.Handle("/gz", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(Gzip(text), "application/octet-stream");
    });
    EXPECT_EQ(GetDocumentByUrls(server.url("/gz")), 1);
    EXPECT_EQ(State().document, text);
    // With no encoding header configured, the request asks for gzip.
    EXPECT_EQ(server.requests().at(0).acceptEncoding, "gzip");
}

TEST_F(PageFetch, ErrorPagesAreBodiesAndRedirectsAreNotFollowed) {
    PageServer server;
    server.Handle("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/target");
        res.set_content("moved-body", "text/plain");
    });
    server.Serve("/target", "target-body");
    // The 404 body for the unknown path and the 302 body are both kept as results, and resultCode
    // stays 0.
    EXPECT_EQ(RequestHttp(List({server.url("/missing"), server.url("/moved")})),
              List({"not here", "moved-body"}));
    EXPECT_EQ(State().resultCode, 0);
    EXPECT_EQ(server.CountRequests("/target"), 0u);
}

TEST_F(PageFetch, OnlyHttpAndHttpsAreFetched) {
    // A file: address is refused with curl code 1 and leaves the document empty.
    EXPECT_EQ(RequestHttp("file:///etc/passwd"), "");
    EXPECT_EQ(State().errorText, "GetDocumentByUrls CURLE_ERRORCODE :1");
    EXPECT_EQ(State().resultCode, kErrTransfer);
    EXPECT_EQ(State().document, "");
    // A malformed address counts as fetched, with an empty body.
    State().resultCode = 0;
    EXPECT_EQ(GetDocumentByUrls("http://"), 1);
}

TEST_F(PageFetch, RequestHeaders) {
    PageServer server;
    server.Serve("/h", "ok");
    ResolverState& s = State();
    // Three requests are sent: one with the defaults, one with the values set here, and one after
    // the texts are released.
    GetDocumentByUrls(server.url("/h"));  // defaults
    s.userAgent = "TestAgent/1";
    s.referer = "http://ref.test/player.swf";
    s.encodingHeader = "utf-8";
    GetDocumentByUrls(server.url("/h"));
    ReleaseGlobalTexts();  // as URLTDeleteGlobalVar
    s.encodingHeader.clear();
    GetDocumentByUrls(server.url("/h"));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].userAgent, std::string(kDefaultUserAgent));
    EXPECT_EQ(seen[0].referer, "");
    EXPECT_EQ(seen[0].acceptEncoding, "gzip");
    EXPECT_EQ(seen[1].userAgent, "TestAgent/1");
    EXPECT_EQ(seen[1].referer, "http://ref.test/player.swf");
    EXPECT_EQ(seen[1].acceptEncoding, "utf-8");
    // After ReleaseGlobalTexts, no User-Agent header is sent at all, rather than the default
    // agent.
    EXPECT_FALSE(seen[2].hasUserAgent);
    EXPECT_EQ(seen[2].referer, "");
}

TEST_F(PageFetch, EndlessBodyIsCut) {
    PageServer server;
    server.Handle("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [](size_t, httplib::DataSink& sink) {
                                             // The handler keeps sending 1 MiB blocks without end,
                                             // so only the size cap can end the fetch, which fails
                                             // with curl code 23.
                                             static const std::string block(1 << 20, 'x');
                                             return sink.write(block.data(), block.size());
                                         });
    });
    EXPECT_EQ(RequestHttp(server.url("/endless")), "");
    EXPECT_EQ(State().errorText, "GetDocumentByUrls CURLE_ERRORCODE :23");
    // The stored document never grows past kMaxBodyBytes.
    EXPECT_LE(State().document.size(), kMaxBodyBytes);
}

TEST_F(PageFetch, TimeOutArithmeticIsWide) {
    // Seconds become milliseconds as a long, negative values clamp to 0, and INT_MAX seconds give
    // INT_MAX * 1000 without wrapping.
    EXPECT_EQ(TimeoutMilliseconds(60), 60000L);
    EXPECT_EQ(TimeoutMilliseconds(0), 0L);
    EXPECT_EQ(TimeoutMilliseconds(-5), 0L);
    EXPECT_EQ(TimeoutMilliseconds(INT_MAX), static_cast<long>(INT_MAX) * 1000L);
}

TEST_F(PageFetch, ASettingsPathThatIsNoRegularFileGivesTheDefaultsAtOnce) {
    const std::string fifo = std::string(std::getenv("VXT_ROOT")) + "/settings.fifo";
    // A FIFO stands where a settings file would be; the settings refresh must reject it as not a
    // regular file instead of opening it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string standard = Setting(Slot::TudouDomain);
    const vxt_test::SavedEnvironment saved{"LINKPROBE_SETTINGS"};
    setenv("LINKPROBE_SETTINGS", fifo.c_str(), 1);
    RefreshSettings();  // a FIFO without a writer: an open that waited would never return
    // The setting keeps the default that was read before the path was pointed at the FIFO.
    EXPECT_EQ(Setting(Slot::TudouDomain), standard);
}
