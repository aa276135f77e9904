/*
 * Exercises the process-wide CEventQueue singleton through its name, create, open, send, receive
 * and remove calls, including a second process started from the helper program beside the test
 * binary. Every fixture case renames the same instance and calls Create, so each begins on an
 * empty queue whatever the previous case left behind. TrySend never waits here and returns 0 when
 * sent, 1 when the queue is full and -1 without a queue. Receive blocks unless given a time-out,
 * returns -1 without a queue and returns 1 for a message of the wrong size.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/ipc/message_queue.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/event_queue.h"
#include "platform/process.h"

namespace fs = std::filesystem;
namespace bip = boost::interprocess;

namespace {

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        queue_.SetName("autoupdate_queue");
        ASSERT_EQ(queue_.Create(), 0);
    }

    static QueueMsg Event(int32_t event, int32_t value = 0) {
        QueueMsg message;
        message.event = event;
        message.value = value;
        return message;
    }

    // A reference to the singleton, so the name and the open queue carry over from case to case
    // and into threads a case starts.
    CEventQueue& queue_ = CEventQueue::GetInstance();
};

TEST_F(EventQueueTest, KeepsTheFirst1024InOrderAndDropsTheNext) {
    for (int32_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(queue_.TrySend(Event(i), 0), 0) << i;
    }
    // 1024 messages fill the queue, so the next TrySend with no wait returns 1 instead of
    // blocking; one Receive then frees exactly one slot.
    EXPECT_EQ(queue_.TrySend(Event(5000), 0), 1);  // full: dropped

    QueueMsg received;
    ASSERT_EQ(queue_.Receive(&received), 0);
    EXPECT_EQ(received.event, 0);
    EXPECT_EQ(queue_.TrySend(Event(1024), 0), 0);  // room again

    // Messages leave in first-in first-out order: 1 to 1023 from the first batch, then 1024, which
    // was sent into the freed slot; 5000 never appears.
    for (int32_t i = 1; i <= 1024; ++i) {
        ASSERT_EQ(queue_.Receive(&received), 0);
        ASSERT_EQ(received.event, i);
    }
}

TEST_F(EventQueueTest, CreateAgainStartsEmptyAndRemoveForgetsTheQueue) {
    ASSERT_EQ(queue_.TrySend(Event(1), 0), 0);
    // Create on an existing queue discards the message already waiting, so the first Receive
    // yields 2, not 1.
    ASSERT_EQ(queue_.Create(), 0);
    ASSERT_EQ(queue_.TrySend(Event(2), 0), 0);
    QueueMsg received;
    ASSERT_EQ(queue_.Receive(&received), 0);
    EXPECT_EQ(received.event, 2);

    queue_.Remove();
    EXPECT_FALSE(queue_.HasQueue());
    EXPECT_EQ(queue_.TrySend(Event(3), 0), -1);
    EXPECT_EQ(queue_.Receive(&received), -1);
    // Remove unlinks the shared-memory object as well, not only the handle this process holds.
    EXPECT_FALSE(fs::exists("/dev/shm/" + queue_.GetSystemName()));
}

TEST_F(EventQueueTest, FailedCreateLeavesNoQueueAndReceiveReturnsAtOnce) {
    queue_.SetName(std::string(300, 'q'));  // longer than a name may be
    EXPECT_EQ(queue_.Create(), -1);
    EXPECT_FALSE(queue_.HasQueue());

    QueueMsg received;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue_.Receive(&received), -1);
    // Without a queue, Receive returns -1 at once instead of blocking; the 500 ms bound fails if
    // it waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(queue_.TrySend(Event(1), 0), -1);
    EXPECT_EQ(queue_.Receive(nullptr), -1);
}

TEST_F(EventQueueTest, OnlyTheOwnerMayOpenTheQueue) {
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm/" + queue_.GetSystemName()).c_str(), &info), 0);
    // Only the owner's read and write bits may be set on the object that Create made.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, getuid());
}

TEST_F(EventQueueTest, SecondProcessReachesTheWaitingConsumer) {
    // The consumer starts first and blocks in Receive until the other process sends.
    auto consumer = std::async(std::launch::async, [this] {
        std::vector<QueueMsg> messages(3);
        for (QueueMsg& message : messages) {
            EXPECT_EQ(queue_.Receive(&message), 0);
        }
        return messages;
    });

    // The helper program is looked up in the folder of this test's own executable.
    const std::string sender =
        (fs::read_symlink("/proc/self/exe").parent_path() / "vxt_queue_sender").string();
    // Each argument is EVENT:VALUE for the helper; the negative value checks that the sign
    // survives the trip.
    std::vector<std::string> args = {sender, "autoupdate_queue", "5:0", "8:42", "7:-1"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes a null-terminated array of mutable char pointers, which argv holds over
    // the strings in args, so args must outlive the call.
    ASSERT_EQ(posix_spawn(&pid, sender.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exit code 0 means the helper opened the queue and sent all three messages.
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The ten-second bound keeps a lost message from hanging the test.
    ASSERT_EQ(consumer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::vector<QueueMsg> messages = consumer.get();
    const int32_t expected[3][2] = {{5, 0}, {8, 42}, {7, -1}};
    for (size_t i = 0; i < 3; ++i) {
        // Fields the helper never sets must arrive as zero.
        EXPECT_EQ(messages[i].reserved, 0);
        EXPECT_EQ(messages[i].event, expected[i][0]);
        EXPECT_EQ(messages[i].value, expected[i][1]);
        EXPECT_EQ(messages[i].kind, 0);
        EXPECT_EQ(messages[i].extra, 0);
    }
}

TEST_F(EventQueueTest, ManySendingThreadsKeepEachSendersOrder) {
    constexpr int32_t kSenders = 8;
    constexpr int32_t kEach = 100;  // 800 in all: within the capacity
    std::vector<std::thread> senders;
    for (int32_t sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([this, sender] {
            for (int32_t i = 0; i < kEach; ++i) {
                EXPECT_EQ(queue_.TrySend(Event(sender, i), 0), 0);
            }
        });
    }
    // next holds, per sender, the value expected from it next; the event field carries the
    // sender's index 0 to 7, so it indexes next directly.
    std::vector<int32_t> next(kSenders, 0);
    // Receiving starts while the senders still run; 800 messages fit within the 1024 capacity, so
    // no TrySend meets a full queue and every expected 0 holds.
    for (int32_t n = 0; n < kSenders * kEach; ++n) {
        QueueMsg received;
        ASSERT_EQ(queue_.Receive(&received), 0);
        ASSERT_EQ(received.value, next[received.event]++) << "sender " << received.event;
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
}

TEST_F(EventQueueTest, MessageOfAnotherSizeIsNoMessage) {
    // A raw Boost handle on the same system name bypasses CEventQueue to send a four-byte message.
    bip::message_queue raw(bip::open_only, queue_.GetSystemName().c_str());
    const int32_t shortMessage = 7;
    ASSERT_TRUE(raw.try_send(&shortMessage, sizeof(shortMessage), 0));

    QueueMsg received = Event(99, 99);
    // A message whose size is not sizeof(QueueMsg) yields 1, and the output is reset instead of
    // keeping the 99s.
    EXPECT_EQ(queue_.Receive(&received), 1);
    EXPECT_EQ(received.event, 0);
    EXPECT_EQ(received.value, 0);
}

TEST_F(EventQueueTest, ReceiverBlockedOnAReplacedQueueKeepsItsQueue) {
    // The player makes a new queue of the same name while the old view's
    // thread still waits on the old one.
    bip::message_queue old(bip::open_only, queue_.GetSystemName().c_str());
    // The thread blocks in Receive on the queue as it stood before the replacement; -100 marks any
    // failure.
    auto blocked = std::async(std::launch::async, [this] {
        QueueMsg message;
        const int32_t rc = queue_.Receive(&message);
        return rc == 0 ? message.event : -100;
    });
    // Gives the thread time to enter Receive before Create replaces the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(queue_.Create(), 0);

    const QueueMsg wake = Event(10000, 3);
    // The wake message goes through the old handle only, so the thread can get it only if its
    // Receive still waits on the old queue.
    ASSERT_TRUE(old.try_send(&wake, sizeof(wake), 0));
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(blocked.get(), 10000);
}

TEST_F(EventQueueTest, CreatedQueueIsRemovedWhenTheProcessEnds) {
    const std::string shm = "/dev/shm/" + queue_.GetSystemName();
    // Removed first, so the child's Create makes a fresh object whose removal the parent can then
    // observe.
    queue_.Remove();
    EXPECT_EXIT(
        {
            if (queue_.Create() != 0 || !fs::exists(shm)) {
                // Code 9 means Create failed or made no object, which the expected exit code would
                // not match.
                std::exit(9);
            }
            std::thread([] { plat::ExitProcess(3); }).join();
        },
        ::testing::ExitedWithCode(3), "");
    // After plat::ExitProcess called from a second thread ends the child with code 3, the object
    // must be gone, so removal also happens on that exit path.
    EXPECT_FALSE(fs::exists(shm));

    EXPECT_EXIT(
        {
            if (queue_.Create() != 0 || !fs::exists(shm)) {
                std::exit(9);
            }
            std::exit(4);
        },
        ::testing::ExitedWithCode(4), "");
    // A plain std::exit must remove the object as well.
    EXPECT_FALSE(fs::exists(shm));
}

}  // namespace

namespace {

// Uses its own name and no fixture; the Remove call makes sure the singleton holds no queue left
// over from earlier cases.
TEST(EventQueueTimedTest, TimedReceiveTellsNothingArrivedFromErrorsAndMessages) {
    CEventQueue& queue = CEventQueue::GetInstance();
    queue.SetName("timed_queue");
    QueueMsg received;
    queue.Remove();
    EXPECT_EQ(queue.Receive(&received, 10), -1);  // no queue
    ASSERT_EQ(queue.Create(), 0);
    EXPECT_EQ(queue.Receive(nullptr, 10), -1);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.Receive(&received, 30), CEventQueue::kNothingArrived);
    // With nothing sent, a 30 ms time-out returns kNothingArrived, which differs from -1, and only
    // after about that long; the 25 ms bound allows for timer slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

    QueueMsg message;
    message.event = 10000;
    message.value = 2;
    ASSERT_EQ(queue.TrySend(message, 0), 0);
    ASSERT_EQ(queue.Receive(&received, 1000), 0);
    EXPECT_EQ(received.event, 10000);
    EXPECT_EQ(received.value, 2);

    bip::message_queue raw(bip::open_only, queue.GetSystemName().c_str());
    const int32_t shortMessage = 7;
    ASSERT_TRUE(raw.try_send(&shortMessage, sizeof(shortMessage), 0));
    // A wrong-size message yields 1 with a time-out as well as without one.
    EXPECT_EQ(queue.Receive(&received, 1000), 1);
}

}  // namespace
