/*
 * Runs the process's bus. A local send calls the module on the caller's thread between ModuleTable
 * Begin and End; a local post is queued for the delivery thread. A name not registered here is
 * resolved through the bus folder and forwarded with RemoteCalls. Frames from other processes
 * arrive through a BusServer, started on the first publishable registration, and land in
 * HandleRemote. m_serveMutex guards the folder, socket name, server and published set;
 * m_queueMutex guards the queue and the delivery flags.
 */
#include "standin_bus.h"

#include <unistd.h>

#include <cstring>

#include "bus_folder.h"

namespace {

// Status codes returned to callers and carried in frames; 0 means success.
constexpr int32_t kUnknownModule = 1;
constexpr int32_t kNameTaken = 2;
constexpr int32_t kNoBlock = 3;

}  // namespace

StandinBus& StandinBus::Instance() {
    static StandinBus bus;
    return bus;
}

// The delivery thread starts in the body, so every member it touches is already constructed.
StandinBus::StandinBus() : m_remote([this](const std::string& line) { Event(line); }) {
    m_interface.lpVtbl = StandinBusTable();
    m_delivery = std::thread([this] { DeliveryLoop(); });
}

StandinBus::~StandinBus() {
    // Other processes first, so nothing new arrives; then the posts still
    // queued are dropped. Modules still registered are not called again:
    // their code may be gone already.
    {
        std::lock_guard<std::mutex> lock(m_serveMutex);
        m_server.reset();
        for (const std::string& name : m_published) {
            BusFolder::Withdraw(m_folder, name, m_socketName);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    m_delivery.join();
    // After the join no other thread touches m_queue, so what DeliveryLoop left there is freed
    // here.
    for (auto& [name, block] : m_queue) {
        m_blocks.Free(block);
    }
}

void StandinBus::Event(const std::string& line) {
    // The sink is loaded once per event; a null sink discards the line.
    if (DerozStandinEventSink sink = m_sink.load()) {
        sink(line.c_str());
    }
}

// The folder path is looked up lazily and cached; an empty result is looked up again on the next
// call.
const std::string& StandinBus::FolderLocked() {
    if (m_folder.empty()) {
        m_folder = BusFolder::Path();
    }
    return m_folder;
}

bool StandinBus::EnsureServing() {
    if (m_server != nullptr) {
        return true;
    }
    if (FolderLocked().empty()) {
        return false;
    }
    // m_socketName is set even if Start fails below; the next attempt rebuilds it from the same
    // pid.
    m_socketName = BusFolder::SocketName(static_cast<long>(getpid()));
    BusServer::Handler handler;
    handler.handle = [this](const Frame& request, Frame* answer) { HandleRemote(request, answer); };
    handler.event = [this](const std::string& line) { Event(line); };
    auto server = std::make_unique<BusServer>(std::move(handler));
    if (!server->Start(m_folder + "/" + m_socketName)) {
        return false;
    }
    m_server = std::move(server);
    return true;
}

// Returns 1 for a null or empty name or a null module, and 2 for a name in use. Otherwise it
// returns 0 even when publishing fails, since the module is still reachable within the process.
int32_t StandinBus::Register(const char* name, IModule* module) {
    if (name == nullptr || module == nullptr || name[0] == 0) {
        return kUnknownModule;
    }
    if (!m_modules.Add(name, module)) {
        return kNameTaken;
    }
    // The bus holds one reference per registration, released in Unregister.
    module->lpVtbl->AddRef(module);
    if (BusFolder::IsPublishableName(name)) {
        std::lock_guard<std::mutex> lock(m_serveMutex);
        // Only names published successfully enter m_published, so Unregister and the destructor
        // withdraw only those.
        if (EnsureServing() && BusFolder::Publish(m_folder, name, m_socketName)) {
            m_published.insert(name);
        }
    }
    return 0;
}

int32_t StandinBus::Unregister(const char* name) {
    if (name == nullptr) {
        return kUnknownModule;
    }
    {
        std::lock_guard<std::mutex> lock(m_serveMutex);
        // The folder link goes first so other processes stop resolving the name; then Remove waits
        // for other threads' calls.
        if (m_published.erase(name) != 0) {
            BusFolder::Withdraw(m_folder, name, m_socketName);
        }
    }
    IModule* module = m_modules.Remove(name);
    if (module == nullptr) {
        return kUnknownModule;
    }
    // Release runs after Remove has waited, so no other thread is inside the module when the bus's
    // reference is dropped.
    module->lpVtbl->Release(module);
    return 0;
}

// Counts every send, even one rejected for null arguments. *reply is cleared first, so no failure
// path leaves an old pointer there.
int32_t StandinBus::Send(const char* receiver, void* request, void** reply) {
    ++m_sends;
    if (reply != nullptr) {
        *reply = nullptr;
    }
    if (receiver == nullptr || request == nullptr) {
        return kNoBlock;
    }
    // A local module wins over a remote one of the same name. If the caller passed no reply
    // pointer, the module's answer is freed here.
    if (auto entry = m_modules.Begin(receiver)) {
        void* answer = nullptr;
        entry->module->lpVtbl->OnMessage(entry->module, request, &answer);
        m_modules.End(entry);
        if (reply != nullptr) {
            *reply = answer;
        } else {
            m_blocks.Free(answer);
        }
        return 0;
    }
    return SendRemote(receiver, request, reply);
}

int32_t StandinBus::SendRemote(const std::string& receiver, void* request, void** reply) {
    std::string socket;
    {
        std::lock_guard<std::mutex> lock(m_serveMutex);
        socket = BusFolder::Resolve(FolderLocked(), receiver);
    }
    uint32_t size = 0;
    if (socket.empty()) {
        return kUnknownModule;
    }
    // The request must be a block of this bus's allocator; its recorded size decides how many
    // bytes go out.
    if (!m_blocks.SizeOf(request, &size)) {
        return kNoBlock;
    }
    Frame frame;
    frame.kind = FrameKind::Send;
    frame.name = receiver;
    Frame answer;
    if (!m_remote.Call(socket, frame, request, size, &answer) ||
        answer.kind != FrameKind::SendReply) {
        return kUnknownModule;
    }
    // A non-zero status from the peer is passed through as is; a delivered but empty reply gives 0
    // with *reply null.
    if (answer.status != 0 || answer.block.empty()) {
        return answer.status;
    }
    // A reply is read within the length it states: take only replies whose
    // length lies inside their block.
    int32_t length = -1;
    if (answer.block.size() >= BUS_REPLY_PAYLOAD_OFFSET) {
        std::memcpy(&length, answer.block.data() + BUS_REPLY_LENGTH_OFFSET, sizeof length);
    }
    // For a block of BUS_REPLY_PAYLOAD_OFFSET + 10 bytes, a stated length of 10 passes and 11 is
    // dropped. A block shorter than the offset leaves length at -1.
    if (length < 0 ||
        static_cast<size_t>(length) > answer.block.size() - BUS_REPLY_PAYLOAD_OFFSET) {
        Event("dropped a reply whose length does not fit its block");
        return 0;
    }
    void* copy = CopyIn(answer.block);
    if (reply != nullptr) {
        *reply = copy;
    } else {
        m_blocks.Free(copy);
    }
    return 0;
}

// Except for a null block, Post takes the block over: it is either queued for a local module or
// freed before returning, whatever the status.
int32_t StandinBus::Post(const char* receiver, void* block) {
    ++m_posts;
    if (block == nullptr) {
        return kNoBlock;
    }
    if (receiver != nullptr && m_modules.Has(receiver)) {
        Enqueue(receiver, block);
        return 0;
    }
    int32_t status = kUnknownModule;
    uint32_t size = 0;
    std::string socket;
    if (receiver != nullptr) {
        std::lock_guard<std::mutex> lock(m_serveMutex);
        socket = BusFolder::Resolve(FolderLocked(), receiver);
    }
    if (!socket.empty() && m_blocks.SizeOf(block, &size)) {
        Frame frame;
        frame.kind = FrameKind::Post;
        frame.name = receiver;
        Frame answer;
        if (m_remote.Call(socket, frame, block, size, &answer) &&
            answer.kind == FrameKind::PostAck) {
            status = answer.status;
        }
    }
    // refusedPosts counts every post not accepted on the remote path, including null receivers,
    // unresolved names and failed calls.
    if (status != 0) {
        ++m_refusedPosts;
    }
    m_blocks.Free(block);
    return status;
}

// Posts are copied and queued, and the answer only tells whether the name was registered and the
// copy made. Any other kind is handled as a send and answered with SendReply.
void StandinBus::HandleRemote(const Frame& request, Frame* answer) {
    if (request.kind == FrameKind::Post) {
        answer->kind = FrameKind::PostAck;
        answer->status = kUnknownModule;
        if (m_modules.Has(request.name)) {
            void* block = CopyIn(request.block);
            answer->status = block != nullptr ? 0 : kNoBlock;
            if (block != nullptr) {
                Enqueue(request.name, block);
            }
        }
        return;
    }
    answer->kind = FrameKind::SendReply;
    auto entry = m_modules.Begin(request.name);
    if (entry == nullptr) {
        answer->status = kUnknownModule;
        return;
    }
    // The peer's bytes are copied into a block of this allocator, so SizeOf and Free work on it as
    // on any local block.
    void* block = CopyIn(request.block);
    void* reply = nullptr;
    if (block != nullptr) {
        entry->module->lpVtbl->OnMessage(entry->module, block, &reply);
    }
    m_modules.End(entry);
    m_blocks.Free(block);
    answer->status = block != nullptr ? 0 : kNoBlock;
    uint32_t size = 0;
    // The reply goes out as its recorded size in bytes; a reply the allocator does not know is not
    // copied into the answer.
    if (reply != nullptr && m_blocks.SizeOf(reply, &size)) {
        const auto* bytes = static_cast<const uint8_t*>(reply);
        answer->block.assign(bytes, bytes + size);
    }
    m_blocks.Free(reply);
}

void* StandinBus::CopyIn(const std::vector<uint8_t>& bytes) {
    void* block = m_blocks.Alloc(static_cast<uint32_t>(bytes.size()));
    // A zero-length request still gets a block of size 0, and the copy is skipped.
    if (block != nullptr && !bytes.empty()) {
        std::memcpy(block, bytes.data(), bytes.size());
    }
    return block;
}

void StandinBus::Enqueue(const std::string& receiver, void* block) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_stopping) {
            m_queue.emplace_back(receiver, block);
            // Clearing block after queueing leaves the Free below to act only when the bus is
            // stopping.
            block = nullptr;
        }
    }
    m_blocks.Free(block);
    m_queueChanged.notify_all();
}

// The module is called without the lock, so Enqueue never waits on a module. m_delivering covers
// the span from pop to finish, so WaitIdle cannot return while a message is in hand. OnMessage
// gets a null reply pointer because a post has no answer.
void StandinBus::DeliveryLoop() {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) {
            return;
        }
        auto [receiver, block] = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        lock.unlock();
        if (auto entry = m_modules.Begin(receiver)) {
            entry->module->lpVtbl->OnMessage(entry->module, block, nullptr);
            m_modules.End(entry);
        }
        m_blocks.Free(block);
        lock.lock();
        m_delivering = false;
        m_queueChanged.notify_all();
    }
}

void StandinBus::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // Returns once the queue is empty and nothing is being delivered, or once the bus is stopping;
    // posts made during the wait extend it.
    m_queueChanged.wait(lock, [&] { return m_stopping || (m_queue.empty() && !m_delivering); });
}

DerozStandinCounters StandinBus::GetCounters() const {
    // Each counter is read on its own, so the set is not one atomic snapshot.
    const BlockAllocator::Counts blocks = m_blocks.GetCounts();
    DerozStandinCounters counters{};
    counters.busCalls = m_calls.load();
    counters.allocations = blocks.allocations;
    counters.frees = blocks.frees;
    counters.liveBlocks = blocks.liveBlocks;
    counters.badFrees = blocks.badFrees;
    counters.sends = m_sends.load();
    counters.posts = m_posts.load();
    counters.refusedPosts = m_refusedPosts.load();
    return counters;
}
