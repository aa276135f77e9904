// The pipe output as the host sees it: writes without a host are dropped, a
// host that leaves is replaced by the next one, a second host is refused,
// an empty batch changes nothing, a host that stops reading stops the
// writer after at most 64 KiB, and closing ends a write that waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dvb_context.h"
#include "dvb_ts_out.h"
#include "platform/named_pipe.h"
#include "thread_test_support.h"

namespace {

using plat::NamedPipeClient;
using plat::PipeAccess;
using plat::PipeStatus;

const std::string kName = "\\\\.\\Pipe\\vxt_dtv_pipe";

std::unique_ptr<NamedPipeClient> Host(uint32_t timeoutMs = 2000, PipeStatus* status = nullptr) {
    return NamedPipeClient::Connect(kName, timeoutMs, PipeAccess::Outbound, status);
}

int Write(CDVBTsOutPipe& output, const std::string& text) {
    return output.Write(reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<int>(text.size()));
}

std::string ReadSome(NamedPipeClient& host) {
    char buffer[256];
    size_t read = 0;
    EXPECT_EQ(host.Read(buffer, sizeof buffer, &read), PipeStatus::Ok);
    return std::string(buffer, read);
}

TEST(PipeOutput, WritesReachOnlyAConnectedHostAndTheNextAfterOneLeaves) {
    CDVBTsOutPipe output;
    ASSERT_EQ(output.Create(CDVBContext::kPipeName), 0);
    EXPECT_EQ(output.Create(CDVBContext::kPipeName), 0);  // one pipe only
    EXPECT_EQ(Write(output, "before"), 0);                // nobody there: dropped

    auto first = Host();
    ASSERT_TRUE(first);
    ASSERT_TRUE(vxt_test::Eventually([&] { return output.IsConnected(); }));
    EXPECT_EQ(Write(output, "one"), 3);
    EXPECT_EQ(ReadSome(*first), "one");  // nothing of what came before

    // One instance: a second host is refused while the first is connected.
    PipeStatus status = PipeStatus::Ok;
    EXPECT_FALSE(Host(100, &status));
    EXPECT_EQ(status, PipeStatus::Busy);

    // An empty batch passes nothing and keeps the host.
    EXPECT_EQ(output.Write(nullptr, 0), 0);
    EXPECT_TRUE(output.IsConnected());
    EXPECT_EQ(Write(output, "two"), 3);
    EXPECT_EQ(ReadSome(*first), "two");

    // The host leaves: the next write fails and returns 0, and the output
    // waits for the next host, which gets what is written from then on.
    first.reset();
    int written = 3;
    for (int i = 0; i < 100 && written != 0; ++i) {
        written = Write(output, "gone");
    }
    EXPECT_EQ(written, 0);
    auto second = Host();
    ASSERT_TRUE(second);
    ASSERT_TRUE(vxt_test::Eventually([&] { return output.IsConnected(); }));
    EXPECT_EQ(Write(output, "three"), 5);
    EXPECT_EQ(ReadSome(*second), "three");
    EXPECT_EQ(output.Read(nullptr, 0), -1);
}

// What the system holds for a host that does not read is what may still
// reach it of a channel after a switch: at most 64 KiB, and enough for one
// 64-KiB write of the feed to complete without the host.
TEST(PipeOutput, AHostThatStopsReadingStopsTheWriterAfterAtMost64KiB) {
    CDVBTsOutPipe output;
    ASSERT_EQ(output.Create(CDVBContext::kPipeName), 0);
    auto host = Host();
    ASSERT_TRUE(host);
    ASSERT_TRUE(vxt_test::Eventually([&] { return output.IsConnected(); }));
    const std::string batch(3760, 'p');  // 20 packets
    std::atomic<int> accepted{0};
    std::thread feed([&] {
        while (Write(output, batch) == 3760) {
            accepted += 3760;
        }
    });
    int settled = -1;
    while (settled != accepted) {  // until the writer waits for the host
        settled = accepted;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LE(settled, 64 * 1024);
    EXPECT_GE(settled, 16 * 1024);  // more than the system's smallest buffer
    output.Close();
    feed.join();
}

TEST(PipeOutput, CloseEndsAWriteThatWaitsForAHostThatDoesNotRead) {
    CDVBTsOutPipe output;
    ASSERT_EQ(output.Create(CDVBContext::kPipeName), 0);
    auto host = Host();
    ASSERT_TRUE(host);
    ASSERT_TRUE(vxt_test::Eventually([&] { return output.IsConnected(); }));
    const std::string big(1 << 20, 'x');
    int written = -1;
    std::thread feed([&] { written = Write(output, big); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(output.Close(), 0);
    feed.join();
    EXPECT_EQ(written, 0);
    EXPECT_FALSE(output.IsConnected());
    EXPECT_EQ(Write(output, "late"), 0);
}

}  // namespace
