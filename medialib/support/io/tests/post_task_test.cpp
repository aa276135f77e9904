// The statistics sender against a raw capture server: the request byte for
// byte, every request freed however it ended, the collector's stop, and the
// owner's destruction while a request still runs.
#include "mls/io/post_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture_server/capture_server.h"
#include "platform/http_request.h"
#include "thread_test_support.h"

namespace {

using namespace std::chrono_literals;
using standin::CaptureReply;
using vxt_test::Eventually;

std::atomic<int> g_destroyed{0};

// A request that counts its destruction.
class CountingRequest : public CPostTask::CPostThread {
public:
    using CPostThread::CPostThread;
    ~CountingRequest() override { ++g_destroyed; }
};

class ProbeTask : public CPostTask {
public:
    void PostCounted(const char16_t* host, const char16_t* path) {
        PostRequest(new CountingRequest(this), host, path);
    }
    size_t Listed() {
        CCritSectionLock lock(&m_Lock);
        return m_vecThreads.size();
    }
    // As the owner stops the collector before destroying it.
    BOOL Stop() {
        RequestExit();
        return StopThread(nullptr, 100);
    }
};

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class PostTask : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed = 0;
        ASSERT_TRUE(server_.Start());
        plat::http::SetDefaultPortOverride(server_.Port());
        task_ = std::make_unique<ProbeTask>();
    }
    void TearDown() override {
        if (task_) {
            task_->Stop();
        }
    }

    bool StartCollector() { return task_->StartThread(nullptr) == TRUE; }

    standin::CaptureServer server_;
    std::unique_ptr<ProbeTask> task_;
};

TEST_F(PostTask, TheRequestOnTheWire) {
    ASSERT_TRUE(StartCollector());

    task_->Post(u"127.0.0.1", u"/stat.php?cid=7&n=\u4E2D\u6587&x=%20");

    ASSERT_TRUE(server_.WaitForRequests(1, 10s));
    const standin::CapturedRequest request = server_.Requests()[0];
    const std::string& head = request.head;
    // The path goes out in the ANSI code page, unchanged.
    EXPECT_EQ(head.rfind("POST /stat.php?cid=7&n=\xD6\xD0\xCE\xC4&x=%20 HTTP/1.1\r\n", 0), 0u)
        << head;
    for (const std::string& line : std::vector<std::string>{
             "Accept:\t\t*/*",
             "User-Agent:\tMozilla/4.0   (compatible;   MSIE   5.01;   Windows   NT   5.0)",
             "Content-Type:\tapplication/x-www-form-urlencoded", "Connection:\tclose",
             "Content-Length: 0", "Host: 127.0.0.1:" + std::to_string(server_.Port())}) {
        EXPECT_EQ(Count(head, "\r\n" + line + "\r\n"), 1u) << line << " in\n" << head;
    }
    for (const std::string name : {"Accept:", "User-Agent:", "Content-Type:", "Connection:"}) {
        EXPECT_EQ(Count(head, "\r\n" + name), 1u) << name << " in\n" << head;
    }
    EXPECT_TRUE(request.body.empty());
    EXPECT_TRUE(Eventually([&] { return task_->Listed() == 0; }));
}

TEST_F(PostTask, EveryRequestIsFreedOnceItEnds) {
    ASSERT_TRUE(StartCollector());

    task_->PostCounted(u"127.0.0.1", u"/one");
    task_->PostCounted(u"127.0.0.1", u"/two");
    EXPECT_TRUE(Eventually([] { return g_destroyed == 2; }));
    EXPECT_EQ(server_.Requests().size(), 2u);

    // A host that cannot be reached, and a path that would add a header line
    // (never sent): their threads end and are freed as usual.
    plat::http::SetDefaultPortOverride(standin::ClosedLoopbackPort());
    task_->PostCounted(u"127.0.0.1", u"/unreachable");
    EXPECT_TRUE(Eventually([] { return g_destroyed == 3; }));
    plat::http::SetDefaultPortOverride(server_.Port());
    task_->PostCounted(u"127.0.0.1", u"/a\r\nX-Injected: 1");
    EXPECT_TRUE(Eventually([] { return g_destroyed == 4; }));

    EXPECT_EQ(task_->Listed(), 0u);
    EXPECT_EQ(server_.ConnectionCount(), 2u);
}

TEST_F(PostTask, TheCollectorIsKilledInItsMessageWait) {
    ASSERT_TRUE(StartCollector());
    // Once a request was freed the collector is back in its wait (after its
    // 10-ms pause).
    task_->PostCounted(u"127.0.0.1", u"/one");
    ASSERT_TRUE(Eventually([] { return g_destroyed == 1; }));
    std::this_thread::sleep_for(200ms);

    EXPECT_EQ(task_->Stop(), FALSE);

    // The ended thread unwinds on its own time: on a busy machine that can
    // outlast the stop's grace.
    EXPECT_TRUE(Eventually([&] { return task_->IsThreadRunning() == FALSE; }));
}

TEST_F(PostTask, TheOwnerGoesWhileARequestStalls) {
    server_.SetReply(CaptureReply::Stall);
    ASSERT_TRUE(StartCollector());
    task_->PostCounted(u"127.0.0.1", u"/slow");
    ASSERT_TRUE(server_.WaitForRequests(1, 10s));

    task_->Stop();
    task_.reset();
    EXPECT_EQ(g_destroyed, 0);

    // The request ends after its owner and frees itself.
    server_.ReleaseStalls();
    EXPECT_TRUE(Eventually([] { return g_destroyed == 1; }));
}

TEST_F(PostTask, AReportThatNeverCameIsFreedWithTheOwner) {
    // No collector runs: the request's report reaches nobody.
    task_->PostCounted(u"127.0.0.1", u"/uncollected");
    ASSERT_TRUE(server_.WaitForRequests(1, 10s));
    EXPECT_EQ(task_->Listed(), 1u);

    task_.reset();

    EXPECT_TRUE(Eventually([] { return g_destroyed == 1; }));
}

}  // namespace
