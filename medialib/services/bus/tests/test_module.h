// A module for tests on the stand-in bus: keeps a copy of every block it is
// given (with the thread that brought it) and answers sent messages with
// what its answer function makes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/message_bus.h"

class TestModule {
public:
    // The reply block for a sent message, or null for none.
    using Answer = std::function<void*(const BusMessageView& request)>;

    struct Received {
        std::vector<uint8_t> block;  // the whole block
        bool sent = false;           // a send (else a post)
        std::thread::id thread;
        BusMessageView View() const { return ReadBusMessage(block.data()); }
    };

    TestModule(uint32_t (*blockSize)(const void*), Answer answer = nullptr)
        : m_blockSize(blockSize), m_answer(std::move(answer)) {
        static const IModuleVtbl table = {AddRef, Release, QueryModule, OnMessage};
        m_object.base.lpVtbl = &table;
        m_object.owner = this;
    }

    IModule* Interface() { return &m_object.base; }
    int32_t References() const { return m_references; }

    std::vector<Received> Messages() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // Waits (up to `ms`) until `count` messages came.
    bool WaitFor(size_t count, int ms = 10000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(ms),
                                  [&] { return m_messages.size() >= count; });
    }

private:
    struct Object {
        IModule base;
        TestModule* owner;
    };
    static TestModule* From(IModule* self) { return reinterpret_cast<Object*>(self)->owner; }
    static int32_t AddRef(IModule* self) { return ++From(self)->m_references; }
    static int32_t Release(IModule* self) { return --From(self)->m_references; }
    static int32_t QueryModule(IModule*, int32_t, IModule**) { return 1; }
    static int32_t OnMessage(IModule* self, const void* block, void** reply) {
        if (block == nullptr) {
            return 1;
        }
        TestModule* module = From(self);
        Received received;
        const uint32_t size = module->m_blockSize(block);
        const auto* bytes = static_cast<const uint8_t*>(block);
        received.block.assign(bytes, bytes + size);
        received.sent = reply != nullptr;
        received.thread = std::this_thread::get_id();
        if (reply != nullptr && module->m_answer) {
            *reply = module->m_answer(ReadBusMessage(block));
        }
        {
            std::lock_guard<std::mutex> lock(module->m_mutex);
            module->m_messages.push_back(std::move(received));
        }
        module->m_arrived.notify_all();
        return 0;
    }

    Object m_object;
    uint32_t (*m_blockSize)(const void*);
    Answer m_answer;
    std::atomic<int32_t> m_references{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Received> m_messages;
};
