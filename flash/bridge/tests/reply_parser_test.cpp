// Reply lines to callbacks, as a table: what the host hears for each line,
// and what CONFIG leaves in the frame header.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "frame_header.h"
#include "recording_callback.h"
#include "reply_dispatch.h"
#include "reply_parser.h"

using namespace swfbridge;

namespace {

struct Outcome {
    std::vector<std::string> calls;
    int32_t movieCount = 0;
    FrameHeader header{};
};

Outcome Handle(const std::vector<std::string>& lines) {
    Outcome run;
    run.header.width = 640;
    run.header.height = 480;
    run.header.pitch = 2560;
    RecordingCallback callback;
    std::atomic<int32_t> movies{0};
    for (const std::string& line : lines) {
        if (const std::optional<Reply> reply = ParseReply(line)) {
            DispatchReply(*reply, callback, movies, &run.header);
        }
    }
    run.calls = callback.Calls();
    run.movieCount = movies;
    return run;
}

using Calls = std::vector<std::string>;

TEST(ReplyParser, LinesToCallbacks) {
    const std::string longWord(1500, 'w');
    struct Case {
        std::vector<std::string> lines;
        Calls expected;
    };
    const Case cases[] = {
        {{"PROGRESS 42"}, {"OnProgress 42"}},
        {{"CANSKIP 0", "CANSKIP 7", "CANPAUSE 1", "CANSETVOLUME 0"},
         {"OnCanSkip 0", "OnCanSkip 1", "OnCanPause 1", "OnCanSetVolume 0"}},
        {{"NOTIFY alpha beta 5"}, {"OnNotify alpha beta 5"}},
        {{"EXTON 3 a b", "EXTOFF 3"}, {"OnExtOn 3 a b", "OnExtOff 3"}},
        {{"GETTEXT caption hello"}, {"OnGetText caption hello"}},
        {{"TIME 7", "DURATION 90", "MODE -2", "PAUSED", "RESUMED"},
         {"OnTime 7", "OnDuration 90", "OnMode -2", "OnPaused", "OnResumed"}},
        // Dropped: empty, lower case, unknown words, the commands.
        {{"", "start", "HELLO", "PAUSE", "PLAY", " START"}, {}},
        // The movie count: the close comes after the last END.
        {{"START", "START", "END", "END"}, {"OnStarted", "OnStarted", "OnClosed"}},
        {{"END"}, {"OnClosed"}},
        // Missing arguments are 0, false and empty texts.
        {{"PROGRESS", "CANPAUSE", "NOTIFY", "EXTON 4", "GETTEXT only"},
         {"OnProgress 0", "OnCanPause 0", "OnNotify   0", "OnExtOn 4  ", "OnGetText only "}},
        // A carriage return before the line feed ends numbers and words.
        {{"TIME 7\r", "NOTIFY a b 3\r", "GETTEXT x y\r"},
         {"OnTime 7", "OnNotify a b 3", "OnGetText x y"}},
        // Arguments start one character after the word, whatever it is.
        {{"PROGRESSX42", "TIME+5", "ENDING", "STARTED"},
         {"OnProgress 42", "OnTime 5", "OnClosed", "OnStarted"}},
        // A number that is not one stops the scan there.
        {{"EXTON x a b", "NOTIFY a b x"}, {"OnExtOn 0  ", "OnNotify a b 0"}},
        // Out of range numbers are clamped, not undefined.
        {{"TIME 99999999999", "TIME -99999999999"}, {"OnTime 2147483647", "OnTime -2147483648"}},
        // A zero byte ends the line.
        {{std::string("TIME 12\0"
                      "34",
                      10)},
         {"OnTime 12"}},
        // Over-long words are cut to 1023 characters; the next word stays the next.
        {{"NOTIFY " + longWord + " beta 5"}, {"OnNotify " + std::string(1023, 'w') + " beta 5"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(c.lines).calls, c.expected) << ::testing::PrintToString(c.lines);
    }
    EXPECT_EQ(Handle({"END"}).movieCount, -1);
}

TEST(ReplyParser, ConfigSetsTheHeaderBeforeTheCallbackWhenTheFrameFits) {
    Outcome run = Handle({"CONFIG 320 240"});
    EXPECT_EQ(run.calls, Calls{"OnConfig 320 240"});
    EXPECT_EQ(run.header.width, 320);
    EXPECT_EQ(run.header.height, 240);
    EXPECT_EQ(run.header.pitch, 1280);

    // Frames that do not fit the pixel area are dropped like unknown lines.
    struct Case {
        std::string line;
        bool fits;
    };
    const Case cases[] = {
        {"CONFIG 1280 2048", true},   // 10,485,760 bytes
        {"CONFIG 2560 1024", true},   // 10,485,760 bytes
        {"CONFIG 1281 2048", false},  // 10,493,952 bytes
        {"CONFIG -1 240", false},       {"CONFIG 320 -1", false},
        {"CONFIG 1000000000 0", false},  // a pitch beyond 32 bits
        {"CONFIG 0 0", true},
    };
    for (const Case& c : cases) {
        Outcome checked = Handle({c.line});
        EXPECT_EQ(checked.calls.size(), c.fits ? 1u : 0u) << c.line;
        EXPECT_EQ(checked.header.width != 640, c.fits) << c.line;
    }
}

TEST(ReplyParser, LeadingNumbers) {
    EXPECT_EQ(LeadingNumber(" \t800"), 800);
    EXPECT_EQ(LeadingNumber("+600px"), 600);
    EXPECT_EQ(LeadingNumber("-5"), -5);
    EXPECT_EQ(LeadingNumber("wide"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
}

}  // namespace
