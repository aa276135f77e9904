/*
 * Wraps a Boost.Interprocess message_queue behind the process-wide CEventQueue. Create and Open
 * run under m_lock, build a queue for the per-user system name and publish it through the atomic
 * m_queue. TrySend and Receive load that pointer without taking the lock. Every queue built is
 * owned by m_opened and never freed. A queue made by Create is removed by name at process exit,
 * unless Remove has already removed that name.
 */
#include "common/event_queue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/permissions.hpp>
#include <exception>
#include <string>
#include <utility>

#include "platform/folders.h"
#include "platform/process.h"
#include "platform/user_names.h"

namespace bip = boost::interprocess;

// Forwards Create's or Open's arguments unchanged to the message_queue constructor.
struct CEventQueue::Queue {
    template <typename... Args>
    explicit Queue(Args&&... args) : queue(std::forward<Args>(args)...) {}
    bip::message_queue queue;
};

namespace {

// Queue names are global on the machine: the per-user name carries a random
// part only this user can read, so no other user can take the name first,
// and parallel test roots (each with its own runtime folder) never meet.
CTextString SystemNameOf(const CTextString& name) {
    return CTextString(plat::PerUserObjectName(name));
}

// An existing queue object is used only when it is ours.
bool IsOwnQueue(const CTextString& systemName) {
    // lstat does not follow links, so a symbolic link in /dev/shm fails the regular-file test; the
    // object must also belong to the effective user.
    struct stat info {};
    return lstat(("/dev/shm/" + systemName).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == geteuid();
}

bip::permissions OwnerOnly() {
    bip::permissions permissions;
    permissions.set_permissions(0600);
    return permissions;
}

}  // namespace

CEventQueue& CEventQueue::GetInstance() {
    // Never destroyed: a consumer thread may still wait in Receive while the
    // process ends.
    static CEventQueue* instance = new CEventQueue;
    return *instance;
}

void CEventQueue::SetName(const CTextString& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_name = name;
}

CTextString CEventQueue::GetName() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_name;
}

CTextString CEventQueue::GetSystemName() const {
    return SystemNameOf(GetName());
}

int32_t CEventQueue::Create(int32_t /*maxMessages*/) {
    std::lock_guard<std::mutex> lock(m_lock);
    const CTextString systemName = SystemNameOf(m_name);
    // Removes any leftover queue of the name first, since create_only fails on an existing one.
    // The current pointer is cleared so that senders get -1 until the new queue is installed.
    bip::message_queue::remove(systemName.c_str());
    m_maxMessages = kMaxMessages;
    m_queue.store(nullptr);
    try {
        Install(std::make_unique<Queue>(bip::create_only, systemName.c_str(),
                                        static_cast<bip::message_queue::size_type>(m_maxMessages),
                                        kMessageSize, OwnerOnly()));
    } catch (const std::exception&) {
        // Removes the name again, so a failed create leaves no queue behind.
        bip::message_queue::remove(systemName.c_str());
        return -1;
    }
    m_createdSystemName = systemName;
    // The exit hook is registered once, and removes whichever name m_createdSystemName holds at
    // exit.
    if (!m_removalRegistered) {
        m_removalRegistered = true;
        plat::AtProcessExit([] { GetInstance().RemoveCreatedAtExit(); });
    }
    return 0;
}

int32_t CEventQueue::Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Cleared before the checks, so a failed Open leaves no current queue.
    m_queue.store(nullptr);
    const CTextString systemName = SystemNameOf(m_name);
    if (!IsOwnQueue(systemName)) {
        return -1;
    }
    try {
        Install(std::make_unique<Queue>(bip::open_only, systemName.c_str()));
    } catch (const std::exception&) {
        return -1;
    }
    return 0;
}

void CEventQueue::Install(std::unique_ptr<Queue> queue) {
    // m_queue points only at the latest queue, while m_opened keeps ownership of every queue for
    // the process's life.
    m_queue.store(queue.get());
    m_opened.push_back(std::move(queue));
}

int32_t CEventQueue::TrySend(const QueueMsg& message, uint32_t priority) {
    Queue* const queue = m_queue.load(std::memory_order_acquire);
    if (queue == nullptr) {
        return -1;
    }
    try {
        // try_send returns false when the queue is full; the message is then dropped, not retried.
        return queue->queue.try_send(&message, sizeof(message), priority) ? 0 : 1;
    } catch (const std::exception&) {
        return -1;  // the queue does not take 20-byte messages
    }
}

namespace {

// One receive from `queue`, waiting until `deadline` when one is given;
// the results of CEventQueue::Receive.
int32_t ReceiveFrom(CEventQueue::Queue* queue, QueueMsg* buffer,
                    const boost::posix_time::ptime* deadline) {
    if (buffer == nullptr || queue == nullptr) {
        return -1;
    }
    bip::message_queue::size_type received = 0;
    unsigned int priority = 0;
    try {
        if (deadline == nullptr) {
            queue->queue.receive(buffer, sizeof(QueueMsg), received, priority);
        } else if (!queue->queue.timed_receive(buffer, sizeof(QueueMsg), received, priority,
                                               *deadline)) {
            // timed_receive returns false only when the deadline passed with no message.
            return CEventQueue::kNothingArrived;
        }
    } catch (const std::exception&) {
        // A library error is treated like a wrong-size message: the buffer is zeroed and 1 is
        // returned.
        received = 0;
    }
    if (received != sizeof(QueueMsg)) {
        *buffer = QueueMsg{};
        return 1;
    }
    return 0;
}

}  // namespace

int32_t CEventQueue::Receive(QueueMsg* buffer) {
    return ReceiveFrom(m_queue.load(std::memory_order_acquire), buffer, nullptr);
}

int32_t CEventQueue::Receive(QueueMsg* buffer, uint32_t timeoutMs) {
    // Boost.Interprocess deadlines are absolute UTC times, so the time-out is added to the current
    // universal time.
    const boost::posix_time::ptime deadline = boost::posix_time::microsec_clock::universal_time() +
                                              boost::posix_time::milliseconds(timeoutMs);
    return ReceiveFrom(m_queue.load(std::memory_order_acquire), buffer, &deadline);
}

void CEventQueue::Remove() {
    std::lock_guard<std::mutex> lock(m_lock);
    const CTextString systemName = SystemNameOf(m_name);
    bip::message_queue::remove(systemName.c_str());
    // The exit hook forgets the name only when it is the one Create made. If SetName changed the
    // name in between, the created queue stays listed and is still removed at exit.
    if (systemName == m_createdSystemName) {
        m_createdSystemName.clear();
    }
    m_queue.store(nullptr);
}

bool CEventQueue::HasQueue() const {
    return m_queue.load(std::memory_order_acquire) != nullptr;
}

void CEventQueue::RemoveCreatedAtExit() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_createdSystemName.empty()) {
        bip::message_queue::remove(m_createdSystemName.c_str());
        // Clearing the name makes a second call do nothing.
        m_createdSystemName.clear();
    }
}
