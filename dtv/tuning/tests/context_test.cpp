// The state block's host calls in one process: the client-filter slots, two
// host threads creating filters at once, switches from several threads at
// once, a reset that meets a switch in progress, and the library's threads
// ending before what they use is freed, also amid busy host threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "dtv_testing/ts_generator.h"
#include "in_process.h"
#include "platform/named_pipe.h"
#include "thread_test_support.h"

namespace {

using airtuner_test::InProcess;

// The fake plug-in serving a generated multiplex again and again (as fast
// as asked when `bytesPerSecond` is 0).
std::shared_ptr<fake_tunerfeed::FakeFeedConfig> LoopingFeed(int services,
                                                            uint64_t bytesPerSecond = 0) {
    auto config = std::make_shared<fake_tunerfeed::FakeFeedConfig>();
    dtv_testing::TsStreamOptions options;
    options.services = services;
    options.packets = 20000;
    config->stream = dtv_testing::GenerateTs(options);
    config->loop = true;
    config->bytesPerSecond = bytesPerSecond;
    return config;
}

// The host's end of the pipe, once the output counts it as connected.
// Reads the host's end of the pipe until it ends, handing on each whole
// packet (one split over two reads is joined first), waiting `pause` after
// each read.
void ForEachPacketRead(plat::NamedPipeClient& host,
                       const std::function<void(const uint8_t*)>& onPacket,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    std::vector<uint8_t> buffer(4096 + 188);
    size_t held = 0;
    size_t read = 0;
    while (host.Read(buffer.data() + held, 4096, &read) == plat::PipeStatus::Ok && read > 0) {
        const size_t total = held + read;
        size_t at = 0;
        for (; at + 188 <= total; at += 188) {
            onPacket(buffer.data() + at);
        }
        held = total - at;
        std::memmove(buffer.data(), buffer.data() + at, held);
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        }
    }
}

constexpr const char* kPipe = "\\\\.\\Pipe\\vxt_dtv_pipe";

std::unique_ptr<plat::NamedPipeClient> ConnectHost(CDVBContext& dtv) {
    auto host = plat::NamedPipeClient::Connect(kPipe, 2000, plat::PipeAccess::Outbound);
    if (host && !vxt_test::Eventually([&] { return dtv.PipeOutput()->IsConnected(); })) {
        host.reset();
    }
    return host;
}

void SwitchToService(CDVBContext& dtv, int service) {
    const auto layout = dtv_testing::ServiceLayout(service);
    const auto pids = layout.SwitchPids();
    dtv.SwitchChannel(474000000, layout.serviceId, 0, 0, 2, pids[0], pids[1], pids[2], pids[3]);
}

// Shuts the library down, then runs `joinHosts`; Shutdown's result. The
// library's threads end within one loop: the bounds, far beyond what a
// loaded machine needs, only catch a hang, which ends the process since its
// threads can never be joined.
bool ShutDownAndThen(CDVBContext& dtv, const std::function<void()>& joinHosts) {
    auto ended = std::async(std::launch::async, [&] {
        const bool shutDown = dtv.Shutdown(30'000);
        joinHosts();
        return shutDown;
    });
    if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: shutting down hangs\n");
        std::_Exit(EXIT_FAILURE);
    }
    return ended.get();
}

TEST(Context, ClientFilterSlotsAreTakenInIndexOrder) {
    InProcess tuner;
    CDVBContext& dtv = *tuner.context;
    uint8_t buffer[188];
    // Before the first init there are no filters.
    EXPECT_EQ(dtv.FilterCreate(0, 0, 0, nullptr), -1);
    EXPECT_EQ(dtv.FilterRead(0, buffer, 188), 0);
    EXPECT_EQ(dtv.FilterEnable(0), 0);
    EXPECT_EQ(dtv.FilterClose(0), 0);

    ASSERT_EQ(dtv.Init(), 0);
    for (int expected = 0; expected < 32; ++expected) {
        ASSERT_EQ(dtv.FilterCreate(0, 0, 0, nullptr), expected);
    }
    EXPECT_EQ(dtv.FilterCreate(0, 0, 0, nullptr), -1);
    EXPECT_EQ(dtv.FilterRead(7, buffer, 188), -1);  // created, not enabled

    // A closed slot is taken again, with the enabled flag it had.
    EXPECT_EQ(dtv.FilterEnable(5), 0);
    EXPECT_EQ(dtv.FilterClose(5), 0);
    EXPECT_EQ(dtv.FilterCreate(0, 0, 0, nullptr), 5);
    EXPECT_EQ(dtv.FilterRead(5, buffer, 188), 0);

    // Indexes above 31 do nothing.
    EXPECT_EQ(dtv.FilterRead(32, buffer, 188), 0);
    EXPECT_EQ(dtv.FilterClose(40), 0);
    EXPECT_EQ(dtv.FilterEnable(40), 0);
    EXPECT_EQ(dtv.FilterCreate(0, 0, 0, nullptr), -1);
}

TEST(Context, TwoHostThreadsNeverGetTheSameIndex) {
    InProcess tuner;
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> first;
        std::vector<int> second;
        std::atomic<bool> go{false};
        const auto take = [&](std::vector<int>& taken) {
            while (!go) {
            }
            for (int i = 0; i < 16; ++i) {
                taken.push_back(dtv.FilterCreate(0, 0, 0, nullptr));
            }
        };
        std::thread a(take, std::ref(first));
        std::thread b(take, std::ref(second));
        go = true;
        a.join();
        b.join();
        std::set<int> all(first.begin(), first.end());
        all.insert(second.begin(), second.end());
        ASSERT_EQ(all.size(), 32u) << "round " << round;
        ASSERT_EQ(*all.begin(), 0);
        ASSERT_EQ(*all.rbegin(), 31);
        for (unsigned index = 0; index < 32; ++index) {
            dtv.FilterClose(index);
        }
    }
}

// The host's reset waits for a switch that is still tuning; the module is
// deleted only after the switch has finished with it.
TEST(Context, ResetWaitsForASwitchInProgress) {
    InProcess tuner;
    std::promise<void> tuning;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> tunes{0};
    tuner.Config().onTune = [&] {
        if (tunes++ == 0) {
            tuning.set_value();
            released.wait();
        }
    };
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);

    std::thread host(
        [&] { dtv.SwitchChannel(474000000, 0x101, 0, 0, 2, 0x111, 0x112, 0x110, 0x113); });
    tuning.get_future().wait();
    std::atomic<bool> resetDone{false};
    std::thread other([&] {
        dtv.Reset();
        resetDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(resetDone);
    const auto calls = tuner.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "~CKqzModuleInput"), 0);

    release.set_value();
    host.join();
    other.join();
    EXPECT_TRUE(dtv.IsRemoved());
    const auto after = tuner.Calls();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), "~CKqzModuleInput");
    // The switch finished (its CA command came before the module went).
    EXPECT_NE(
        std::find(after.begin(), after.end(), "SendCACmd 9fa012 01 01 00 02 00 00 00 00 00 00"),
        after.end());
}

// Host threads switch to different services at the same moment, round
// after round: whichever switch ran last, the current channel, the pipe's
// PIDs and the last CA command sent are all of that one switch.
TEST(Context, SwitchesFromManyThreadsLeaveOneChannelEverywhere) {
    InProcess tuner;
    tuner.Config().onTune = [] { std::this_thread::yield(); };
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    constexpr int kServices = 4;
    for (int round = 0; round < 100; ++round) {
        std::atomic<bool> go{false};
        std::vector<std::thread> hosts;
        for (int service = 0; service < kServices; ++service) {
            hosts.emplace_back([&, service] {
                while (!go) {
                }
                SwitchToService(dtv, service);
            });
        }
        go = true;
        for (std::thread& host : hosts) {
            host.join();
        }
        const DVBChannelInfo current = dtv.CurrentChannel();
        for (int service = 0; service < kServices; ++service) {
            const auto layout = dtv_testing::ServiceLayout(service);
            for (uint16_t pid : layout.SwitchPids()) {
                ASSERT_EQ(dtv.PipeFilter()->TestPid(pid), layout.serviceId == current.serviceId)
                    << "round " << round << ", service " << service;
            }
        }
        const auto calls = tuner.Calls();
        const auto lastCa = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& call) {
            return call.rfind("SendCACmd", 0) == 0;
        });
        ASSERT_NE(lastCa, calls.rend());
        char sid[16];
        std::snprintf(sid, sizeof sid, " %02x %02x ", current.serviceId >> 8,
                      current.serviceId & 0xFF);
        ASSERT_EQ(lastCa->find(sid), std::string("SendCACmd 9fa012").size())
            << "round " << round << ": " << *lastCa;
    }
}

// The host closes a filter and creates one for another PID again and again
// while the device streams: each configuration returns only its own PID,
// never a packet the device-read thread matched against the one before.
TEST(Context, ARecreatedFilterNeverReturnsAPacketOfItsOldPid) {
    InProcess tuner(LoopingFeed(2));
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    ASSERT_EQ(dtv.SetTuner(474000000), 0);
    ASSERT_TRUE(vxt_test::Eventually([] { return fake_tunerfeed::Served() > 0; }));
    const uint16_t pids[2] = {dtv_testing::ServiceLayout(0).videoPid,
                              dtv_testing::ServiceLayout(1).videoPid};
    std::vector<uint8_t> buffer(188 * 64);
    int wrong = 0;
    int taken = 0;
    for (int round = 0; round < 2000; ++round) {
        const uint16_t pid = pids[round % 2];
        const int index = dtv.FilterCreate(0, 0, 1, &pid);
        ASSERT_EQ(index, 0);
        dtv.FilterEnable(0);
        // Reads until this configuration has had its packets (a few tries).
        for (int read = 0, got = 0; read < 200 && got < 2; ++read) {
            const int n = dtv.FilterRead(0, buffer.data(), static_cast<int>(buffer.size()));
            ASSERT_EQ(n % 188, 0);
            for (int at = 0; at < n; at += 188) {
                wrong += dtv::TsPid(buffer.data() + at) != pid ? 1 : 0;
                ++taken;
                ++got;
            }
            std::this_thread::yield();
        }
        dtv.FilterClose(0);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(taken, 2 * 1000);  // most configurations had their own packets
}

// A host that reads slowly keeps the pipe's buffer full. What reaches it of
// the old channel after a switch has returned is what that buffer held: at
// most 64 KiB.
TEST(Context, AfterASwitchAtMost64KiBOfTheOldChannelReachTheHost) {
    InProcess tuner(LoopingFeed(2, 20'000'000));
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    auto host = ConnectHost(dtv);
    ASSERT_TRUE(host);

    std::mutex pidsLock;
    std::vector<uint16_t> pids;  // of the packets read, in order
    std::thread reader([&] {
        ForEachPacketRead(
            *host,
            [&](const uint8_t* packet) {
                std::lock_guard<std::mutex> lock(pidsLock);
                pids.push_back(dtv::TsPid(packet));
            },
            std::chrono::milliseconds(1));  // a slow host
    });
    const auto packetsRead = [&] {
        std::lock_guard<std::mutex> lock(pidsLock);
        return pids.size();
    };
    SwitchToService(dtv, 0);
    ASSERT_TRUE(vxt_test::Eventually([&] { return packetsRead() > 2000; }));
    SwitchToService(dtv, 1);
    const size_t marker = packetsRead();
    const auto newPids = dtv_testing::ServiceLayout(1).SwitchPids();
    const auto isNew = [&](uint16_t pid) {
        return std::find(newPids.begin(), newPids.end(), pid) != newPids.end();
    };
    ASSERT_TRUE(vxt_test::Eventually([&] {
        std::lock_guard<std::mutex> lock(pidsLock);
        return std::count_if(pids.begin() + static_cast<long>(marker), pids.end(), isNew) > 1000;
    }));
    host->Close();
    reader.join();
    size_t oldAfter = 0;
    for (size_t i = marker; i < pids.size(); ++i) {
        oldAfter += isNew(pids[i]) ? 0 : 1;
    }
    EXPECT_LE(oldAfter * 188, 64u * 1024);
}

// While the device read is paused the tuner's buffer fills; a switch drops
// that backlog, so the pipe goes on from what the tuner delivered after the
// switch, not from where the reader stopped.
TEST(Context, ASwitchDropsWhatTheTunerDeliveredBeforeIt) {
    constexpr uint64_t kRate = 2'000'000;
    constexpr uint64_t kBacklogBytes = kRate / 2;  // half a second of the paused reader
    auto feed = std::make_shared<fake_tunerfeed::FakeFeedConfig>();
    dtv_testing::TsStreamOptions options;
    options.services = 2;
    options.packets = 20000;
    feed->stream = dtv_testing::GenerateTs(options);
    feed->bytesPerSecond = kRate;
    const std::vector<uint8_t> stream = feed->stream;
    InProcess tuner(feed);
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    auto host = ConnectHost(dtv);
    ASSERT_TRUE(host);
    const uint16_t video = dtv_testing::ServiceLayout(1).videoPid;
    std::atomic<bool> seen{false};
    std::vector<uint8_t> first;  // the first video packet of service 1
    std::thread reader([&] {
        ForEachPacketRead(*host, [&](const uint8_t* packet) {
            if (!seen && dtv::TsPid(packet) == video) {
                first.assign(packet, packet + 188);
                seen = true;
            }
        });
    });

    SwitchToService(dtv, 0);
    ASSERT_TRUE(vxt_test::Eventually([] { return fake_tunerfeed::Served() > 0; }));  // paced
    dtv.SetDeviceReadPaused(true);
    // A read under way may still finish: at most one more read of the stream.
    const uint64_t stopped = fake_tunerfeed::Served() + airtuner::kReadSize;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBacklogBytes * 2000 / kRate));
    SwitchToService(dtv, 1);
    dtv.SetDeviceReadPaused(false);
    const bool arrived = vxt_test::Eventually([&] { return seen.load(); });
    host->Close();
    reader.join();
    ASSERT_TRUE(arrived);
    const auto at = std::search(stream.begin(), stream.end(), first.begin(), first.end());
    ASSERT_NE(at, stream.end());
    EXPECT_GE(static_cast<uint64_t>(at - stream.begin()), stopped + kBacklogBytes)
        << "the first packet after the switch was delivered before it";
}

// With the host connected but not reading, the pipe feed waits in a write
// and a switch waits for it; shutting down still ends the switch and every
// thread before anything is freed.
TEST(Context, ShutdownEndsTheThreadsEvenWhileAPipeWriteWaits) {
    InProcess tuner(LoopingFeed(4));
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    auto host = ConnectHost(dtv);
    ASSERT_TRUE(host);
    SwitchToService(dtv, 0);
    // The pipe's buffer fills; the feed then waits for the host.
    ASSERT_TRUE(vxt_test::Eventually([] { return fake_tunerfeed::Served() > 20'000'000; }));
    const auto caCommands = [&] {
        const auto calls = tuner.Calls();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("SendCACmd", 0) == 0;
        });
    };
    std::thread switcher([&] { SwitchToService(dtv, 1); });
    // Past its CA command the switch waits for the pipe filter.
    vxt_test::Eventually([&] { return caCommands() == 2; });
    EXPECT_TRUE(ShutDownAndThen(dtv, [&] { switcher.join(); }));
    const uint64_t served = fake_tunerfeed::Served();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fake_tunerfeed::Served(), served);  // no device-read thread left
    EXPECT_EQ(dtv.FilterCreate(0, 0, 0, nullptr), -1);
}

// Host threads switch channels and ask whether the tuner is there while
// others read the pipe in turns (each lets it go after a while; the slow
// one keeps switches waiting for its pipe writes). Shutting down amid them
// ends, and the calls that come after it answer as without a device.
TEST(Context, ShutdownAmidHostThreadsThatSwitchAndReadThePipeEnds) {
    InProcess tuner(LoopingFeed(4));
    CDVBContext& dtv = *tuner.context;
    ASSERT_EQ(dtv.Init(), 0);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> packets{0};
    std::atomic<uint64_t> switches{0};
    std::vector<std::thread> hosts;
    for (int reader = 0; reader < 3; ++reader) {
        hosts.emplace_back([&, reader] {
            while (!stop) {
                auto host = plat::NamedPipeClient::Connect(kPipe, 50, plat::PipeAccess::Outbound);
                if (!host) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                int mine = 0;
                ForEachPacketRead(
                    *host,
                    [&](const uint8_t*) {
                        ++packets;
                        if (++mine == 5000 || stop) {
                            host->Close();  // the next reader's turn
                        }
                    },
                    std::chrono::milliseconds(reader));
            }
        });
    }
    for (int switcher = 0; switcher < 3; ++switcher) {
        hosts.emplace_back([&, switcher] {
            for (int round = switcher; !stop; ++round) {
                SwitchToService(dtv, round % 4);
                ++switches;
            }
        });
    }
    hosts.emplace_back([&] {
        while (!stop) {
            dtv.IsRemoved();
        }
    });
    vxt_test::Eventually([&] { return packets > 20'000 && switches > 20; });

    EXPECT_TRUE(ShutDownAndThen(dtv, [&] {
        stop = true;
        for (std::thread& host : hosts) {
            host.join();
        }
    }));
    EXPECT_GT(packets, 0u);
    EXPECT_GT(switches, 0u);
    EXPECT_TRUE(dtv.IsRemoved());
    EXPECT_EQ(dtv.SetTuner(474000000), -1);
    EXPECT_EQ(dtv.Init(), 0);
    EXPECT_TRUE(dtv.IsRemoved());
}

}  // namespace
