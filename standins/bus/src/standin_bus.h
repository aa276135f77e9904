// The stand-in message bus: one per process, made on the first call of
// DllGetOrvObject and destroyed when the library is unloaded.
//
// Within the process a sent message reaches its module on the caller's
// thread, and posted messages reach theirs one after another on the bus's
// delivery thread. A module registered under a publishable name is also
// reachable from the user's other processes through this process's socket
// in the bus folder (see bus_folder.h); a call to a module that is not
// registered here goes to the process whose link names it, and the reply
// comes back. Blocks come from a counting allocator (block_allocator.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "block_allocator.h"
#include "bus_server.h"
#include "bus_standin/deroz_standin.h"
#include "mlsv/bus/message_bus.h"
#include "module_table.h"
#include "remote_calls.h"

// The bus's table of operations (deroz_exports.cpp).
const IMessageBusVtbl* StandinBusTable();

class StandinBus {
public:
    static StandinBus& Instance();

    IMessageBus* Interface() { return &m_interface; }

    int32_t Register(const char* name, IModule* module);
    int32_t Unregister(const char* name);
    int32_t Send(const char* receiver, void* request, void** reply);
    int32_t Post(const char* receiver, void* block);
    void* Alloc(uint32_t size) { return m_blocks.Alloc(size); }
    void Free(void* block) { m_blocks.Free(block); }
    uint32_t BlockSize(const void* block) const {
        uint32_t size = 0;
        return m_blocks.SizeOf(block, &size) ? size : 0;
    }

    void CountCall() { ++m_calls; }
    DerozStandinCounters GetCounters() const;
    void FailAllocations(int32_t count) { m_blocks.FailNext(count); }
    void WaitIdle();
    void SetEventSink(DerozStandinEventSink sink) { m_sink = sink; }

private:
    StandinBus();
    ~StandinBus();

    // Under m_serveMutex.
    const std::string& FolderLocked();
    bool EnsureServing();
    void HandleRemote(const Frame& request, Frame* answer);
    int32_t SendRemote(const std::string& receiver, void* request, void** reply);
    void Enqueue(const std::string& receiver, void* block);
    void DeliveryLoop();
    void* CopyIn(const std::vector<uint8_t>& bytes);
    void Event(const std::string& line);

    IMessageBus m_interface;
    BlockAllocator m_blocks;
    ModuleTable m_modules;
    RemoteCalls m_remote;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::pair<std::string, void*>> m_queue;
    bool m_delivering = false;
    bool m_stopping = false;
    std::thread m_delivery;

    std::mutex m_serveMutex;
    std::string m_folder;
    std::string m_socketName;
    std::unique_ptr<BusServer> m_server;
    std::set<std::string> m_published;

    std::atomic<DerozStandinEventSink> m_sink{nullptr};
    std::atomic<int64_t> m_calls{0};
    std::atomic<int64_t> m_sends{0};
    std::atomic<int64_t> m_posts{0};
    std::atomic<int64_t> m_refusedPosts{0};
};
