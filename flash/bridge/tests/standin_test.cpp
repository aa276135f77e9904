// The built library against the stand-in player, one process per case:
// the frame buffer, the frame lock, frame waits, start failures and close.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "bridge_fixture.h"
#include "flash_player/pattern.h"
#include "platform/clock.h"
#include "thread_test_support.h"

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

namespace {

// No frames: the pixels stay as the bridge left them.
const std::vector<std::pair<std::string, std::string>> kNoFrames = {{"standin_fps", "0"}};

// FlashGetImage points 1024 bytes past the start of the header, so stepping back gives the header.
const uint8_t* HeaderOf(FlashClient* client) {
    return static_cast<const uint8_t*>(FlashGetImage(client)) - 1024;
}

// Header fields change under the reader thread: read as atomics.
int32_t FieldAt(FlashClient* client, size_t offset) {
    // atomic_ref needs a non-const object, hence the const_cast; the load only reads.
    auto* field = reinterpret_cast<int32_t*>(const_cast<uint8_t*>(HeaderOf(client)) + offset);
    return std::atomic_ref<int32_t>(*field).load();
}

long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

using StandinTest = BridgeFixture;

TEST_F(StandinTest, HeaderAfterOpen) {
    FlashClient* client = NewClient(2560);
    ASSERT_TRUE(Open(client, {}, {}, kNoFrames));
    ASSERT_TRUE(WaitForLogLine("cwd=" + playerFolder_.string()));  // the player checked it

    const uint8_t* header = HeaderOf(client);
    EXPECT_EQ(std::memcmp(header, "VQFLASH1", 8), 0);
    // Fields from offset 8, in 4-byte steps: pid, width, height, depth, the width at open (offset
    // 24), the pitch (28), the four crop values (32 to 44), and the field at 48.
    const int32_t expected[] = {
        static_cast<int32_t>(getpid()), 640, 480, 32, 640, 2560, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(FieldAt(client, 8 + 4 * i), expected[i]) << "offset " << 8 + 4 * i;
    }
    // From byte 52, just past the last field, to the end of a 480-row frame at pitch 2560, every
    // byte starts at zero.
    for (size_t i = 52; i < 1024 + 2560 * 480; ++i) {
        if (header[i] != 0) {
            ADD_FAILURE() << "byte " << i << " is not zero";
            break;
        }
    }
    EXPECT_EQ(FlashGetWidth(client), 640);
    EXPECT_EQ(FlashGetHeight(client), 480);
    EXPECT_EQ(FlashGetDepth(client), 32);
    EXPECT_EQ(FlashGetPitch(client), 2560);
}

TEST_F(StandinTest, OpenRaisesTheDestinationPitchToTheFrameWidth) {
    struct Case {
        int destPitch;
        std::string name;
        std::string width;
        int pitchField;
        int getPitch;
    };
    // With a destination pitch of 1000 and width 800, 800 × 4 = 3200 is larger, so the header
    // pitch is raised to 3200. With 8000 and width 640, the header keeps 8000 while FlashGetPitch
    // reports 640 × 4 = 2560.
    const Case cases[] = {
        {1000, "width", "800", 3200, 3200},
        {2560, "WIDTH", "1280", 5120, 5120},  // names match without regard to case
        {8000, "width", "640", 8000, 2560},   // FlashGetPitch is four times the width
    };
    for (const Case& c : cases) {
        FlashClient* client = NewClient(c.destPitch);
        ASSERT_TRUE(Open(client, {{c.name, c.width}}, {}, kNoFrames));
        EXPECT_EQ(FieldAt(client, 28), c.pitchField) << c.name << "=" << c.width;
        EXPECT_EQ(FlashGetPitch(client), c.getPitch) << c.name << "=" << c.width;
        FlashClose(client);
    }
}

TEST_F(StandinTest, ConfigReplaceTheGeometryAndPitch) {
    FlashClient* client = NewClient(1000);
    FlashSetCallback(client, &callback_);
    // The scripted CONFIG reply is expected only after the keystroke sent below, so the header is
    // read both before and after it.
    ASSERT_TRUE(Open(client, {{"width", "800"}, {"height", "600"}}, {"@wait KEY", "CONFIG 320 240"},
                     kNoFrames));
    // 800 × 4 = 3200 exceeds the destination pitch of 1000.
    EXPECT_EQ(FieldAt(client, 28), 3200);
    ASSERT_TRUE(FlashSendKeyStroke(client, 13));
    ASSERT_TRUE(callback_.WaitForCalls(1));
    EXPECT_EQ(callback_.Calls(), Calls{"OnConfig 320 240"});
    EXPECT_EQ(FlashGetWidth(client), 320);
    EXPECT_EQ(FlashGetHeight(client), 240);
    // 320 × 4 = 1280 replaces the pitch set at open.
    EXPECT_EQ(FieldAt(client, 28), 1280);
    EXPECT_EQ(FieldAt(client, 24), 800);  // the width at open stays
    EXPECT_EQ(FlashGetPitch(client), 1280);
}

TEST_F(StandinTest, GeometryAPlayerWritesIntoTheHeaderIsReportedOnlyWhenItFits) {
    FlashClient* client = NewClient(2560);
    ASSERT_TRUE(Open(client, {}, {}, kNoFrames));
    auto* header = const_cast<uint8_t*>(HeaderOf(client));
    // What the player process may write beside us: width, height, depth, pitch.
    const auto lie = [&](int32_t width, int32_t height, int32_t depth, int32_t pitch) {
        const int32_t fields[] = {width, height, depth};
        for (size_t i = 0; i < std::size(fields); ++i) {
            std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(header + 12 + 4 * i))
                .store(fields[i]);
        }
        std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(header + 28)).store(pitch);
    };
    const auto geometry = [&] {
        return std::vector<int>{FlashGetWidth(client), FlashGetHeight(client),
                                FlashGetDepth(client), FlashGetPitch(client)};
    };
    // A pair that does not fit leaves the last pair that did. 640 × 4096 rows at 4 bytes fill
    // 10,485,760 bytes exactly, and 4097 rows is one row more. A width of 0x40000000 times 4
    // overflows 32 bits.
    const struct {
        int32_t width;
        int32_t height;
        std::vector<int> reported;
    } cases[] = {
        {100000, 100000, {640, 480, 32, 2560}},  // 40 GB past a 10 MB mapping
        {320, 240, {320, 240, 32, 1280}},        // fits: taken
        {-5, 240, {320, 240, 32, 1280}},         // the last pair that fitted
        {640, 4097, {320, 240, 32, 1280}},       // one row too many
        {640, 4096, {640, 4096, 32, 2560}},      // exactly the pixel area
        {0x40000000, 1, {640, 4096, 32, 2560}},  // a row whose size overflows
    };
    for (const auto& c : cases) {
        // Depth and pitch are written wrong on purpose. The reported depth stays 32, and the pitch
        // is four times the reported width.
        lie(c.width, c.height, 1 << 30, 400000);
        EXPECT_EQ(geometry(), c.reported) << c.width << "x" << c.height;
    }
    // While the host holds the frame lock the pair it copies by stays put.
    lie(320, 240, 32, 1280);
    // The lock freezes the pair the getters report. After the unlock, 2560 × 1024 is taken, since
    // 2560 × 4 × 1024 also fills the pixel area exactly.
    ASSERT_TRUE(FlashLockImage(client));
    lie(2560, 1024, 32, 10240);
    EXPECT_EQ(geometry(), (std::vector<int>{320, 240, 32, 1280}));
    ASSERT_TRUE(FlashUnlockImage(client));
    EXPECT_EQ(geometry(), (std::vector<int>{2560, 1024, 32, 10240}));
}

// Crop and destination pitch set before open are written at open. Set while open, they reach the
// header at once.
TEST_F(StandinTest, CropAndDestinationPitchNowWhenOpenAtTheNextOpenOtherwise) {
    FlashClient* client = NewClient(2560);
    FlashSetCrop(client, 5, 6, 7, 8);
    FlashSetDestPitch(client, 4000);
    ASSERT_TRUE(Open(client, {}, {}, kNoFrames));
    // 4000 exceeds 640 × 4 = 2560, so the destination pitch is kept as given.
    EXPECT_EQ(FieldAt(client, 28), 4000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FieldAt(client, 32 + 4 * i), 5 + i);
    }
    FlashSetCrop(client, 1, 2, 3, 4);
    FlashSetDestPitch(client, 3000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FieldAt(client, 32 + 4 * i), 1 + i);
    }
    EXPECT_EQ(FieldAt(client, 28), 3000);
    // The crop took the frame lock and gave it back.
    EXPECT_TRUE(FlashLockImage(client));
    EXPECT_TRUE(FlashUnlockImage(client));
}

// The player is told to hold the frame lock for 4 seconds. FlashLockImage gives up after 1 to 3
// seconds, well before the player lets go.
TEST_F(StandinTest, LockTimesOutWhileThePlayerHoldsTheFrame) {
    FlashClient* client = NewClient();
    FlashSetCallback(client, &callback_);
    ASSERT_TRUE(Open(client, {}, {"START"}, {{"standin_hold_ms", "4000"}}));
    ASSERT_TRUE(callback_.WaitForCalls(1));  // the player holds the lock by now

    const auto start = Clock::now();
    EXPECT_FALSE(FlashLockImage(client));
    EXPECT_GE(MillisecondsSince(start), 1000);
    EXPECT_LT(MillisecondsSince(start), 3000);
}

TEST_F(StandinTest, APlayerThatDiesHoldingTheFrameLeavesTheLockUsable) {
    FlashClient* client = NewClient();
    FlashSetCallback(client, &callback_);
    ASSERT_TRUE(Open(client, {}, {"START"}, {{"standin_die_holding_ms", "300"}}));
    ASSERT_TRUE(callback_.WaitForCalls(1));

    // The player died while holding the lock. The first lock after that reports failure but leaves
    // the lock free, so the second one succeeds.
    EXPECT_FALSE(FlashLockImage(client));  // abandoned: the frame may be half drawn
    EXPECT_TRUE(FlashLockImage(client));   // usable, and not held by the failed lock
    EXPECT_TRUE(FlashUnlockImage(client));
    // A second unlock fails because the lock is no longer held.
    EXPECT_FALSE(FlashUnlockImage(client));
    EXPECT_TRUE(WaitForLogLine("exit holding"));
}

// Timeouts are in microseconds and count in whole milliseconds: 999 waits not at all, and 40000
// waits 40 ms when no frame comes.
TEST_F(StandinTest, UpdateWaitsForAFrameInWholeMilliseconds) {
    FlashClient* client = NewClient();
    FlashSetCallback(client, &callback_);
    ASSERT_TRUE(Open(client, {}, {}, kNoFrames));

    auto start = Clock::now();
    EXPECT_TRUE(FlashUpdate(client, 999));
    EXPECT_LT(MillisecondsSince(start), 30);
    start = Clock::now();
    EXPECT_TRUE(FlashUpdate(client, 40000));
    EXPECT_GE(MillisecondsSince(start), 40);
    EXPECT_EQ(callback_.NewFrames(), 2);  // called after a timed-out wait too
    FlashClose(client);
    // After close, Update fails and makes no OnNewFrame call.
    EXPECT_FALSE(FlashUpdate(client, 40000));
    EXPECT_EQ(callback_.NewFrames(), 2);
}

TEST_F(StandinTest, FramesArriveWithTheExpectedPixels) {
    FlashClient* client = NewClient(1280);
    FlashSetCallback(client, &callback_);
    ASSERT_TRUE(Open(client, {{"width", "320"}, {"height", "240"}}, {}, {{"standin_fps", "60"}}));

    // A frame drawn between an update and its lock shows up in both that
    // round and the next: numbers never go back, and they move on.
    uint32_t first = 0;
    uint32_t previous = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        // 2,000,000 microseconds is a 2 s limit; at 60 frames per second, a frame should come well
        // within 1 s.
        ASSERT_TRUE(FlashUpdate(client, 2000000));
        EXPECT_LT(MillisecondsSince(start), 1000);  // the frame event came
        ASSERT_TRUE(FlashLockImage(client));
        const auto* pixels = static_cast<const uint8_t*>(FlashGetImage(client));
        const int width = FlashGetWidth(client);
        const int height = FlashGetHeight(client);
        const int pitch = FlashGetPitch(client);
        // Each frame carries its own number in its pixels, and every other pixel follows from that
        // number and its position.
        const uint32_t frame = flash_player::FrameNumberOf(pixels);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = 0;
                // The pixel's offset is y × pitch + x × 4; memcpy reads it whatever its alignment.
                std::memcpy(&pixel, pixels + y * pitch + x * 4, 4);
                wrong += pixel != flash_player::PatternPixel(frame, x, y, width, height);
            }
        }
        EXPECT_TRUE(FlashUnlockImage(client));
        EXPECT_EQ(wrong, 0) << "frame " << frame;
        EXPECT_GE(frame, previous);
        first = round == 0 ? frame : first;
        previous = frame;
    }
    // Over five rounds at 60 frames per second, the frame number must have moved on.
    EXPECT_GT(previous, first);
    EXPECT_EQ(callback_.NewFrames(), 5);
}

TEST_F(StandinTest, AMissingPlayerFailsTheOpenAndALaterOpenWorks) {
    FlashClient* client = NewClient();
    FlashSetCallback(client, &callback_);
    const fs::path empty = root_ / "empty";
    fs::create_directories(empty);
    // The folder exists but holds no player executable, so process creation fails.
    FlashSetWorkingPath(client, empty.c_str());

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Open(client, {{"width", "320"}}));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::regex expected("failed to create process \\(" + empty.string() +
                              "\\\\duvovuraru-rid32\\.exe snm=vq-sem-[0-9]+-[0-9]+ "
                              "mm=vq-file-[0-9]+-[0-9]+ ms=10486785 ipc_name=vq-[0-9]+ "
                              "width=320 standin_log=[^ ]+ \\)! \\(2\\)");
    EXPECT_TRUE(std::regex_match(printed, expected)) << printed;
    // A failed open reports OnClosed once, on the thread that called open.
    EXPECT_EQ(callback_.Calls(), Calls{"OnClosed"});
    EXPECT_EQ(callback_.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(FlashGetImage(client), nullptr);
    EXPECT_EQ(FlashGetWidth(client), 0);
    EXPECT_FALSE(FlashUpdate(client, 1000));
    EXPECT_FALSE(FlashPause(client));

    FlashSetWorkingPath(client, playerFolder_.c_str());
    EXPECT_TRUE(Open(client, {}, {}, kNoFrames));
    EXPECT_NE(FlashGetImage(client), nullptr);
    // The second open has an empty reply script, so it adds no call.
    EXPECT_EQ(callback_.Calls(), Calls{"OnClosed"});
}

TEST_F(StandinTest, AFrameThatDoesNotFitFailsLikeAMapping) {
    FlashClient* client = NewClient();
    FlashSetCallback(client, &callback_);
    struct Case {
        std::string width;
        std::string height;
    };
    // -1 fails either way. 2560 × 1025 is one row past the pixel area, while 2560 × 1024 fills it
    // exactly, so the last open works.
    const Case cases[] = {{"-1", "480"}, {"640", "-1"}, {"2560", "1025"}};
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(Open(client, {{"width", c.width}, {"height", c.height}}));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "filemapping failed. (8)");
    }
    // Each failed open reports its own OnClosed.
    EXPECT_EQ(callback_.Calls(), (Calls{"OnClosed", "OnClosed", "OnClosed"}));
    EXPECT_TRUE(Open(client, {{"width", "2560"}, {"height", "1024"}}, {}, kNoFrames));
}

TEST_F(StandinTest, CloseStopsThePlayerAndTwiceDoesNoHarm) {
    FlashClient* client = NewClient();
    ASSERT_TRUE(Open(client, {}, {}, kNoFrames));
    FlashClose(client);
    EXPECT_TRUE(WaitForLogLine("exit stop"));
    FlashClose(client);
    // After close the client has no image and no lock, and commands fail; a second close sends no
    // second STOP.
    EXPECT_EQ(FlashGetImage(client), nullptr);
    EXPECT_FALSE(FlashLockImage(client));
    EXPECT_FALSE(FlashUnlockImage(client));
    EXPECT_FALSE(FlashPlay(client));
    EXPECT_EQ(Commands(), Calls{"STOP"});
}

TEST_F(StandinTest, APlayerThatIgnoresStopIsEndedAfterTwoSeconds) {
    FlashClient* client = NewClient();
    ASSERT_TRUE(Open(client, {}, {}, {{"standin_ignore_stop", "1"}}));
    ASSERT_TRUE(WaitForLogLine("cwd=" + playerFolder_.string()));
    // The first log line carries the pid after a four-character prefix.
    const std::string pid = Log()[0].substr(4);

    const auto start = Clock::now();
    FlashClose(client);
    EXPECT_GE(MillisecondsSince(start), 1900);
    // The player ignores STOP, so close gives it about two seconds before ending it.
    EXPECT_LT(MillisecondsSince(start), 4000);
    EXPECT_EQ(Commands(), Calls{"STOP"});
    // No /proc entry means the process no longer exists.
    EXPECT_FALSE(fs::exists("/proc/" + pid));
}

TEST_F(StandinTest, EachPingPeriodPingsOnlyTheClientThatUpdatesFirst) {
    // The last-PING time is shared by the whole process, so earlier cases
    // leave it anywhere, even ahead of the clock (a case that moved virtual
    // time on and went back to the real one). A third client updates at
    // least 3 s apart, further each turn, until a PING arrives: the period
    // then starts now.
    FlashClient* primer = NewClient();
    FlashClient* first = NewClient();
    FlashClient* second = NewClient();
    ASSERT_TRUE(Open(primer, {}, {}, kNoFrames));
    ASSERT_TRUE(Open(first, {}, {}, kNoFrames));
    ASSERT_TRUE(Open(second, {}, {}, kNoFrames));
    const vxt_test::ManualClock manualClock;
    bool started = false;
    // The advances grow as 3 s, 6 s, 12 s and so on, so whatever the shared last-PING time was,
    // one of them passes it within 16 turns.
    for (int turn = 0; turn < 16 && !started; ++turn) {
        plat::AdvanceClock(uint64_t{3000} << turn);
        FlashUpdate(primer, 0);
        // Waits up to 300 ms for a PING in the first client's log.
        started = WaitForLogLine("command PING", 0, 300);
    }
    ASSERT_TRUE(started);

    // The primer just took this period, so neither of these updates pings.
    FlashUpdate(first, 0);  // in the period just started
    FlashUpdate(second, 0);
    plat::AdvanceClock(2000);  // not more than two seconds yet
    FlashUpdate(second, 0);
    FlashUpdate(first, 0);
    // 5 s after the period began, first updates first and alone gets a PING, which starts a new
    // period.
    plat::AdvanceClock(3000);
    FlashUpdate(first, 0);
    FlashUpdate(second, 0);
    // Another 3 s on, second updates first and gets its PING. first's update after it is in the
    // new period, so each client gets exactly one.
    plat::AdvanceClock(3000);
    FlashUpdate(second, 0);
    FlashUpdate(first, 0);
    FlashUpdate(second, 0);

    ASSERT_TRUE(WaitForLogLine("command PING", 1));
    ASSERT_TRUE(WaitForLogLine("command PING", 2));
    // Gives any extra PING time to reach the logs before they are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Commands(1), Calls{"PING"});
    EXPECT_EQ(Commands(2), Calls{"PING"});
}

// No client exists, so nothing is opened or sent; every call must return false, null or 0.
TEST(NullHandle, EveryExportReturnsAtOnce) {
    const char* name = "width";
    const char* value = "800";
    FlashSetWorkingPath(nullptr, "x");
    FlashSetCallback(nullptr, nullptr);
    FlashSetDestPitch(nullptr, 1);
    FlashSetCrop(nullptr, 1, 2, 3, 4);
    FlashClose(nullptr);
    const bool results[] = {
        FlashOpen(nullptr, 1, &name, &value),
        FlashUpdate(nullptr, 1000),
        FlashLockImage(nullptr),
        FlashUnlockImage(nullptr),
        FlashSendKeyStroke(nullptr, 1),
        FlashSendMouseClick(nullptr, 1, 2),
        FlashSendMouseMove(nullptr, 1, 2),
        FlashSmallStep(nullptr, 1),
        FlashBigStep(nullptr, 1),
        FlashPause(nullptr),
        FlashPlay(nullptr),
        FlashSetVolume(nullptr, 1),
        FlashActivateExt(nullptr, 1),
        FlashUserText(nullptr, "a", "b", 1),
        FlashIsPaused(nullptr),
        FlashIsDone(nullptr),
    };
    for (bool result : results) {
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(FlashGetImage(nullptr), nullptr);
    const int numbers[] = {FlashGetWidth(nullptr), FlashGetHeight(nullptr), FlashGetDepth(nullptr),
                           FlashGetPitch(nullptr)};
    for (int number : numbers) {
        EXPECT_EQ(number, 0);
    }
}

TEST_F(StandinTest, PausedAndDoneAreAlwaysFalse) {
    FlashClient* client = NewClient();
    FlashSetCallback(client, &callback_);
    // The player reports paused and ended, yet both queries still return false.
    ASSERT_TRUE(Open(client, {}, {"START", "PAUSED", "END"}, kNoFrames));
    ASSERT_TRUE(callback_.WaitForCalls(3));
    EXPECT_EQ(callback_.Calls(), (Calls{"OnStarted", "OnPaused", "OnClosed"}));
    EXPECT_FALSE(FlashIsPaused(client));
    EXPECT_FALSE(FlashIsDone(client));
}

}  // namespace
