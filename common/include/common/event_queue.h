// The interprocess event queue: small fixed-size events from any thread or
// process of the same user to one consumer thread, through a named message
// queue in shared memory (1024 messages of 20 bytes, first in, first out at
// one priority). Only the owner user can open a queue (mode 0600).
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/text_string.h"

// One event: five signed 32-bit little-endian words, no padding. Every
// sender fills all five; words an event does not use are 0.
struct QueueMsg {
    int32_t reserved = 0;  // always 0
    int32_t event = 0;     // event code (the updater's 0-8, the player's 10000)
    int32_t value = 0;     // 0 success / -1 failure, a percentage, an id, a reason
    int32_t kind = 0;      // 2 when an updater download action sent it, else 0
    int32_t extra = 0;     // always 0
};
static_assert(sizeof(QueueMsg) == 20, "QueueMsg is a 20-byte record");
static_assert(std::endian::native == std::endian::little, "QueueMsg words are little-endian");

// The process-wide wrapper around one named queue. The queue that Create
// made is removed by name when the process ends (plat::ExitProcess or a
// normal end).
class CEventQueue {
public:
    static constexpr int32_t kMaxMessages = 1024;
    static constexpr uint32_t kMessageSize = sizeof(QueueMsg);

    static CEventQueue& GetInstance();

    // Name used by the next Create or Open ("kavel_queue" until set): one
    // word without path separators, the same for producer and consumer.
    void SetName(const CTextString& name);
    CTextString GetName() const;
    // Name of the shared-memory object behind the queue (in /dev/shm): the
    // name, scoped to this user and runtime folder by the user's random name
    // part (platform/user_names.h), so no other user can take it first.
    CTextString GetSystemName() const;

    // Removes any queue of the name and creates a new, empty one for 1024
    // messages. 0 on success; -1 on a failure, after which there is no queue.
    // `maxMessages` is accepted for the player wrappers' call and ignored.
    int32_t Create(int32_t maxMessages = kMaxMessages);

    // Opens the existing queue of the name without emptying it, for a sender
    // in another process. 0 on success, -1 when there is none or it belongs
    // to another user.
    int32_t Open();

    // Sends without waiting: 0 sent, 1 the queue is full (the message is
    // dropped), -1 there is no queue.
    int32_t TrySend(const QueueMsg& message, uint32_t priority);

    // Waits until a message is present and takes it: 0 when a 20-byte message
    // arrived; 1 on an error or a message of another size (the buffer is then
    // zeroed and holds no message: never handle it); -1 at once without a
    // queue or buffer.
    int32_t Receive(QueueMsg* buffer);

    // Receive that gives up after `timeoutMs` (real time): as Receive, and
    // kNothingArrived when no message came within the time.
    static constexpr int32_t kNothingArrived = 2;
    int32_t Receive(QueueMsg* buffer, uint32_t timeoutMs);

    // Removes the queue by its name and forgets it. A thread blocked in
    // Receive keeps its (now nameless) queue until it returns: a queue this
    // wrapper opened stays mapped until the process ends.
    void Remove();

    bool HasQueue() const;

    struct Queue;  // the library's queue, in the source file

private:
    CEventQueue() = default;
    // Makes `queue` the current one and keeps it for the process's life.
    void Install(std::unique_ptr<Queue> queue);
    void RemoveCreatedAtExit();

    // The wrapper's fields change under this lock. Sends and receives run
    // outside it: they read the current queue with one atomic load, and no
    // queue is ever freed while the process runs (a thread may still be
    // inside one that Create or Remove replaced).
    mutable std::mutex m_lock;
    CTextString m_name = "kavel_queue";
    int32_t m_maxMessages = kMaxMessages;
    std::atomic<Queue*> m_queue{nullptr};
    std::vector<std::unique_ptr<Queue>> m_opened;  // every queue this wrapper opened
    CTextString m_createdSystemName;               // removed when the process ends
    bool m_removalRegistered = false;
};
