// Steady streaming allocates nothing: with the tuner delivering, two client
// filters read and the host reading the pipe, the count of heap allocations
// of the whole process stays where it was.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "counting_new.h"
#include "dtv_testing/ts_generator.h"
#include "in_process.h"
#include "platform/named_pipe.h"
#include "thread_test_support.h"

namespace {

TEST(Streaming, NoHeapAllocationOnceTheStreamFlows) {
    auto config = std::make_shared<fake_tunerfeed::FakeFeedConfig>();
    dtv_testing::TsStreamOptions options;
    options.packets = 20000;
    options.scrambledPerMille = 20;
    options.nullPerMille = 20;
    config->stream = dtv_testing::GenerateTs(options);
    // Looping keeps the generated 20000 packets flowing for as long as the test measures, instead
    // of running dry.
    config->loop = true;
    // Above the densest multiplex a tuner delivers, and still within what a
    // sanitizer build on a busy machine keeps up with.
    config->bytesPerSecond = 8'000'000;
    airtuner_test::InProcess tuner(config);
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);

    std::atomic<uint64_t> pipeBytes{0};
    // The host connects with a wait of 2000 and only reads. The thread below counts bytes until
    // Read stops returning Ok with data, and the join after Close depends on that.
    auto host = plat::NamedPipeClient::Connect("\\\\.\\Pipe\\vxt_dtv_pipe", 2000,
                                               plat::PipeAccess::Outbound);
    ASSERT_TRUE(host);
    std::thread pipeReader([&] {
        std::vector<char> buffer(65536);
        size_t read = 0;
        while (host->Read(buffer.data(), buffer.size(), &read) == plat::PipeStatus::Ok &&
               read > 0) {
            pipeBytes += read;
        }
    });
    const auto service0 = dtv_testing::ServiceLayout(0);
    const auto service1 = dtv_testing::ServiceLayout(1);
    const auto pids = service0.SwitchPids();
    // The service's four switch PIDs are passed in their SwitchPids order.
    dtv.SwitchChannel(474000000, service0.serviceId, 0, 0, 2, pids[0], pids[1], pids[2], pids[3]);
    // One client filter per service's video PID; the reader below polls indices 0 and 1, which
    // these two filters are expected to get.
    const uint16_t videoPids[] = {service1.videoPid, service0.videoPid};
    for (const uint16_t& pid : videoPids) {
        const int index = dtv.FilterCreate(0, 0, 1, &pid);
        ASSERT_GE(index, 0);
        dtv.FilterEnable(static_cast<unsigned>(index));
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> filterBytes{0};
    std::thread filterReader([&] {
        std::vector<uint8_t> buffer(65536);
        while (!stop) {
            int got = 0;
            for (unsigned index = 0; index < 2; ++index) {
                // A negative FilterRead result counts as zero, so a failing filter cannot lower
                // the total. The 1 ms sleep happens only when both filters were empty, which keeps
                // the loop from spinning.
                got += std::max(
                    dtv.FilterRead(index, buffer.data(), static_cast<int>(buffer.size())), 0);
            }
            filterBytes += static_cast<uint64_t>(got);
            if (got == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    // Measuring starts only after both paths have carried over a megabyte, so allocations made
    // while the stream started up fall before the baseline.
    ASSERT_TRUE(
        vxt_test::Eventually([&] { return pipeBytes > 1'000'000 && filterBytes > 1'000'000; }));

    const uint64_t before = vxt_testing::NewCalls();
    const uint64_t pipeBefore = pipeBytes;
    const uint64_t filterBefore = filterBytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The byte checks below show data kept moving through both paths during these 500 ms, so a
    // count of zero means no allocation on a busy path, not on an idle one.
    const uint64_t allocations = vxt_testing::NewCalls() - before;
    EXPECT_GT(pipeBytes - pipeBefore, 500'000u);
    EXPECT_GT(filterBytes - filterBefore, 500'000u);
    EXPECT_EQ(fake_tunerfeed::Overflows(), 0u);

    // The allocation count was taken before shutdown, so stopping, Close and the joins do not add
    // to it. The filter reader stops through the flag, and the pipe reader stops once Close ends
    // its Read.
    stop = true;
    filterReader.join();
    host->Close();
    pipeReader.join();
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
