// The reply reader over a real pipe: line assembly across reads, waiting
// for the callback, and how it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "callback_slot.h"
#include "platform/pipe.h"
#include "recording_callback.h"
#include "reply_reader.h"

using namespace swfbridge;
using Calls = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

namespace {

class ReplyReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::PipeEnds ends;
        ASSERT_EQ(plat::CreatePipe(&ends), 0);
        writeFd_ = ends.writeFd;
        header_.width = 640;
        reader_ = std::make_shared<ReplyReader>(ends.readFd, dup(ends.writeFd), slot_, movies_,
                                                nullptr, &header_);
        ASSERT_TRUE(reader_->Start());
    }
    void TearDown() override {
        reader_->Stop(plat::kInfinite);
        plat::ClosePipeEnd(&writeFd_);
    }

    void Write(const std::string& bytes) {
        ASSERT_TRUE(plat::WritePipe(writeFd_, bytes.data(), bytes.size()));
    }

    RecordingCallback callback_;
    CallbackSlot slot_;
    std::atomic<int32_t> movies_{0};
    FrameHeader header_{};
    std::shared_ptr<ReplyReader> reader_;
    int writeFd_ = -1;
};

TEST_F(ReplyReaderTest, LinesAcrossAndWithinReads) {
    slot_.Set(&callback_);
    Write("START\nTIME 7\n");  // two replies in one read
    ASSERT_TRUE(callback_.WaitForCalls(2));
    Write("DURA");  // a reply split across two reads
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Write("TION 90\n");
    ASSERT_TRUE(callback_.WaitForCalls(3));
    // A line that fills the buffer without a line feed is dropped up to its
    // line feed; one byte shorter, it comes through.
    Write(std::string(5000, 'x') + "\nMODE 3\n");
    Write("TIME 5" + std::string(4089, ' ') + "\n");
    ASSERT_TRUE(callback_.WaitForCalls(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callback_.Calls(),
              (Calls{"OnStarted", "OnTime 7", "OnDuration 90", "OnMode 3", "OnTime 5"}));
}

TEST_F(ReplyReaderTest, RepliesWaitInThePipeUntilACallbackIsSet) {
    Write("START\nCONFIG 320 240\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(header_.width, 640);  // not read yet
    slot_.Set(&callback_);
    ASSERT_TRUE(callback_.WaitForCalls(2));
    EXPECT_EQ(callback_.Calls(), (Calls{"OnStarted", "OnConfig 320 240"}));
    EXPECT_EQ(header_.width, 320);
}

TEST_F(ReplyReaderTest, StopEndsABlockedReaderAtOnce) {
    slot_.Set(&callback_);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // now blocked on the pipe
    const auto start = Clock::now();
    EXPECT_TRUE(reader_->Stop(1000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    Write("START\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(callback_.Calls().empty());
}

TEST_F(ReplyReaderTest, StopWhileWaitingForACallback) {
    EXPECT_TRUE(reader_->Stop(1000));
}

// A host that closes the client from inside a callback.
class ClosingCallback : public RecordingCallback {
public:
    std::shared_ptr<ReplyReader> reader;
    bool stopReturned = true;
    void OnStarted() override {
        RecordingCallback::OnStarted();
        stopReturned = reader->Stop(1000);  // on the reader's own thread: does not wait
    }
};

TEST_F(ReplyReaderTest, AStopFromACallbackEndsTheRunAfterThatCallback) {
    ClosingCallback closing;
    closing.reader = reader_;
    slot_.Set(&closing);
    const auto start = Clock::now();
    Write("START\nTIME 1\n");
    ASSERT_TRUE(closing.WaitForCalls(1));
    EXPECT_TRUE(reader_->Stop(2000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_FALSE(closing.stopReturned);
    EXPECT_EQ(closing.Calls(), Calls{"OnStarted"});
    closing.reader.reset();
}

}  // namespace
